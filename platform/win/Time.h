// Clocks and waiting. Everything reads one monotonic microsecond clock, or the
// clock installed in its place: one that moves only when told makes ticks and
// waits exact, and waiting on it moves it on instead of sleeping.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

class TClock {
 public:
  virtual std::int64_t Microseconds() = 0;
  // Returns once the clock reads at least Microseconds.
  virtual void SleepUntil(std::int64_t Microseconds) = 0;

 protected:
  ~TClock() = default;
};

// Installs Clock (not owned; it must outlive its use); null goes back to the
// monotonic clock.
void SetClock(TClock* Clock);

// Microseconds on the clock in force.
std::int64_t ClockMicroseconds();

// Waits until the clock reads at least Microseconds.
void SleepUntilMicroseconds(std::int64_t microseconds);

// The multimedia millisecond clock: 32 bits, wraps. TimeGetTimeOffset is added
// to it, so that it can start anywhere, just before the wrap as well.
DWORD timeGetTime();
void SetTimeGetTimeOffset(DWORD offset);

union LARGE_INTEGER {
  std::int64_t QuadPart;
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
};
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

void Sleep(DWORD dwMilliseconds);
DWORD GetTickCount();
