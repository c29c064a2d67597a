#pragma once

#include <cstddef>
#include <functional>

#include "core/Session.h"
#include "platform/IniFile.h"
#include "settings/ParameterSchema.h"

// The one loop that moves schema rows between the window and an INI file.
namespace vesk::settings {

// Writes the first count rows of the schema from the controls, in table
// order. A failed write throws and leaves the later rows unwritten.
void saveRows(core::Session& s, platform::IniFile& ini, std::size_t count);

// Hears of a check box or spinner row whose control loadRows has just changed,
// before the next row is read.
using RowChanged = std::function<void(const SchemaRow&)>;

// Reads the first count rows into the controls, each with the control's state
// as the default, "VCTimer" with the fixed default 5. Each check box or
// spinner the read changes is reported to changed at once; edits are set
// without a report.
void loadRows(core::Session& s, platform::IniFile& ini, std::size_t count,
              const RowChanged& changed);

}  // namespace vesk::settings
