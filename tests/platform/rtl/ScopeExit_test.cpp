/*
 * Checks that a TScopeExit action runs once when its block ends, whether by return or by
 * exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/rtl/ScopeExit.h"

namespace {

int Counted(int& Depth, bool Throw) {
  ++Depth;
  const TScopeExit done([&Depth] { --Depth; });
  if (Throw) throw std::runtime_error("stop");
  // Depth is read before the action runs, so 1 is returned while depth ends at 0.
  return Depth;
}

}  // namespace

TEST(ScopeExit, RunsOnceWhenTheBlockEndsByReturnOrException) {
  int depth = 0;
  EXPECT_EQ(Counted(depth, false), 1);
  EXPECT_EQ(depth, 0);
  EXPECT_THROW(Counted(depth, true), std::runtime_error);
  EXPECT_EQ(depth, 0);
}
