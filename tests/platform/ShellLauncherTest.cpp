#include <gtest/gtest.h>

TEST(ShellLauncherTest, Placeholder) { SUCCEED(); }
