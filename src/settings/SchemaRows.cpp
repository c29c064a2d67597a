/*
 * Moves schema rows between the window's controls and an INI file, picking the control type and
 * the read or write call by the row's kind. Saving goes through the table front to back, while
 * loading takes its row numbers from loadOrder. A loaded check box or spinner is first compared
 * with its control, so the callback runs only for a real change and already finds the new state in
 * the window.
 */
#include "settings/SchemaRows.h"

#include <algorithm>
#include <string>

#include "settings/ParameterSchema.h"

namespace vesk::settings {
namespace {

void saveRow(core::Session& s, platform::IniFile& ini, const SchemaRow& row) {
    switch (row.kind) {
        case ValueKind::Bool:
            ini.writeBool(row.section, row.key, s.form.checked(core::SwitchControl{row.control}));
            break;
        case ValueKind::Text:
            ini.writeString(row.section, row.key, s.form.text(core::TextControl{row.control}));
            break;
        case ValueKind::Integer:
            // The position comes from udVCTimer and not from row.control, so a second Integer row
            // would store this same number.
            ini.writeInteger(row.section, row.key, s.form.position(controls::udVCTimer));
            break;
    }
}

void loadBool(core::Session& s, platform::IniFile& ini, const SchemaRow& row,
              const RowChanged& changed) {
    const bool was = s.form.checked(core::SwitchControl{row.control});
    const bool now = ini.readBool(row.section, row.key, was);
    if (now == was)
        return;
    // The control is set before the report, because changed may look at the form.
    s.form.setChecked(core::SwitchControl{row.control}, now);
    changed(row);
}

void loadInteger(core::Session& s, platform::IniFile& ini, const SchemaRow& row,
                 const RowChanged& changed) {
    // The table's one number is the spinner's: a missing key gives its
    // new-window position, and the value is kept within its range.
    constexpr auto spinner = controls::udVCTimer;
    const int read = ini.readInteger(row.section, row.key, spinner.newWindow);
    // Clamping comes before the comparison: a stored number beyond the maximum reports nothing
    // when the spinner already stands at the maximum.
    const int now = std::clamp(read, spinner.minimum, spinner.maximum);
    if (now == s.form.position(spinner))
        return;
    s.form.setPosition(spinner, now);
    changed(row);
}

}  // namespace

void saveRows(core::Session& s, platform::IniFile& ini, std::size_t count) {
    // A count beyond the table is cut to its size, since a span's first() must not be asked for
    // more elements than it has.
    const auto rows = ParameterSchema().first(std::min(count, ParameterSchema().size()));
    for (const SchemaRow& row : rows)
        saveRow(s, ini, row);
}

void loadRows(core::Session& s, platform::IniFile& ini, std::size_t count,
              const RowChanged& changed) {
    const auto rows = ParameterSchema();
    for (const std::size_t i : loadOrder(count)) {
        const SchemaRow& row = rows[i];
        switch (row.kind) {
            case ValueKind::Bool:
                loadBool(s, ini, row, changed);
                break;
            case ValueKind::Text:
                s.form.setText(core::TextControl{row.control},
                               ini.readString(row.section, row.key,
                                              s.form.text(core::TextControl{row.control})));
                break;
            case ValueKind::Integer:
                loadInteger(s, ini, row, changed);
                break;
        }
    }
}

}  // namespace vesk::settings
