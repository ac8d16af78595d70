/*
 * Keeps two process-wide tables: one maps made-up window handles to their windowed controls, the
 * other gives each live control a serial number, so a freed control reads as serial 0. Every new
 * handle is 0x10 above the last one. SafeInvoke runs a callback so that any exception goes to
 * Application->HandleException, or to stderr when there is no application. SendWindowMessage uses
 * SafeInvoke to wrap a control's Perform.
 */
#include "platform/toolkit/HandleRegistry.h"

#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/toolkit/Forms.h"

// ---------------------------------------------------------------------------
// Handles and live controls

namespace {

// Function-local statics are built on first use, so registering works whatever order other files'
// statics are initialized in.
std::map<HWND, TWinControl*>& Handles() {
  static std::map<HWND, TWinControl*> handles;
  return handles;
}
std::unordered_map<const TControl*, std::uint64_t>& LiveControls() {
  static std::unordered_map<const TControl*, std::uint64_t> live;
  return live;
}
std::uintptr_t gNextHandle = 0x10000;
std::uint64_t gNextSerial = 0;

}  // namespace

HWND AllocateWindowHandle(TWinControl* Control) {
  // The counter goes up before use: the first handle is 0x10010, the next 0x10020. Because the
  // counter only grows, a released handle is not handed out again.
  gNextHandle += 0x10;
  HWND h = reinterpret_cast<HWND>(gNextHandle);
  Handles()[h] = Control;
  return h;
}

void ReleaseWindowHandle(HWND Handle) { Handles().erase(Handle); }

TWinControl* FindControl(HWND Handle) {
  auto it = Handles().find(Handle);
  return it == Handles().end() ? nullptr : it->second;
}

bool IsToolkitHandle(HWND Handle) { return Handle && Handles().count(Handle) != 0; }

// Serials start at 1 because of the pre-increment in RegisterControl, so 0 means the control was
// freed or never registered.
std::uint64_t LiveControlSerial(const TControl* Control) {
  auto it = LiveControls().find(Control);
  return it == LiveControls().end() ? 0 : it->second;
}
void RegisterControl(TControl* Control) { LiveControls()[Control] = ++gNextSerial; }
void UnregisterControl(TControl* Control) { LiveControls().erase(Control); }

void SafeInvoke(TObject* Sender, const std::function<void()>& F) {
  try {
    F();
  } catch (...) {
    if (Application) {
      Application->HandleException(Sender);
    } else {
      // No application to show it: say so rather than lose it.
      try {
        // Rethrowing the caught exception inside a new try lets its type be tested: a
        // std::exception prints its what() text, anything else prints a plain line.
        throw;
      } catch (std::exception& e) { std::fprintf(stderr, "unhandled exception: %s\n", e.what()); } catch (...) {
        std::fprintf(stderr, "unhandled exception\n");
      }
    }
  }
}

LRESULT SendWindowMessage(TControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT result = 0;
  // If Perform throws, result keeps its 0.
  SafeInvoke(Control, [&] { result = Control->Perform(Msg, WParam, LParam); });
  return result;
}
