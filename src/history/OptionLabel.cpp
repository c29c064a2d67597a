/*
 * Builds the texts shown for a recorded option from its row number in the parameter schema.
 * optionLabel looks up the schema row, then searches the four tools' option tables for the entry
 * its control decides, and falls back to the stored name if either step finds nothing.
 * optionValueText needs only the schema row, to tell switches from other values.
 */
#include "history/OptionLabel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "compile/ToolOptions.h"
#include "history/Run.h"
#include "settings/ParameterSchema.h"

namespace vesk::history {

namespace {

// The row of the parameter schema, when it is one of the tools' options.
const settings::SchemaRow* schemaRow(int row) {
    // Only the first kToolRowCount rows are tool options; a negative or larger row number yields
    // null, which both public functions accept.
    const auto rows = settings::ParameterSchema().first(settings::kToolRowCount);
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return nullptr;
    return &rows[static_cast<std::size_t>(row)];
}

// The switch a control decides on its tool's line ("-chop"), with the tool.
struct Switch {
    int tool = 0;
    std::string_view text;
};

// Tools are searched in table order and the first match wins. The position in tables becomes the
// index into kToolNames, so the two must keep the same order.
std::optional<Switch> switchOf(const core::ControlInfo& control) {
    const std::array<std::span<const compile::OptionRow>, kToolCount> tables{
        compile::csgOptions(), compile::bspOptions(), compile::visOptions(), compile::radOptions()};
    const bool ambient = std::any_of(compile::kAmbientEdits.begin(), compile::kAmbientEdits.end(),
                                     [&](const auto& edit) { return edit.info() == control; });
    for (int tool = 0; tool < kToolCount; ++tool) {
        for (const compile::OptionRow& row : tables[static_cast<std::size_t>(tool)]) {
            // The ambient edits are matched by the row's kind, since several controls lead to that
            // one option.
            const bool decides =
                ambient ? row.kind == compile::OptionKind::Ambient : row.control == control;
            if (!decides)
                continue;
            std::string_view text = row.text;
            // Table texts may carry spaces around the switch: " -chop " is narrowed to "-chop"
            // without copying.
            while (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
            while (!text.empty() && text.back() == ' ')
                text.remove_suffix(1);
            return Switch{tool, text};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string optionLabel(int row, std::string_view name) {
    const settings::SchemaRow* schema = schemaRow(row);
    const auto found = schema != nullptr ? switchOf(schema->control) : std::nullopt;
    // found holds a value only when schema is not null, so the code below can use schema without
    // another check.
    if (!found)
        return std::string{name};
    std::string label = std::string{kToolNames[found->tool]} + ": " + std::string{found->text};
    // The three colours share one switch: each says which it is.
    const bool ambient =
        std::any_of(compile::kAmbientEdits.begin(), compile::kAmbientEdits.end(),
                    [&](const auto& edit) { return edit.info() == schema->control; });
    if (ambient)
        label += " (" + std::string{schema->key} + ")";
    return label;
}

std::string optionValueText(int row, std::string_view value) {
    const settings::SchemaRow* schema = schemaRow(row);
    // Only Bool rows are translated: "1" in a numeric row stays "1", and a Bool value other than
    // "1" or "0" is shown as stored.
    if (schema != nullptr && schema->kind == settings::ValueKind::Bool)
        return value == "1" ? "on" : value == "0" ? "off" : std::string{value};
    return std::string{value};
}

}  // namespace vesk::history
