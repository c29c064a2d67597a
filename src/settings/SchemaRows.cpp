#include "settings/SchemaRows.h"

#include <algorithm>
#include <string>

#include "settings/ParameterSchema.h"

namespace vesk::settings {
namespace {

constexpr int kTimerDefault = 5;
// The spinner's range; the window's spinner clamps to it as well.
constexpr int kTimerMin = 1;
constexpr int kTimerMax = 60;

void saveRow(core::Session& s, platform::IniFile& ini, const SchemaRow& row) {
    switch (row.kind) {
        case ValueKind::Bool:
            ini.writeBool(row.section, row.key, s.form.checked(row.control));
            break;
        case ValueKind::Text:
            ini.writeString(row.section, row.key, s.form.text(row.control));
            break;
        case ValueKind::Integer:
            ini.writeInteger(row.section, row.key, s.form.position(row.control));
            break;
    }
}

void loadBool(core::Session& s, platform::IniFile& ini, const SchemaRow& row,
              const RowChanged& changed) {
    const bool was = s.form.checked(row.control);
    const bool now = ini.readBool(row.section, row.key, was);
    if (now == was)
        return;
    s.form.setChecked(row.control, now);
    changed(row);
}

void loadInteger(core::Session& s, platform::IniFile& ini, const SchemaRow& row,
                 const RowChanged& changed) {
    const int read = ini.readInteger(row.section, row.key, kTimerDefault);
    const int now = std::clamp(read, kTimerMin, kTimerMax);
    if (now == s.form.position(row.control))
        return;
    s.form.setPosition(row.control, now);
    changed(row);
}

}  // namespace

void SaveRows(core::Session& s, platform::IniFile& ini, std::size_t count) {
    const auto rows = ParameterSchema().first(std::min(count, ParameterSchema().size()));
    for (const SchemaRow& row : rows)
        saveRow(s, ini, row);
}

void LoadRows(core::Session& s, platform::IniFile& ini, std::size_t count,
              const RowChanged& changed) {
    const auto rows = ParameterSchema();
    for (const std::size_t i : LoadOrder(count)) {
        const SchemaRow& row = rows[i];
        switch (row.kind) {
            case ValueKind::Bool:
                loadBool(s, ini, row, changed);
                break;
            case ValueKind::Text:
                s.form.setText(row.control,
                               ini.readString(row.section, row.key, s.form.text(row.control)));
                break;
            case ValueKind::Integer:
                loadInteger(s, ini, row, changed);
                break;
        }
    }
}

}  // namespace vesk::settings
