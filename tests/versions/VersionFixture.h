#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FakeSession.h"
#include "TempDir.h"
#include "core/Session.h"
#include "platform/MapFiles.h"
#include "versions/RollBackDeleteClear.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"
#include "versions/VersionStore.h"

namespace vesk::test {

// A session in a sandbox: the program's folder prog/ with its store root
// prog/vc, maps in maps/, the new window's defaults and a timer that a test
// ticks by hand (each tick runs timerVCTimer).
class VersionFixture : public ::testing::Test, protected FakeSession {
protected:
    static constexpr std::int64_t kBaseSeconds = 1'700'000'000;  // November 2023

    VersionFixture() {
        session.programDir = tmp / "prog/";
        tmp.mkdir("prog/vc");
        tmp.mkdir("maps");
        timer.setEnabled(false);
        timer.onTick = [this] { versions::timerVCTimer(session); };
    }

    // Sets a file's last-write time to an exact moment.
    static void setStamp(const std::string& path, std::int64_t seconds, long nanoseconds = 0) {
        const std::array<timespec, 2> times{timespec{seconds, nanoseconds},
                                            timespec{seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0) << path;
    }

    std::string mapPath(const std::string& name = "castle.map") const {
        return tmp / ("maps/" + name);
    }
    // Writes a map file (or any file beside it) with a given stamp.
    void writeMap(const std::string& name, const std::string& content,
                  std::int64_t seconds = kBaseSeconds, long nanoseconds = 0) {
        tmp.write("maps/" + name, content);
        setStamp(mapPath(name), seconds, nanoseconds);
    }
    // Names edMAP's map, as typed or browsed.
    void useMap(const std::string& name = "castle.map") {
        form.setText(controls::edMAP, mapPath(name));
    }

    // Files in the version folder of a map name.
    static std::string storePath(const std::string& file, const std::string& mapName = "castle") {
        return "prog/vc/" + mapName + "/" + file;
    }
    void storeFile(const std::string& file, const std::string& content = "stored") {
        tmp.write(storePath(file), content);
    }
    std::string stored(const std::string& file, const std::string& mapName = "castle") const {
        return tmp.read(storePath(file, mapName));
    }
    bool isStored(const std::string& file) const { return tmp.exists(storePath(file)); }

    std::vector<std::string> list() const { return form.items(controls::listFile); }

    TempDir tmp;
};

using Names = std::vector<std::string>;

}  // namespace vesk::test
