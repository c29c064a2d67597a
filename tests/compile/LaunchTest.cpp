// HALF-LIFE and WORLDCRAFT: what is handed to the launcher, and when nothing is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompileFixture.h"
#include "TempDir.h"
#include "compile/Launch.h"

namespace vesk::compile {
namespace {

using Call = test::RecordingLauncher::Call;
using Calls = std::vector<Call>;

TEST(LaunchTest, HalfLife) {
    struct Case {
        const char* game;
        const char* cline;
        const char* map;
        // Empty when nothing may be started, which is the case when either the game or the map
        // field is empty.
        Calls expected;
    };
    // The case table keeps bare pointers into this string and the next one, so both have to be
    // declared before it and outlive the loop.
    const std::string longLine = std::string(120, 'x');
    // The expected start folder is this path less its last 8 characters, the length of game.exe,
    // which leaves the closing backslash in place.
    const std::string longGame = R"(C:\)" + std::string(90, 'g') + R"(\game.exe)";
    const Case cases[] = {
        {R"(C:\Game\game.exe)",
         "-dev -console",
         R"(D:\maps\castle.map)",
         {{R"(C:\Game\game.exe)", "-dev -console +map castle", R"(C:\Game\)"}}},
        {R"(C:\Game\game.exe)",
         "",
         R"(D:\maps\castle.map)",
         {{R"(C:\Game\game.exe)", "+map castle", R"(C:\Game\)"}}},
        {R"(C:\Game\game.exe)",
         "  ",
         R"(D:\maps\castle.map)",
         {{R"(C:\Game\game.exe)", "   +map castle", R"(C:\Game\)"}}},
        {R"(C:\Game\game.exe)",
         "",
         R"(D:\maps\castle.rmf)",
         {{R"(C:\Game\game.exe)", "+map castle", R"(C:\Game\)"}}},
        {R"(C:\Game\game.exe)",
         "",
         R"(D:\maps\dm)",
         {{R"(C:\Game\game.exe)", "+map ", R"(C:\Game\)"}}},
        {"game.exe", "", R"(D:\maps\castle.map)", {{"game.exe", "+map castle", ""}}},
        {"", "-dev", R"(D:\maps\castle.map)", {}},
        {R"(C:\Game\game.exe)", "-dev", "", {}},
        // Long texts reach the launcher whole.
        {longGame.c_str(),
         longLine.c_str(),
         R"(D:\maps\castle.map)",
         {{longGame, longLine + " +map castle", longGame.substr(0, longGame.size() - 8)}}},
    };
    for (const Case& c : cases) {
        test::CompileSession cs(platform::PathRules::windows());
        cs.form.setText(controls::edHalfLife, c.game);
        cs.form.setText(controls::edCLine, c.cline);
        cs.form.setText(controls::edMAP, c.map);
        btnHalfLifeClick(cs.session);
        EXPECT_EQ(cs.launcher.calls, c.expected) << c.game << " | " << c.cline << " | " << c.map;
        // The +map part goes into the call only. Written back to the field, it would pile up with
        // each click.
        EXPECT_EQ(cs.form.text(controls::edCLine), c.cline);
    }
}

// A second click has to start from the same fields as the first, so the arguments hold one +map
// castle and not two.
TEST(LaunchTest, HalfLifeTwiceGivesTheSameCallTwice) {
    test::CompileSession cs(platform::PathRules::posix());
    cs.form.setText(controls::edHalfLife, "/opt/hl/hl_linux");
    cs.form.setText(controls::edCLine, "-dev");
    cs.form.setText(controls::edMAP, "/home/me/maps/castle.map");
    btnHalfLifeClick(cs.session);
    btnHalfLifeClick(cs.session);
    const Call call{"/opt/hl/hl_linux", "-dev +map castle", "/opt/hl/"};
    EXPECT_EQ(cs.launcher.calls, (Calls{call, call}));
}

// The folder the runner sets WADROOT to: the game's folder without its
// closing separator.
TEST(LaunchTest, HalfLifeFolderIsTheGamesFolder) {
    // Unlike the start folder of the launch, which keeps its closing separator, this folder drops
    // it. The root is the exception: "/hl_linux" gives "/", since dropping that separator would
    // leave the empty text that stands for a game with no folder.
    const struct {
        platform::PathRules rules;
        const char* game;
        const char* folder;
    } cases[] = {
        {platform::PathRules::posix(), "/opt/half life/hl_linux", "/opt/half life"},
        {platform::PathRules::posix(), "/hl_linux", "/"},
        {platform::PathRules::posix(), "hl_linux", ""},
        {platform::PathRules::posix(), "", ""},
        {platform::PathRules::windows(), R"(C:\Game\hl.exe)", R"(C:\Game)"},
    };
    for (const auto& c : cases) {
        test::CompileSession cs(c.rules);
        cs.form.setText(controls::edHalfLife, c.game);
        EXPECT_EQ(halfLifeFolder(cs.session), c.folder) << c.game;
    }
}

// WORLDCRAFT with native paths: maps/ in a sandbox holds the editor files
// that a case lays out.
TEST(LaunchTest, Worldcraft) {
    struct Case {
        const char* what;
        std::vector<const char*> files;  // in maps/
        const char* map;                 // in maps/; "" for an empty edMAP
        const char* opened;              // in maps/; nullptr: nothing started
    };
    // These cases need a file system that tells capitals from small letters, or castle.RMF and
    // castle.rmf would be one file. Only the extension is matched in any case; the stem must match
    // exactly.
    const Case cases[] = {
        {"the editor file beside the map", {"castle.rmf"}, "castle.map", "castle.rmf"},
        {"no editor file", {"castle.map"}, "castle.map", nullptr},
        {"edMAP names the editor file", {"castle.rmf"}, "castle.rmf", "castle.rmf"},
        {"the extension in capitals", {"castle.RMF"}, "castle.map", "castle.RMF"},
        {"the extension in mixed case", {"castle.Rmf"}, "castle.map", "castle.Rmf"},
        {"small letters are preferred", {"castle.RMF", "castle.rmf"}, "castle.map", "castle.rmf"},
        {"the stem keeps its case", {"Castle.rmf"}, "castle.map", nullptr},
        {"a short name looks for .rmf", {".rmf"}, "dm", ".rmf"},
        {"empty edMAP", {"castle.rmf"}, "", nullptr},
    };
    for (const Case& c : cases) {
        // A new sandbox for each case, so that an editor file laid out by one case cannot be found
        // by the next.
        test::TempDir tmp;
        for (const char* file : c.files)
            tmp.write(std::string("maps/") + file, "rmf");
        test::CompileSession cs(platform::PathRules::posix());
        // An empty map name must leave the field empty. Joined to the sandbox path it would name
        // the folder and test something else.
        cs.form.setText(controls::edMAP, *c.map ? tmp / (std::string("maps/") + c.map) : "");
        btnWorldcraftClick(cs.session);
        // Asked as a document, so that the launcher never runs it.
        const Calls expected =
            c.opened ? Calls{{tmp / (std::string("maps/") + c.opened), "", tmp / "maps/", true}}
                     : Calls{};
        EXPECT_EQ(cs.launcher.calls, expected) << c.what;
    }
}

// The name alone is not enough: a folder called castle.rmf sits just where the editor file would
// be, and must not be opened in its place.
TEST(LaunchTest, WorldcraftIgnoresAFolderOfThatName) {
    test::TempDir tmp;
    tmp.mkdir("maps/castle.rmf");
    test::CompileSession cs(platform::PathRules::posix());
    cs.form.setText(controls::edMAP, tmp / "maps/castle.map");
    btnWorldcraftClick(cs.session);
    EXPECT_TRUE(cs.launcher.calls.empty());
}

}  // namespace
}  // namespace vesk::compile
