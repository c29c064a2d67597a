#include "history/OptionLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/ParameterSchema.h"

namespace vesk::history {
namespace {

// The schema row of an option by its section and key.
int rowOf(std::string_view section, std::string_view key) {
    const auto rows = settings::ParameterSchema();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].section == section && rows[i].key == key)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << section << " " << key << " is no row";
    return -1;
}

TEST(OptionLabelTest, NamesEachOptionAsItsCommandLineDoes) {
    struct Case {
        const char* section;
        const char* key;
        const char* label;
    };
    const Case cases[] = {
        {"qrad", "chop", "RAD: -chop"},
        // The key and the switch differ.
        {"qcsg", "nowadtex", "CSG: -nowadtextures"},
        {"qrad", "v", "RAD: -verbose"},
        // One key, four tools: the section decides.
        {"qbsp2", "threads", "BSP: -threads"},
        {"vis", "texdata", "VIS: -texdata"},
        {"qcsg", "wadinclude", "CSG: -wadinclude"},
        // The three colours of one switch.
        {"qrad", "red", "RAD: -ambient (red)"},
        {"qrad", "blue", "RAD: -ambient (blue)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionLabel(rowOf(c.section, c.key), "[x] y"), c.label) << c.key;
    // A row no tool's line carries, or none at all, keeps its stored name.
    EXPECT_EQ(optionLabel(rowOf("files", "map"), "[files] map"), "[files] map");
    EXPECT_EQ(optionLabel(-1, "[qrad] gone"), "[qrad] gone");
    EXPECT_EQ(optionLabel(10'000, "[qrad] gone"), "[qrad] gone");
}

TEST(OptionLabelTest, ASwitchIsOnOrOffAndAnEditKeepsItsValue) {
    const int extra = rowOf("qrad", "extra");
    const int chop = rowOf("qrad", "chop");
    EXPECT_EQ(optionValueText(extra, "1"), "on");
    EXPECT_EQ(optionValueText(extra, "0"), "off");
    EXPECT_EQ(optionValueText(extra, ""), "");
    EXPECT_EQ(optionValueText(chop, "1"), "1");
    EXPECT_EQ(optionValueText(chop, ""), "");
}

}  // namespace
}  // namespace vesk::history
