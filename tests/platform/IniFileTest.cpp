/*
 * Tests INI handling at three levels. The text functions findValue, withValue, storedForm and
 * entries work on plain strings; ini::Document must give the same results as those functions over
 * a run of writes; IniFile ties the text to a path, writing at once or, when deferred, at flush.
 * The document tests therefore use the text functions as their yardstick. The file tests watch the
 * inode, since an atomic rewrite changes it and a skipped write does not.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IniReference.h"
#include "TempDir.h"
#include "platform/Error.h"

namespace vesk::platform {
namespace {

using test::TempDir;

// A hand-written file with what people put in INI files: comments, odd
// spacing, quotes, other casing, a duplicate section and LF-only lines.
const std::string kHandWritten =
    "; my settings\r\n"
    "[Tools]\r\n"
    "  qcsgName = hlcsg.exe  \r\n"
    "QBSP2NAME=\"  spaced  \"\r\n"
    "empty=\r\n"
    "blanks=   \r\n"
    "long=" +
    std::string(3000, 'x') +
    "\r\n"
    "[ vis ]\n"
    "v=1\n"
    "novalue\n"
    "[tools]\r\n"
    "visName=second.exe\r\n"
    "[qrad]\r"
    "v=0x10\r";

// Values come back as text, so 0x10 is not converted here. Section and key names ignore case, and
// one pair of quotes is removed, which is how "  spaced  " keeps its blanks. visName stands only
// in the second [tools], so it is not found.
TEST(IniText, ReadsValuesAsWritten) {
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"tools", "qcsgName", "hlcsg.exe"},    // blanks around key and value
        {"TOOLS", "qbsp2name", "  spaced  "},  // case ignored, quotes stripped
        {"tools", "empty", ""},                // present but empty
        {"tools", "blanks", ""},
        {"tools", "long", std::string(3000, 'x')},  // never cut
        {"tools", "visName", std::nullopt},         // only the first [tools] counts
        {"tools", "missing", std::nullopt},
        {"vis", "v", "1"},                 // LF lines, blanks in the header
        {"vis", "novalue", std::nullopt},  // a line without "=" is no key
        {"qrad", "v", "0x10"},             // lone CR lines
        {"qbsp2", "v", std::nullopt},      // missing section
        {"my settings", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini::findValue(kHandWritten, c.section, c.key), c.expected);
    }
    // A UTF-8 byte order mark before the first header must be skipped, or "[a]" would not start
    // the line and the section would be missed.
    EXPECT_EQ(ini::findValue("\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k"), "v");
}

// The whole text must be a number: "5x" and "1 2" give nothing, not 5 or 1. Decimal values must
// fit an int, so 2147483648 is refused, while hex may fill all 32 bits and wraps, so $FFFFFFFF is
// -1. $100000000 needs a 33rd bit and is refused.
TEST(IniText, ParsesIntegers) {
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"5", 5},
        {"-5", -5},
        {"+7", 7},
        {"$10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"-0x10", -16},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"5x", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"true", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ini::parseInteger(text), expected);
    }
}

// A replaced line keeps everything before the value and its own line end, while an added line ends
// in CR LF even in an LF file. A new key goes before the blank lines that close its section. Each
// CR and each LF in a value becomes one blank, so "one\r\ntwo" gets two; left as they were, "[x]"
// would begin a line of its own and read as a header.
TEST(IniText, EditsInPlaceAndKeepsEveryOtherLine) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string value;
        std::string after;
    };
    const Case cases[] = {
        {"creates", "", "qcsg", "v", "1", "[qcsg]\r\nv=1\r\n"},
        {"replaces keeping spacing and key spelling", "[a]\r\n  K = old  ;\r\nz=1\r\n", "A", "k",
         "new", "[a]\r\n  K = new\r\nz=1\r\n"},
        {"fills an empty value", "[a]\nk=\n", "a", "k", "v", "[a]\nk=v\n"},
        {"adds a key after the section's last line", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k",
         "v", "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
        {"adds a key to a last line without line end", "[a]\r\nx=1", "a", "k", "v",
         "[a]\r\nx=1\r\nk=v\r\n"},
        {"adds a section at the end", "; c\n[a]\nx=1\n", "b", "k", "v",
         "; c\n[a]\nx=1\n[b]\r\nk=v\r\n"},
        {"adds a section after a last line without line end", "[a]\nx=1", "b", "k", "",
         "[a]\nx=1\r\n[b]\r\nk=\r\n"},
        {"line breaks become blanks", "", "a", "k", "one\r\ntwo\nthree\r[x]",
         "[a]\r\nk=one  two three [x]\r\n"},
        {"blanks at the ends are quoted", "[a]\r\nk=1\r\n", "a", "k", "  ", "[a]\r\nk=\"  \"\r\n"},
        {"quotes at both ends are quoted", "", "a", "k", "\"q\"", "[a]\r\nk=\"\"q\"\"\r\n"},
        {"a lone quote is kept bare", "", "a", "k", "\"q", "[a]\r\nk=\"q\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini::withValue(c.before, c.section, c.key, c.value), c.after);
    }
}

// Values that reading would trim or strip are the hard ones: blanks at the ends, and quotes at
// both ends. The yardstick is storedForm(v), not v, because line breaks do not survive.
TEST(IniText, ReadsBackEveryValueItWrites) {
    const std::string values[] = {"",
                                  " ",
                                  "  lead",
                                  "trail\t",
                                  "\"",
                                  "\"\"",
                                  "\" x \"",
                                  "a=b=c",
                                  "[sec]",
                                  "; not a comment",
                                  "line\r\nbreak",
                                  std::string(5000, 'y'),
                                  "tab\tinside",
                                  "é ü"};
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        std::string text = ini::withValue(kHandWritten, "tools", "qradName", v);
        EXPECT_EQ(ini::findValue(text, "tools", "qradName"), ini::storedForm(v));
        // Writing it again over itself changes nothing, and no other key moved.
        text = ini::withValue(text, "tools", "qradName", v);
        EXPECT_EQ(ini::findValue(text, "tools", "qradName"), ini::storedForm(v));
        auto before = ini::entries(kHandWritten);
        auto after = ini::entries(text);
        // The new key sits inside the first [tools], so the count grows by one while the first and
        // the last entry, from [tools] and [qrad], must be as before.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after[0].value, before[0].value);
        EXPECT_EQ(after.back().value, before.back().value);
    }
}

// Gives 0 when stat fails, which a real file's inode does not equal.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The index gives the same text and the same lookups as the one-write-at-a-
// time functions, for any run of writes over awkward files.
TEST(IniDocument, MatchesWritesMadeOneByOne) {
    struct Write {
        const char* section;
        const char* key;
        std::string value;
    };
    const std::string texts[] = {
        "",
        "\xEF\xBB\xBF",
        "[a]\r\nx=1",  // last line without line end
        "[a]\r\nx=1\r",
        "[a]\r\n\r\n; c\r\n\r\n[b]\r\nK=2\r\n[A]\r\nk=dup\r\n",
        "k=before any section\r\n[a]\r\n",
        kHandWritten,
    };
    // The order matters, as later writes meet keys and sections that earlier ones added. For the
    // empty text, the first write creates [b] and the seventh then adds k to it.
    const std::vector<Write> writes = {
        {"b", "new", "v1"},         // new section first, then into a section of the text
        {"a", "x", "2"},            // replaced
        {"a", "added", "  q  "},    // added, quoted
        {"A", "ADDED", "again"},    // an added key rewritten, spelling kept
        {"tools", "qcsgName", ""},  // emptied
        {"vis", "novalue", "now"},
        {"B", "k", "3"},
        {"a", "x", "2"},  // no change
        {"qrad", "v", "line\r\nbreak"},
        {"odd", "k", "x"},
        {"a", "k", "before any section"},
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ini::Document doc{text};
        std::string expected = text;
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(w.section) + "/" + w.key);
            const std::string next = ini::withValue(expected, w.section, w.key, w.value);
            // A missing key yields no value, which differs even from an empty string, so setting
            // an absent key to "" counts as a change.
            const bool changed =
                ini::findValue(expected, w.section, w.key) != ini::storedForm(w.value);
            EXPECT_EQ(doc.set(w.section, w.key, w.value), changed);
            // A write of the value already held must leave the bytes alone, so the expected text
            // moves on only after a real change.
            if (changed)
                expected = next;
            // Looks up every key of the list after each write, including ones not written yet, so
            // an index that went stale shows up at the step that broke it.
            for (const Write& r : writes)
                EXPECT_EQ(doc.find(r.section, r.key), ini::findValue(expected, r.section, r.key))
                    << r.section << "/" << r.key;
        }
        EXPECT_EQ(doc.text(), expected);
        EXPECT_EQ(ini::Document{text}.text(), text);  // no write, same bytes
    }
}

// Until flush the writes live only in memory, where reads already see them. At flush the text is
// compared with the file's, so what counts is the end result, not the number of writes.
TEST(IniFile, DeferredWritesReachTheFileOnceAtFlush) {
    TempDir dir;
    const std::string path = dir / "vesk.ini";
    dir.write("vesk.ini", "; mine\n[buttons]\nVCON=0\n");
    const ino_t before = inodeOf(path);
    {
        IniFile ini{path, IniFile::Writes::Deferred};
        ini.writeBool("buttons", "VCON", true);
        ini.writeInteger("buttons", "VCTimer", 5);
        EXPECT_EQ(ini.readInteger("BUTTONS", "vctimer", 0), 5);  // read back before the flush
        EXPECT_EQ(inodeOf(path), before);
        EXPECT_EQ(dir.read("vesk.ini"), "; mine\n[buttons]\nVCON=0\n");
        ini.flush();
        // The changed VCON line keeps its LF, and the added VCTimer line gets CR LF.
        EXPECT_EQ(dir.read("vesk.ini"), "; mine\n[buttons]\nVCON=1\nVCTimer=5\r\n");
        const ino_t flushed = inodeOf(path);
        ini.flush();  // nothing pending: the file stays
        ini.writeBool("buttons", "vcon", true);
        ini.flush();
        EXPECT_EQ(inodeOf(path), flushed);
        // Writes that end where the file began leave it alone too.
        ini.writeInteger("buttons", "VCTimer", 9);
        // Going from 5 to 9 and back to 5 restores the text of the last flush, so there is nothing
        // to write although two writes changed the value.
        ini.writeInteger("buttons", "VCTimer", 5);
        ini.flush();
        EXPECT_EQ(inodeOf(path), flushed);
        ini.writeInteger("buttons", "VCTimer", 9);
        ini.flush();
        EXPECT_NE(inodeOf(path), flushed);
        EXPECT_EQ(dir.read("vesk.ini"), "; mine\n[buttons]\nVCON=1\nVCTimer=9\r\n");
    }

    // A failed flush throws the same error as a failed write and keeps the
    // writes pending; the destructor's own try stays quiet.
    dir.mkdir("folder.ini");
    IniFile folder{dir / "folder.ini", IniFile::Writes::Deferred};
    folder.writeString("a", "k", "v");
    try {
        folder.flush();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "folder.ini"));
    }
    EXPECT_EQ(folder.readString("a", "k", ""), "v");
    // A second throw shows that the failed flush did not drop the write. The write is still
    // pending when the object is destroyed, and an exception leaving the destructor would end the
    // program.
    EXPECT_THROW(folder.flush(), Error);
}

// An empty value is present, so readString returns "" and not the default; readInteger and
// readBool find no number in it and fall back.
TEST(IniFile, ReadsWithDefaults) {
    TempDir dir;
    dir.write("a.ini",
              "[s]\r\nflag1=1\r\nflagm=-1\r\nflagh=0x10\r\nflag0=0\r\nword=true\r\n"
              "empty=\r\nnum=42\r\n");
    IniFile missing{dir / "none.ini"};
    EXPECT_EQ(missing.readString("s", "num", "dflt"), "dflt");
    EXPECT_EQ(missing.readInteger("s", "num", 9), 9);

    IniFile file{dir / "a.ini"};
    EXPECT_EQ(file.readString("s", "empty", "dflt"), "");
    EXPECT_EQ(file.readString("s", "nokey", "dflt"), "dflt");
    EXPECT_EQ(file.readString("nosection", "num", "dflt"), "dflt");
    EXPECT_EQ(file.readInteger("s", "num", 0), 42);
    EXPECT_EQ(file.readInteger("s", "empty", 7), 7);
    const std::pair<const char*, bool> flags[] = {
        {"flag1", true}, {"flagm", true}, {"flagh", true}, {"flag0", false}};
    for (const auto& [key, expected] : flags) {
        // The default passed is the opposite of the expected value, so a reader that merely
        // returned its default would fail.
        EXPECT_EQ(file.readBool("s", key, !expected), expected) << key;
    }
    // Both defaults are tried because "true" is not read as a flag: only numbers count, and with a
    // single default a wrong conversion could pass unnoticed.
    for (bool fallback : {false, true}) {
        EXPECT_EQ(file.readBool("s", "word", fallback), fallback);
        EXPECT_EQ(file.readBool("s", "empty", fallback), fallback);
        EXPECT_EQ(file.readBool("s", "nokey", fallback), fallback);
    }
}

TEST(IniFile, EachWriteReachesTheFileAtOnce) {
    TempDir dir;
    const std::string path = dir / "vesk.ini";
    IniFile writer{path};
    writer.writeBool("buttons", "VCON", true);
    writer.writeInteger("buttons", "VCTimer", -12);
    writer.writeString("files", "map", "/maps/castle.map");
    EXPECT_EQ(dir.read("vesk.ini"),
              "[buttons]\r\nVCON=1\r\nVCTimer=-12\r\n[files]\r\nmap=/maps/castle.map\r\n");

    // A separate object has to load the file itself, so the value cannot come from the writer's
    // memory.
    IniFile reader{path};
    EXPECT_EQ(reader.readInteger("buttons", "VCTimer", 0), -12);

    // A value the key already holds leaves the file untouched: an atomic
    // rewrite would give it a new inode.
    const ino_t before = inodeOf(path);
    writer.writeBool("buttons", "vcon", true);
    writer.writeString("FILES", "map", "/maps/castle.map");
    EXPECT_EQ(inodeOf(path), before);
    writer.writeBool("buttons", "VCON", false);
    // The replacement exists beside the old file before it takes its name, so the two cannot share
    // an inode number.
    EXPECT_NE(inodeOf(path), before);
    EXPECT_EQ(IniFile{path}.readBool("buttons", "VCON", true), false);
}

// A folder at the path and a missing parent folder both make the write throw; the parent is not
// created. The message names the full path.
TEST(IniFile, FailedWriteThrowsAndKeepsTheFile) {
    TempDir dir;
    dir.mkdir("folder.ini");
    IniFile folder{dir / "folder.ini"};
    try {
        folder.writeString("a", "k", "v");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "folder.ini"));
    }
    EXPECT_THROW(IniFile{dir / "nofolder/x.ini"}.writeBool("a", "k", true), Error);
}

// Unlike a missing file, which counts as empty and may be created, an unreadable one has content
// that is not known. Writing would replace it with just the new key, so the write throws, while a
// read still gives the default.
TEST(IniFile, NeverOverwritesAFileItCannotRead) {
    // Reading /proc/self/mem from its start fails, for root as well.
    TempDir dir;
    const std::string path = dir / "locked.ini";
    ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
    IniFile file{path};
    EXPECT_EQ(file.readString("a", "k", "dflt"), "dflt");
    EXPECT_THROW(file.writeString("a", "k", "v"), Error);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    // An atomic replacement of the path itself would have left an ordinary file here instead of
    // the link.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace vesk::platform
