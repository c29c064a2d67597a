#include <gtest/gtest.h>

TEST(IniFileTest, Placeholder) { SUCCEED(); }
