#include <gtest/gtest.h>

TEST(TformDir, Placeholder) { SUCCEED(); }
