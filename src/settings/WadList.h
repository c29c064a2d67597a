#pragma once

#include "core/Session.h"

// The WAD list listWAD and its file "VESK_WADS.cgf" in ProgramDir.
namespace vesk::settings {

// Writes every entry into the file; throws "Cannot create file %s" when the
// file cannot be written, or exists but cannot be read (its entries would be
// lost).
void SaveWadList(core::Session& s);
// Replaces the entries by the file's lines, or empties the list when there is
// no file; throws "Cannot open file %s" when the file exists but cannot be
// read, leaving the list as it was.
void LoadWadList(core::Session& s);
// " ADD": appends a WAD file picked in the open dialog unless the list holds
// it already (letters a to z compared without case).
void btnWADAddClick(core::Session& s);
// " RMV": removes the selected entry.
void btnWADDelClick(core::Session& s);

}  // namespace vesk::settings
