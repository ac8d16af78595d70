// Runs a function when the block it stands in ends, however the block ends (a
// return, an exception): the one way to give back a counter, clear a flag or
// put back a state that the block changed for its own time.
#pragma once

#include <utility>

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F Done) : FDone(std::move(Done)) {}
  ~TScopeExit() { FDone(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FDone;
};
