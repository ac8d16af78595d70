// A clock for tests that moves only when told (installed as the clock
// everything reads, platform/win/Time.h), so that ticks and waits are exact:
// waiting on it moves it on instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/Time.h"

// Installs the manual clock starting at StartMicroseconds; Advance moves it.
void UseManualClock(std::int64_t startMicroseconds = 0);
void AdvanceManualClock(std::int64_t microseconds);
void SetManualClock(std::int64_t microseconds);
// Back to the real monotonic clock.
void UseRealClock();
bool IsManualClock();

// Called (on the waiting thread) whenever a wait happens on the manual clock,
// with the clock value waited for; lets tests see waits.
void SetWaitObserver(std::function<void(std::int64_t)> observer);
