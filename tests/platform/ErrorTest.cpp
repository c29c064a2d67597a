/*
 * Checks two text helpers for errors: errorBoxText, which adds a full stop when the last
 * character's code is above that of '.', and Error::format, which fills a printf-style pattern.
 */
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

TEST(ErrorBoxText, AppendsAFullStopAfterACharacterAboveIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"Cannot create file /x/vesk.bat", "Cannot create file /x/vesk.bat."},
        {"Done.", "Done."},
        {"Why?", "Why?."},   // '?' is above '.'
        {"Stop!", "Stop!"},  // '!' is below '.'
        {"ends in a blank ", "ends in a blank "},
        {"path/", "path/."},              // '/' is just above '.'
        {"dash-", "dash-"},               // '-' is just below '.'
        {"caf\xC3\xA9", "caf\xC3\xA9."},  // bytes above 127 count as high codes
        {"", ""},
    };
    // Only the last byte decides. An empty message has none and comes back empty; a blank is 32,
    // below the 46 of '.', so nothing is added.
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(errorBoxText(message), shown) << message;
    }
}

TEST(Error, FormatsItsMessage) {
    EXPECT_STREQ(Error::format("Cannot open file %s", "/a b/c").what(), "Cannot open file /a b/c");
    EXPECT_STREQ(Error::format("No argument", "x").what(), "No argument");
}

}  // namespace
}  // namespace vesk::platform
