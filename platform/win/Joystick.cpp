/*
 * Maps sticks onto the multimedia joystick calls. A process-wide registry keeps the sticks the
 * program added and rebuilds one list from them, followed by the system's sticks when those are
 * enabled. joyGetDevCapsA and joyGetPosEx refresh that list and treat a stick's position in it as
 * its slot number. They then turn signed axis values, button states and hat bits into unsigned
 * positions, bit masks and point-of-view angles. The file also times effect playback against the
 * installed clock.
 */
#include "platform/win/Joystick.h"

#include <algorithm>
#include <cstring>

#include "platform/win/JoystickSdl.h"
#include "platform/win/Time.h"

// Opposite directions cancel each other before the angle is chosen. UP|RIGHT gives 4500,
// UP|DOWN|LEFT leaves only LEFT and gives 27000, and no bits give 0xFFFFFFFF.
DWORD StickHatToHundredths(BYTE hat) {
  bool up = hat & STICK_HAT_UP, down = hat & STICK_HAT_DOWN;
  bool left = hat & STICK_HAT_LEFT, right = hat & STICK_HAT_RIGHT;
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return 0xFFFFFFFF;
}

void TStickEffectTimer::Start(const TStickEffect&, DWORD iterations) {
  FRunning = true;
  FStart = ClockMicroseconds();
  FIterations = iterations;
}

bool TStickEffectTimer::Playing(const TStickEffect& effect) const {
  if (!FRunning) return false;
  if (effect.Duration == STICK_INFINITE || FIterations == STICK_INFINITE) return true;
  std::int64_t end = FStart + static_cast<std::int64_t>(effect.StartDelay) +
                     static_cast<std::int64_t>(effect.Duration) * static_cast<std::int64_t>(FIterations);
  return ClockMicroseconds() < end;
}

namespace {

// The added sticks are kept apart from List so that each rebuild can put them first again before
// the system's sticks.
struct TSticks {
  std::vector<std::shared_ptr<TStick>> Added;
  std::vector<std::shared_ptr<TStick>> List;
  DWORD NextAddedId = 1;
  bool SystemEnabled = true;
};

// Never destroyed: sticks may be used until the program's very end.
TSticks& Sticks() {
  static auto* sticks = new TSticks;
  return *sticks;
}

// Rebuilds from scratch each time, so sticks that are gone or disabled fall out of the list.
void RebuildList() {
  auto& st = Sticks();
  st.List.clear();
  for (auto& a : st.Added) st.List.push_back(a);
  if (st.SystemEnabled) SdlSticksRefresh(st.List);
}

}  // namespace

void JoystickRefresh() { RebuildList(); }

// Returns a copy of the list of shared pointers, so a later rebuild does not change a list already
// handed out.
std::vector<std::shared_ptr<TStick>> JoystickList() { return Sticks().List; }

// Searches only the list from the last refresh and does not refresh it.
std::shared_ptr<TStick> JoystickById(DWORD id) {
  for (auto& s : Sticks().List)
    if (s->Id() == id) return s;
  return nullptr;
}

void JoystickSetAddedSticks(std::vector<std::shared_ptr<TStick>> sticks) {
  Sticks().Added = std::move(sticks);
  RebuildList();
}

DWORD JoystickNewId() { return Sticks().NextAddedId++; }

void JoystickSetSystemSticksEnabled(bool enabled) {
  Sticks().SystemEnabled = enabled;
  RebuildList();
}

// ---- Multimedia joystick functions ----

namespace {

constexpr UINT kJoySlots = 16;

// Refreshes on every call, so each multimedia call sees current states. Slots are list positions,
// so a stick's slot can shift when others come or go.
std::shared_ptr<TStick> StickInSlot(UINT id) {
  JoystickRefresh();
  auto list = JoystickList();
  if (id >= list.size()) return nullptr;
  return list[id];
}

// Shifts the signed range up by 32768: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
DWORD AxisPosition(const TStick& s, int axis) {
  if (axis >= s.AxisCount()) return 32767;
  return static_cast<DWORD>(std::clamp<LONG>(s.Axis(axis), -32768, 32767) + 32768);
}

// Truncates to cap - 1 bytes and always terminates, so a 40-character name in a 32-byte field
// keeps 31 characters.
void CopyName(char* dst, size_t cap, const std::string& src) {
  size_t n = std::min(cap - 1, src.size());
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

}  // namespace

UINT joyGetNumDevs() { return kJoySlots; }

// The size check accepts larger structures but fills only sizeof(JOYCAPSA) bytes.
UINT joyGetDevCapsA(UINT uJoyID, JOYCAPSA* pjc, UINT cbjc) {
  if (!pjc || cbjc < sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
  if (uJoyID >= kJoySlots) return JOYERR_PARMS;
  auto s = StickInSlot(uJoyID);
  if (!s) return JOYERR_PARMS;
  std::memset(pjc, 0, sizeof(JOYCAPSA));
  CopyName(pjc->szPname, sizeof(pjc->szPname), s->Name());
  int axes = std::min(s->AxisCount(), 6);
  UINT* ranges[6][2] = {{&pjc->wXmin, &pjc->wXmax}, {&pjc->wYmin, &pjc->wYmax}, {&pjc->wZmin, &pjc->wZmax},
                        {&pjc->wRmin, &pjc->wRmax}, {&pjc->wUmin, &pjc->wUmax}, {&pjc->wVmin, &pjc->wVmax}};
  // All six ranges are filled whether or not the stick has that axis.
  for (int a = 0; a < 6; ++a) {
    *ranges[a][0] = 0;
    *ranges[a][1] = 65535;
  }
  pjc->wNumButtons = static_cast<UINT>(std::min(s->ButtonCount(), 32));
  pjc->wPeriodMin = 10;
  pjc->wPeriodMax = 1000;
  // Each capability bit follows from the axis count. A four-axis stick gets HASZ|HASR and wNumAxes
  // 4.
  if (axes > 2) pjc->wCaps |= JOYCAPS_HASZ;
  if (axes > 3) pjc->wCaps |= JOYCAPS_HASR;
  if (axes > 4) pjc->wCaps |= JOYCAPS_HASU;
  if (axes > 5) pjc->wCaps |= JOYCAPS_HASV;
  if (s->HatCount() > 0) pjc->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR | JOYCAPS_POVCTS;
  pjc->wMaxAxes = 6;
  pjc->wNumAxes = static_cast<UINT>(axes);
  pjc->wMaxButtons = 32;
  return JOYERR_NOERROR;
}

UINT joyGetPosEx(UINT uJoyID, JOYINFOEX* pji) {
  // dwSize must match exactly.
  if (!pji || pji->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
  if (uJoyID >= kJoySlots) return JOYERR_PARMS;
  auto s = StickInSlot(uJoyID);
  if (!s || !s->Attached()) return JOYERR_UNPLUGGED;
  DWORD flags = pji->dwFlags;
  DWORD* axes[6] = {&pji->dwXpos, &pji->dwYpos, &pji->dwZpos, &pji->dwRpos, &pji->dwUpos, &pji->dwVpos};
  // JOY_RETURNX shifted left by the axis number gives the flags from X (0x01) to V (0x20).
  for (int a = 0; a < 6; ++a)
    if (flags & (JOY_RETURNX << a)) *axes[a] = AxisPosition(*s, a);
  if (flags & JOY_RETURNBUTTONS) {
    pji->dwButtons = 0;
    pji->dwButtonNumber = 0;
    // dwButtonNumber counts every pressed button, but only the first 32 can set a bit in
    // dwButtons.
    for (int b = 0; b < s->ButtonCount(); ++b) {
      if (!s->Button(b)) continue;
      ++pji->dwButtonNumber;
      if (b < 32) pji->dwButtons |= 1u << b;
    }
  }
  if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) {
    DWORD pov = s->HatCount() > 0 ? StickHatToHundredths(s->Hat(0)) : 0xFFFFFFFF;
    if (pov == 0xFFFFFFFF) {
      pov = JOY_POVCENTERED;
    } else if (!(flags & JOY_RETURNPOVCTS)) {
      // The four-direction form reports a diagonal by its forward/backward part.
      if (pov == 4500 || pov == 31500) pov = JOY_POVFORWARD;
      if (pov == 13500 || pov == 22500) pov = JOY_POVBACKWARD;
    }
    pji->dwPOV = pov;
  }
  return JOYERR_NOERROR;
}
