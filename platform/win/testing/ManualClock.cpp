/*
 * A test clock held in one instance that is never destroyed. UseManualClock sets its time and
 * installs it through SetClock, Advance and Set move it, and UseRealClock passes null to SetClock.
 * A wait never sleeps: it moves the time forward to its target and then calls the wait observer.
 */
#include "platform/win/testing/ManualClock.h"

#include <atomic>
#include <mutex>

namespace {

class TManualClock final : public TClock {
 public:
  std::int64_t Microseconds() override { return Now.load(); }
  void SleepUntil(std::int64_t Microseconds) override {
    // A wait for a time already passed leaves the clock where it is, but the observer still hears
    // of it.
    if (Now < Microseconds) Now = Microseconds;
    std::function<void(std::int64_t)> observer;
    {
      std::lock_guard<std::mutex> lock(ObserverLock);
      // Copied under the lock and called outside it, so an observer may itself call
      // SetWaitObserver without blocking on the non-recursive mutex.
      observer = Observer;
    }
    if (observer) observer(Microseconds);
  }

  std::atomic<std::int64_t> Now{0};
  std::atomic<bool> Installed{false};
  std::mutex ObserverLock;
  std::function<void(std::int64_t)> Observer;
};

// Never destroyed: threads may read the clock until the program's very end.
TManualClock& Manual() {
  static auto* clock = new TManualClock;
  return *clock;
}

}  // namespace

void UseManualClock(std::int64_t startMicroseconds) {
  Manual().Now = startMicroseconds;
  Manual().Installed = true;
  SetClock(&Manual());
}

void AdvanceManualClock(std::int64_t microseconds) { Manual().Now += microseconds; }
void SetManualClock(std::int64_t microseconds) { Manual().Now = microseconds; }

void UseRealClock() {
  Manual().Installed = false;
  SetClock(nullptr);
}

bool IsManualClock() { return Manual().Installed; }

void SetWaitObserver(std::function<void(std::int64_t)> observer) {
  std::lock_guard<std::mutex> lock(Manual().ObserverLock);
  Manual().Observer = std::move(observer);
}
