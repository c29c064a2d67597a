#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeSession.h"
#include "TempDir.h"
#include "platform/IniFile.h"
#include "settings/ParameterSchema.h"
#include "settings/SchemaRows.h"

namespace vesk::test {
namespace {

using namespace settings;

// loadRows tells its caller of every check box and spinner it changed, after
// setting the control and before reading the next row, and of nothing else:
// the caller runs the window's change handlers on these reports.
TEST(SchemaRows, LoadReportsEachChangedCheckBoxAndSpinnerOnceAfterSettingIt) {
    struct Case {
        const char* name;
        std::string ini;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"nothing stored", "", {}},
        {"stored values equal to the window's",
         "[buttons]\r\nVCON=1\r\nZHLT=0\r\nVCTimer=5\r\n[files]\r\nmap=/m/a.map\r\n",
         {}},
        {"two check boxes and an edit changed",
         "[buttons]\r\nVCON=0\r\nZHLT=1\r\n[files]\r\nmap=/m/a.map\r\n",
         {"btnVC", "btnZHLT"}},
        {"the spinner changed by clamping", "[buttons]\r\nVCTimer=99\r\n", {"udVCTimer"}},
        {"the spinner's unreadable value is the default 5", "[buttons]\r\nVCTimer=x\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        tmp.write("state.ini", c.ini);
        FakeSession f;
        platform::IniFile ini{tmp / "state.ini"};
        std::vector<std::string> reported;
        loadRows(f.session, ini, ParameterSchema().size(), [&](const SchemaRow& row) {
            reported.emplace_back(row.control.name());
            // The control already holds the value read.
            const std::string stored = ini.readString(row.section, row.key, "");
            if (row.kind == ValueKind::Bool)
                EXPECT_EQ(f.form.checked(core::SwitchControl{row.control}), stored == "1")
                    << row.control.name();
            else
                EXPECT_EQ(f.form.position(controls::udVCTimer),
                          std::clamp(std::stoi(stored), controls::udVCTimer.minimum,
                                     controls::udVCTimer.maximum));
        });
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(f.form.text(controls::edMAP),
                  c.ini.find("map=") == std::string::npos ? "" : "/m/a.map");
    }
}

}  // namespace
}  // namespace vesk::test
