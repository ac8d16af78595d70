// A reference to a control that knows when the control is gone. Handlers may
// free the control whose event they run (or the one an input is headed for),
// so code that goes on after such a call holds a reference, not a bare
// pointer, and asks it first.
#pragma once

#include <cstdint>
#include <vector>

class TControl;

// The serial number of the control that lives at this address, 0 when none
// does. Every control gets its own for the life of the process, so a control
// made later at a freed one's address has another.
std::uint64_t LiveControlSerial(const TControl* Control);

template <class T>
class TControlRef {
 public:
  TControlRef() = default;
  // The control the pointer names now (none when no control lives there).
  // Taken while the control lives, the reference is exact; taken from a
  // pointer that may already be stale, it can only go by the address.
  TControlRef(T* Control) : FControl(Control), FSerial(Control ? LiveControlSerial(Control) : 0) {}
  template <class U>
  TControlRef(const TControlRef<U>& Other) : FControl(Other.FControl), FSerial(Other.FSerial) {}

  // Whether the control referred to still exists; false for no control.
  bool Alive() const { return FSerial != 0 && LiveControlSerial(FControl) == FSerial; }
  // The control, or nullptr once it is gone.
  T* Get() const { return Alive() ? FControl : nullptr; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  template <class U>
  friend class TControlRef;
  T* FControl = nullptr;
  std::uint64_t FSerial = 0;
};

// References to each of the controls, taken while all of them live: a loop
// over them that runs handlers reads a control one of them freed as nullptr.
template <class T>
std::vector<TControlRef<T>> RefsOf(const std::vector<T*>& Controls) {
  return std::vector<TControlRef<T>>(Controls.begin(), Controls.end());
}
