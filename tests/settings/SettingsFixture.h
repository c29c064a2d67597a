#pragma once

#include <unistd.h>

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>

#include "FakeSession.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "core/Session.h"
#include "settings/StateFile.h"

namespace vesk::test {

// A session whose ProgramDir is a sandbox folder, over a new window.
struct SettingsFixture : ::testing::Test, FakeSession {
    TempDir tmp;
    CurrentDirectoryGuard cwd;

    SettingsFixture() { session.programDir = tmp.path() + "/"; }

    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(VESK_FIXTURES_DIR) + "/settings/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A file that exists but whose reading fails, for root as well.
    void makeUnreadable(const std::string& name) const {
        ASSERT_EQ(::symlink("/proc/self/mem", (tmp / name).c_str()), 0);
    }
};

// A control's value as the state file writes it.
inline std::string rowValue(const core::Form& form, const settings::SchemaRow& row) {
    switch (row.kind) {
        case settings::ValueKind::Bool:
            return form.checked(core::SwitchControl{row.control}) ? "1" : "0";
        case settings::ValueKind::Text:
            return form.text(core::TextControl{row.control});
        case settings::ValueKind::Integer:
            return std::to_string(form.position(controls::udVCTimer));
    }
    return {};
}

}  // namespace vesk::test
