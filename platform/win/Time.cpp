/*
 * Routes every time query through one microsecond clock: the installed TClock when there is one,
 * otherwise the steady clock. Millisecond ticks, the performance counter and sleeps are all
 * derived from it. A settable offset is added to the millisecond tick.
 */
#include "platform/win/Time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<TClock*> gClock{nullptr};
std::atomic<DWORD> gTimeOffset{0};

std::int64_t RealMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void SetClock(TClock* Clock) { gClock = Clock; }

std::int64_t ClockMicroseconds() {
  // Reads the atomic pointer once, so a SetClock running at the same time cannot switch clocks
  // partway through the call.
  TClock* clock = gClock;
  return clock ? clock->Microseconds() : RealMicroseconds();
}

void SleepUntilMicroseconds(std::int64_t microseconds) {
  if (TClock* clock = gClock) {
    clock->SleepUntil(microseconds);
    return;
  }
  std::int64_t now = RealMicroseconds();
  if (microseconds > now) std::this_thread::sleep_for(std::chrono::microseconds(microseconds - now));
}

// The sum wraps in 32 bits. An offset of 0xFFFFFF00 plus 300 ms gives 44.
DWORD timeGetTime() { return static_cast<DWORD>(ClockMicroseconds() / 1000) + gTimeOffset.load(); }

void SetTimeGetTimeOffset(DWORD offset) { gTimeOffset = offset; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = ClockMicroseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  // Matches the counter's unit of one microsecond.
  lpFrequency->QuadPart = 1000000;
  return TRUE;
}

void Sleep(DWORD dwMilliseconds) {
  // Widens before multiplying, so large millisecond counts do not overflow 32 bits.
  SleepUntilMicroseconds(ClockMicroseconds() + static_cast<std::int64_t>(dwMilliseconds) * 1000);
}

// Includes the same offset as timeGetTime.
DWORD GetTickCount() { return timeGetTime(); }
