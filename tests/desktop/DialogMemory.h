// The memory a dialog keeps once it is closed: the heap in use of the
// program (all its threads' arenas), read on its message thread before and
// after a dialog is used many times over, once some uses have warmed up the
// caches that fill once (fonts, styles, icons).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/desktop/support/LiveRun.h"
#include "tests/support/HeapInUse.h"

namespace dialog_memory {

// What a use may keep on average, far below the 14-31 kB a use of each
// dialog once kept and above what the allocator's own bookkeeping and the
// caches that keep the last few items of their kind (recent fonts, text
// layouts) add over a run.
constexpr long KeptPerUseBound = 1024;

inline long HeapInUseNow(TLiveRun& R) {
  return R.OnMain([] { return static_cast<long>(HeapInUse()); });
}

// Runs Use Warmup times, then Uses times, and checks that the second run
// left the heap no more than Uses * KeptPerUseBound bytes larger.
inline void CheckKeepsNothing(TLiveRun& R, const std::string& What, int Warmup, int Uses,
                              const std::function<void()>& Use) {
  R.Step(What + ": " + std::to_string(Warmup) + " uses to warm up");
  for (int i = 0; i < Warmup; ++i) Use();
  const long before = HeapInUseNow(R);
  R.Step(What + ": " + std::to_string(Uses) + " uses measured");
  for (int i = 0; i < Uses; ++i) Use();
  const long after = HeapInUseNow(R);
  const long kept = after - before;
  std::printf("  %s: heap in use %+ld bytes over %d uses (%+ld a use)\n", What.c_str(), kept, Uses, kept / Uses);
  R.Check(kept < Uses * KeptPerUseBound,
          What + ": the heap grew by " + std::to_string(kept) + " bytes over " + std::to_string(Uses) + " uses");
}

}  // namespace dialog_memory
