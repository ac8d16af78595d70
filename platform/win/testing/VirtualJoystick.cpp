/*
 * Test joysticks kept in a list of shared sticks that is never destroyed, and republished to the
 * joystick layer as the program's added sticks after every add or remove. The free functions find
 * a stick by its id, which comes from JoystickNewId, and forward to it. A stick holds the axes,
 * buttons and hats a test writes. Its force-feedback calls are checked against its config and its
 * attached state, and are recorded in order as events. Removing a stick detaches it first, so
 * anyone still holding the shared pointer sees it unplugged with its effect timers stopped.
 */
#include "platform/win/testing/VirtualJoystick.h"

#include <algorithm>
#include <map>

#include "platform/win/JoystickSdl.h"

namespace {

class TVirtualStick final : public TStick {
 public:
  // Each count is raised to at least 0 before the cast, so a negative count gives no controls of
  // that kind: Axes = -1 gives 0 axes rather than a huge vector.
  TVirtualStick(DWORD id, const TVirtualJoystickConfig& config)
      : FId(id),
        FConfig(config),
        FAxes(static_cast<size_t>(std::max(config.Axes, 0)), 0),
        FButtons(static_cast<size_t>(std::max(config.Buttons, 0)), false),
        FHats(static_cast<size_t>(std::max(config.Hats, 0)), 0) {}

  DWORD Id() const override { return FId; }
  std::string Name() const override { return FConfig.Name; }
  bool Attached() const override { return FAttached; }
  int AxisCount() const override { return static_cast<int>(FAxes.size()); }
  int ButtonCount() const override { return static_cast<int>(FButtons.size()); }
  int HatCount() const override { return static_cast<int>(FHats.size()); }
  // An index out of range reads as 0 or false instead of failing.
  LONG Axis(int i) const override { return In(i, FAxes) ? FAxes[static_cast<size_t>(i)] : 0; }
  bool Button(int i) const override { return In(i, FButtons) && FButtons[static_cast<size_t>(i)]; }
  BYTE Hat(int i) const override { return In(i, FHats) ? FHats[static_cast<size_t>(i)] : 0; }

  bool HasForceFeedback() const override { return FConfig.ForceFeedback; }
  // A stick without force feedback reports no kinds, whatever EffectKinds the config holds.
  DWORD EffectKinds() const override { return FConfig.ForceFeedback ? FConfig.EffectKinds : 0; }
  bool CanAutoCenter() const override { return FConfig.ForceFeedback && FConfig.AutoCenter; }

  // The request is accepted only with force feedback, auto-centre support and the stick still
  // attached, and it is only recorded as an event.
  bool SetAutoCenter(bool on) override {
    if (!CanAutoCenter() || !FAttached) return false;
    TVirtualEffectEvent e;
    e.Op = TVirtualEffectEvent::AutoCenter;
    e.On = on;
    FEvents.push_back(e);
    return true;
  }

  int CreateEffect(const TStickEffect& effect) override {
    // Returns -1 when feedback is off, the stick is detached, SetEffectsFail is on, or the
    // effect's kind bit is not in EffectKinds. Otherwise handles count up from 0 and are not
    // reused after DestroyEffect.
    if (!FConfig.ForceFeedback || !FAttached || FEffectsFail) return -1;
    if (!(EffectKinds() & StickEffectBit(effect.Kind))) return -1;
    int handle = FNextHandle++;
    FEffects[handle].Effect = effect;
    Record(TVirtualEffectEvent::Create, handle, &effect, 0);
    return handle;
  }

  bool UpdateEffect(int handle, const TStickEffect& effect) override {
    auto it = FEffects.find(handle);
    // Fails on an unknown handle, on a detached stick, or when the update would change the
    // effect's kind.
    if (it == FEffects.end() || !FAttached || effect.Kind != it->second.Effect.Kind) return false;
    it->second.Effect = effect;
    Record(TVirtualEffectEvent::Update, handle, &effect, 0);
    return true;
  }

  bool RunEffect(int handle, DWORD iterations) override {
    auto it = FEffects.find(handle);
    if (it == FEffects.end() || !FAttached) return false;
    it->second.Timer.Start(it->second.Effect, iterations);
    Record(TVirtualEffectEvent::Run, handle, nullptr, iterations);
    return true;
  }

  bool StopEffect(int handle) override {
    auto it = FEffects.find(handle);
    // Only the handle is checked here, so stopping also works on a detached stick.
    if (it == FEffects.end()) return false;
    it->second.Timer.Stop();
    Record(TVirtualEffectEvent::Stop, handle, nullptr, 0);
    return true;
  }

  bool EffectPlaying(int handle) override {
    auto it = FEffects.find(handle);
    // A detached stick reports nothing playing, even before its timers are checked.
    return it != FEffects.end() && FAttached && it->second.Timer.Playing(it->second.Effect);
  }

  void DestroyEffect(int handle) override {
    // Only a handle still held records a Destroy event; unknown handles are ignored.
    if (FEffects.erase(handle)) Record(TVirtualEffectEvent::Destroy, handle, nullptr, 0);
  }

  // The effects stay held and only their timers stop, so EffectCount is unchanged by a detach.
  void Detach() {
    FAttached = false;
    for (auto& [h, slot] : FEffects) slot.Timer.Stop();
  }
  void SetAxis(int i, LONG v) {
    // Clamped to the signed 16-bit range: a value of 40000 is stored as 32767.
    if (In(i, FAxes)) FAxes[static_cast<size_t>(i)] = std::clamp<LONG>(v, -32768, 32767);
  }
  void SetButton(int i, bool down) {
    if (In(i, FButtons)) FButtons[static_cast<size_t>(i)] = down;
  }
  void SetHat(int i, BYTE dirs) {
    // Only the low four bits are kept: 0x1F is stored as 0x0F.
    if (In(i, FHats)) FHats[static_cast<size_t>(i)] = dirs & 0x0F;
  }
  void SetEffectsFail(bool fail) { FEffectsFail = fail; }
  const std::vector<TVirtualEffectEvent>& Events() const { return FEvents; }
  void ClearEvents() { FEvents.clear(); }
  int EffectCount() const { return static_cast<int>(FEffects.size()); }

 private:
  struct TSlot {
    TStickEffect Effect;
    TStickEffectTimer Timer;
  };

  template <class V>
  static bool In(int i, const V& v) {
    // The bounds check shared by every control accessor; a negative index fails before the
    // unsigned cast.
    return i >= 0 && static_cast<size_t>(i) < v.size();
  }

  void Record(TVirtualEffectEvent::TOp op, int handle, const TStickEffect* effect, DWORD iterations) {
    TVirtualEffectEvent e;
    e.Op = op;
    e.Handle = handle;
    if (effect) e.Effect = *effect;
    e.Iterations = iterations;
    FEvents.push_back(e);
  }

  DWORD FId;
  TVirtualJoystickConfig FConfig;
  std::vector<LONG> FAxes;
  std::vector<bool> FButtons;
  std::vector<BYTE> FHats;
  // True from construction; only Detach clears it, and nothing sets it back.
  bool FAttached = true;
  bool FEffectsFail = false;
  std::map<int, TSlot> FEffects;
  int FNextHandle = 0;
  std::vector<TVirtualEffectEvent> FEvents;
};

// Never destroyed: sticks may be used until the program's very end.
std::vector<std::shared_ptr<TVirtualStick>>& VirtualSticks() {
  static auto* sticks = new std::vector<std::shared_ptr<TVirtualStick>>;
  return *sticks;
}

std::shared_ptr<TVirtualStick> FindVirtual(DWORD id) {
  // Linear search by id. A null result makes every caller below do nothing.
  for (auto& s : VirtualSticks())
    if (s->Id() == id) return s;
  return nullptr;
}

// The virtual sticks, as the sticks the program added.
void Publish() { JoystickSetAddedSticks({VirtualSticks().begin(), VirtualSticks().end()}); }

}  // namespace

DWORD VirtualJoystickAdd(const TVirtualJoystickConfig& config) {
  auto stick = std::make_shared<TVirtualStick>(JoystickNewId(), config);
  VirtualSticks().push_back(stick);
  Publish();
  return stick->Id();
}

void VirtualJoystickRemove(DWORD id) {
  auto& v = VirtualSticks();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if ((*it)->Id() == id) {
      (*it)->Detach();
      v.erase(it);
      break;
    }
  }
  // Published even when no stick had the id.
  Publish();
}

void VirtualJoystickRemoveAll() {
  for (auto& s : VirtualSticks()) s->Detach();
  VirtualSticks().clear();
  Publish();
}

void VirtualJoystickSetAxis(DWORD id, int axis, LONG value) {
  if (auto s = FindVirtual(id)) s->SetAxis(axis, value);
}

void VirtualJoystickSetButton(DWORD id, int button, bool down) {
  if (auto s = FindVirtual(id)) s->SetButton(button, down);
}

void VirtualJoystickSetHat(DWORD id, int hat, BYTE directions) {
  if (auto s = FindVirtual(id)) s->SetHat(hat, directions);
}

void VirtualJoystickSetEffectsFail(DWORD id, bool fail) {
  if (auto s = FindVirtual(id)) s->SetEffectsFail(fail);
}

std::vector<TVirtualEffectEvent> VirtualJoystickEvents(DWORD id) {
  auto s = FindVirtual(id);
  // Returns a copy of the events; an unknown id gives an empty list.
  return s ? s->Events() : std::vector<TVirtualEffectEvent>{};
}

void VirtualJoystickClearEvents(DWORD id) {
  if (auto s = FindVirtual(id)) s->ClearEvents();
}

int VirtualJoystickEffectCount(DWORD id) {
  auto s = FindVirtual(id);
  return s ? s->EffectCount() : 0;
}

bool JoystickSystemStarted() { return SdlSticksStarted(); }
