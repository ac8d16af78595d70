/*
 * Implements force-feedback effects for the DirectInput device. The device side lists and creates
 * effects from a fixed table, filtered by what the stick reports it can play. The effect object
 * keeps its parameters in DirectInput form and turns them into a TStickEffect when it downloads.
 * SetParameters checks every field into locals before storing any of them. FSet collects the DIEP_
 * bits given so far, and Complete() reads it to decide whether a download may happen. FHandle is
 * -1 while the effect is not on the stick. Download, Start, Stop and GetEffectStatus need the
 * device acquired exclusively.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dinput/DInputDevice.h"

using namespace DInputInternal;

namespace {

// One row links an effect GUID to the stick's effect kind and to the DIEFT_ category. The category
// decides which type-specific struct the effect uses.
struct TEffectInfo {
  const GUID* Guid;
  TStickEffectKind Kind;
  DWORD Type;
  const char* Name;
};

// In the order devices list their effects.
const TEffectInfo kEffects[] = {
    {&GUID_ConstantForce, TStickEffectKind::Constant, DIEFT_CONSTANTFORCE, "Constant Force"},
    {&GUID_Square, TStickEffectKind::Square, DIEFT_PERIODIC, "Square"},
    {&GUID_Sine, TStickEffectKind::Sine, DIEFT_PERIODIC, "Sine"},
    {&GUID_Triangle, TStickEffectKind::Triangle, DIEFT_PERIODIC, "Triangle"},
    {&GUID_SawtoothUp, TStickEffectKind::SawtoothUp, DIEFT_PERIODIC, "Sawtooth Up"},
    {&GUID_SawtoothDown, TStickEffectKind::SawtoothDown, DIEFT_PERIODIC, "Sawtooth Down"},
    {&GUID_Spring, TStickEffectKind::Spring, DIEFT_CONDITION, "Spring"},
    {&GUID_Damper, TStickEffectKind::Damper, DIEFT_CONDITION, "Damper"},
    {&GUID_Inertia, TStickEffectKind::Inertia, DIEFT_CONDITION, "Inertia"},
    {&GUID_Friction, TStickEffectKind::Friction, DIEFT_CONDITION, "Friction"},
};

// Returns the row only when the stick has force feedback and its EffectKinds mask includes that
// kind. An unknown GUID and an unsupported kind both give null, and the first matching row
// decides.
const TEffectInfo* SupportedEffect(const TStick* stick, const GUID& guid) {
  if (!stick || !stick->HasForceFeedback()) return nullptr;
  for (const auto& e : kEffects)
    if (*e.Guid == guid) return (stick->EffectKinds() & StickEffectBit(e.Kind)) ? &e : nullptr;
  return nullptr;
}

// Clearing info first keeps tszName NUL-terminated, because at most sizeof(tszName) - 1 characters
// are copied. Condition effects advertise saturation, coefficient and deadband support; the other
// kinds advertise attack and fade envelopes.
void FillEffectInfo(DIEFFECTINFOA& info, const TEffectInfo& e) {
  info = {};
  info.dwSize = sizeof(info);
  info.guid = *e.Guid;
  info.dwEffType = e.Type | DIEFT_STARTDELAY;
  if (e.Type == DIEFT_CONDITION)
    info.dwEffType |= DIEFT_SATURATION | DIEFT_POSNEGCOEFFICIENTS | DIEFT_POSNEGSATURATION | DIEFT_DEADBAND;
  else
    info.dwEffType |= DIEFT_FFATTACK | DIEFT_FFFADE;
  info.dwStaticParams = DIEP_ALLPARAMS;
  // Everything except the axes and the start delay is reported as changeable while the effect
  // plays.
  info.dwDynamicParams = DIEP_ALLPARAMS & ~(DIEP_AXES | DIEP_STARTDELAY);
  size_t n = std::min(sizeof(info.tszName) - 1, std::strlen(e.Name));
  std::memcpy(info.tszName, e.Name, n);
}

// Accepts the current DIEFFECT size and two older 32-bit sizes. The DX5 size has no dwStartDelay,
// so callers reject DIEP_STARTDELAY when it is used.
bool ValidEffectSize(DWORD size) {
  return size == sizeof(DIEFFECT) || size == DIEFFECT_SIZE32 || size == DIEFFECT_DX5_SIZE32;
}

// Clamps v into [lo, hi] and raises truncated when it has to. The flag is only ever set, never
// cleared, so one flag gathers every clamp in a call. Example: 12000 with 0..10000 gives 10000 and
// truncated = true.
template <class T>
T ClampTrunc(T v, T lo, T hi, bool& truncated) {
  if (v < lo || v > hi) {
    truncated = true;
    return std::clamp(v, lo, hi);
  }
  return v;
}

}  // namespace

// ---- Device side ----

HRESULT TDIDevice::EnumEffects(LPDIENUMEFFECTSCALLBACKA cb, void* ref, DWORD dwEffType) {
  if (!cb) return DIERR_INVALIDPARAM;
  // DIEFT_GETTYPE keeps only the category bits, so a filter with extra flag bits still matches.
  // DIEFT_ALL lists every supported effect.
  DWORD want = DIEFT_GETTYPE(dwEffType);
  DIEFFECTINFOA info;
  for (const auto& e : kEffects) {
    // Rows are listed in table order, skipping kinds the stick does not report.
    if (!SupportedEffect(FStick.get(), *e.Guid)) continue;
    if (want != DIEFT_ALL && want != e.Type) continue;
    FillEffectInfo(info, e);
    if (cb(&info, ref) == DIENUM_STOP) break;
  }
  return DI_OK;
}

HRESULT TDIDevice::GetEffectInfo(DIEFFECTINFOA* pdei, REFGUID rguid) {
  if (!pdei || pdei->dwSize != sizeof(DIEFFECTINFOA)) return DIERR_INVALIDPARAM;
  const TEffectInfo* e = SupportedEffect(FStick.get(), rguid);
  // Unknown GUIDs and unsupported kinds both report DIERR_DEVICENOTREG.
  if (!e) return DIERR_DEVICENOTREG;
  FillEffectInfo(*pdei, *e);
  return DI_OK;
}

HRESULT TDIDevice::CreateEffect(REFGUID rguid, const DIEFFECT* lpeff, IDirectInputEffect** ppdeff,
                                IUnknown* punkOuter) {
  // The output is cleared before the other checks, so every later failure leaves *ppdeff null.
  if (!ppdeff) return DIERR_INVALIDPARAM;
  *ppdeff = nullptr;
  if (punkOuter) return DIERR_NOAGGREGATION;
  if (!FStick || !FStick->HasForceFeedback()) return DIERR_UNSUPPORTED;
  const TEffectInfo* info = SupportedEffect(FStick.get(), rguid);
  if (!info) return DIERR_DEVICENOTREG;
  // Only a fully successful setup hands the effect to the caller, through Detach.
  TIntfPtr<TDIEffect> effect(new TDIEffect(this, rguid, info->Kind, info->Type));
  if (lpeff) {
    // The effect's own dwFlags decide whether axes and trigger are named by id or by offset.
    // DIEP_NODOWNLOAD is not passed, so a complete effect on an exclusively acquired device is
    // downloaded at once.
    const HRESULT hr = effect->SetParameters(lpeff, DIEP_ALLPARAMS);
    if (FAILED(hr)) return hr;
  }
  *ppdeff = effect.Detach();
  return DI_OK;
}

// ---- The effect ----

TDIEffect::TDIEffect(TDIDevice* device, const GUID& guid, TStickEffectKind kind, DWORD type)
    : FDevice(device), FGuid(guid), FKind(kind), FType(type) {
  // The effect holds a reference on its device and joins the device's effect list, so device-wide
  // calls such as StopOtherEffects reach it. The destructor undoes both in reverse order.
  ++LiveCount();
  FDevice->AddRef();
  FDevice->AddEffect(this);
}

TDIEffect::~TDIEffect() {
  // Takes the effect off the stick first, so no stick handle outlives the object.
  UnloadFromStick();
  FDevice->RemoveEffect(this);
  FDevice->Release();
  --LiveCount();
}

HRESULT TDIEffect::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirectInputEffect) {
    *ppvObject = static_cast<IDirectInputEffect*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

HRESULT TDIEffect::GetEffectGuid(GUID* pguid) {
  if (!pguid) return DIERR_INVALIDPARAM;
  *pguid = FGuid;
  return DI_OK;
}

// The effect can be downloaded once axes and type-specific parameters were given. A direction is
// also needed unless the effect drives exactly one axis. Example: a two-axis sine without
// DIEP_DIRECTION is incomplete.
bool TDIEffect::Complete() const {
  return (FSet & DIEP_AXES) && (FSet & DIEP_TYPESPECIFICPARAMS) && (FStickAxes.size() == 1 || (FSet & DIEP_DIRECTION));
}

TStickEffect TDIEffect::ToStick() const {
  TStickEffect s;
  s.Kind = FKind;
  s.Duration = FDuration;
  s.SamplePeriod = FSamplePeriod;
  s.Gain = FGain;
  // A negative FStickTrigger means no trigger and is sent as STICK_INFINITE.
  s.TriggerButton = FStickTrigger < 0 ? STICK_INFINITE : static_cast<DWORD>(FStickTrigger);
  s.TriggerRepeatInterval = FTriggerRepeatInterval;
  s.StartDelay = FStartDelay;
  for (int a : FStickAxes) s.Axes.push_back(static_cast<DWORD>(a));
  // Directions reach the stick as cartesian vectors.
  if (FDirectionFlags == DIEFF_CARTESIAN || FStickAxes.size() < 2) {
    s.Directions = FDirections;
  } else {
    constexpr double kPi = 3.14159265358979323846;
    // Only the first angle is used, in hundredths of a degree. Example: 9000 gives a = pi/2; polar
    // then yields (10000, 0) and spherical yields (0, 10000). Axes beyond the second get 0.
    double a = (FDirections.empty() ? 0 : FDirections[0]) / 100.0 * kPi / 180.0;
    double x, y;
    if (FDirectionFlags == DIEFF_POLAR) {  // clockwise from north (negative Y)
      x = std::sin(a);
      y = -std::cos(a);
    } else {  // spherical: from positive X toward positive Y
      x = std::cos(a);
      y = std::sin(a);
    }
    s.Directions = {static_cast<LONG>(std::lround(x * 10000)), static_cast<LONG>(std::lround(y * 10000))};
    for (size_t i = 2; i < FStickAxes.size(); ++i) s.Directions.push_back(0);
  }
  s.HasEnvelope = FHasEnvelope;
  if (FHasEnvelope) {
    s.AttackLevel = FEnvelope.dwAttackLevel;
    s.AttackTime = FEnvelope.dwAttackTime;
    s.FadeLevel = FEnvelope.dwFadeLevel;
    s.FadeTime = FEnvelope.dwFadeTime;
  }
  if (FType == DIEFT_CONSTANTFORCE) {
    s.Magnitude = FConstant.lMagnitude;
  } else if (FType == DIEFT_PERIODIC) {
    s.Magnitude = static_cast<LONG>(FPeriodic.dwMagnitude);
    s.Offset = FPeriodic.lOffset;
    s.Phase = FPeriodic.dwPhase;
    s.Period = FPeriodic.dwPeriod;
  } else {
    // Each condition is copied in order: either one block shared by all axes or one block per
    // axis.
    for (const auto& c : FConditions)
      s.Conditions.push_back({c.lOffset, c.lPositiveCoefficient, c.lNegativeCoefficient, c.dwPositiveSaturation,
                              c.dwNegativeSaturation, c.lDeadBand});
  }
  return s;
}

HRESULT TDIEffect::SetParameters(const DIEFFECT* peff, DWORD dwFlags) {
  if (!peff || !ValidEffectSize(peff->dwSize)) return DIERR_INVALIDPARAM;
  // Bits outside DIEP_ALLPARAMS, such as DIEP_NODOWNLOAD and DIEP_START, are control flags. They
  // are read from dwFlags after the parameters are stored.
  DWORD params = dwFlags & DIEP_ALLPARAMS;
  if ((params & DIEP_STARTDELAY) && peff->dwSize == DIEFFECT_DX5_SIZE32) return DIERR_INVALIDPARAM;
  bool truncated = false;
  bool byOffset = peff->dwFlags & DIEFF_OBJECTOFFSETS;
  if ((params & (DIEP_AXES | DIEP_TRIGGERBUTTON)) && !(peff->dwFlags & (DIEFF_OBJECTIDS | DIEFF_OBJECTOFFSETS)))
    return DIERR_INVALIDPARAM;

  // Check everything first, so that a rejected call changes nothing.
  std::vector<DWORD> axes = FAxes;
  // The working copies start from the current state, so a check such as the direction count is
  // made against the axes that will be in force.
  std::vector<int> stickAxes = FStickAxes;
  if (params & DIEP_AXES) {
    // Each axis must resolve to an object flagged as a force-feedback actuator. The stick axis
    // index, not the given id or offset, is what reaches the stick.
    if (peff->cAxes == 0 || !peff->rgdwAxes) return DIERR_INVALIDPARAM;
    axes.assign(peff->rgdwAxes, peff->rgdwAxes + peff->cAxes);
    stickAxes.clear();
    for (DWORD a : axes) {
      const TDIObject* o = FDevice->ResolveObject(a, byOffset);
      if (!o || !(o->TypeId & DIDFT_FFACTUATOR)) return DIERR_INVALIDPARAM;
      stickAxes.push_back(o->Index);
    }
  }
  int trigger = FStickTrigger;
  if (params & DIEP_TRIGGERBUTTON) {
    // DIEB_NOTRIGGER clears the trigger. Any other value must resolve to an object that can
    // trigger effects.
    trigger = -1;
    if (peff->dwTriggerButton != DIEB_NOTRIGGER) {
      const TDIObject* o = FDevice->ResolveObject(peff->dwTriggerButton, byOffset);
      if (!o || !(o->TypeId & DIDFT_FFEFFECTTRIGGER)) return DIERR_INVALIDPARAM;
      trigger = o->Index;
    }
  }
  std::vector<LONG> directions = FDirections;
  DWORD directionFlags = FDirectionFlags;
  if (params & DIEP_DIRECTION) {
    DWORD coord = peff->dwFlags & (DIEFF_CARTESIAN | DIEFF_POLAR | DIEFF_SPHERICAL);
    // Exactly one coordinate system must be set. The count of directions must match the axes,
    // whether new or earlier, and polar needs exactly two values.
    if ((coord != DIEFF_CARTESIAN && coord != DIEFF_POLAR && coord != DIEFF_SPHERICAL) || !peff->rglDirection ||
        peff->cAxes == 0 || (!axes.empty() && peff->cAxes != axes.size()) || (coord == DIEFF_POLAR && peff->cAxes != 2))
      return DIERR_INVALIDPARAM;
    directions.assign(peff->rglDirection, peff->rglDirection + peff->cAxes);
    directionFlags = coord;
  }
  bool hasEnvelope = FHasEnvelope;
  DIENVELOPE envelope = FEnvelope;
  if (params & DIEP_ENVELOPE) {
    // DIEP_ENVELOPE with a null lpEnvelope removes the envelope.
    hasEnvelope = peff->lpEnvelope != nullptr;
    if (hasEnvelope) {
      if (peff->lpEnvelope->dwSize != sizeof(DIENVELOPE)) return DIERR_INVALIDPARAM;
      envelope = *peff->lpEnvelope;
      // Only the levels are clamped to 0..10000; the attack and fade times are stored as given.
      envelope.dwAttackLevel = ClampTrunc<DWORD>(envelope.dwAttackLevel, 0, 10000, truncated);
      envelope.dwFadeLevel = ClampTrunc<DWORD>(envelope.dwFadeLevel, 0, 10000, truncated);
    }
  }
  DICONSTANTFORCE constant = FConstant;
  DIPERIODIC periodic = FPeriodic;
  std::vector<DICONDITION> conditions = FConditions;
  if (params & DIEP_TYPESPECIFICPARAMS) {
    if (!peff->lpvTypeSpecificParams) return DIERR_INVALIDPARAM;
    DWORD cb = peff->cbTypeSpecificParams;
    if (FType == DIEFT_CONSTANTFORCE) {
      if (cb != sizeof(DICONSTANTFORCE)) return DIERR_INVALIDPARAM;
      std::memcpy(&constant, peff->lpvTypeSpecificParams, sizeof(constant));
      constant.lMagnitude = ClampTrunc<LONG>(constant.lMagnitude, -10000, 10000, truncated);
    } else if (FType == DIEFT_PERIODIC) {
      if (cb != sizeof(DIPERIODIC)) return DIERR_INVALIDPARAM;
      std::memcpy(&periodic, peff->lpvTypeSpecificParams, sizeof(periodic));
      periodic.dwMagnitude = ClampTrunc<DWORD>(periodic.dwMagnitude, 0, 10000, truncated);
      periodic.lOffset = ClampTrunc<LONG>(periodic.lOffset, -10000, 10000, truncated);
      // The phase wraps without marking truncated. Example: 37000 becomes 1000.
      periodic.dwPhase %= 36000;
    } else {
      // The block holds either one condition or one per axis. Example: with two axes, cb must be
      // one or two DICONDITION sizes. With no axes yet, only one is allowed.
      size_t n = cb / sizeof(DICONDITION);
      if (cb % sizeof(DICONDITION) != 0 || n == 0 || (n != 1 && n != std::max<size_t>(axes.size(), 1)))
        return DIERR_INVALIDPARAM;
      conditions.resize(n);
      std::memcpy(conditions.data(), peff->lpvTypeSpecificParams, cb);
      for (auto& c : conditions) {
        c.lOffset = ClampTrunc<LONG>(c.lOffset, -10000, 10000, truncated);
        c.lPositiveCoefficient = ClampTrunc<LONG>(c.lPositiveCoefficient, -10000, 10000, truncated);
        c.lNegativeCoefficient = ClampTrunc<LONG>(c.lNegativeCoefficient, -10000, 10000, truncated);
        c.dwPositiveSaturation = ClampTrunc<DWORD>(c.dwPositiveSaturation, 0, 10000, truncated);
        c.dwNegativeSaturation = ClampTrunc<DWORD>(c.dwNegativeSaturation, 0, 10000, truncated);
        c.lDeadBand = ClampTrunc<LONG>(c.lDeadBand, 0, 10000, truncated);
      }
    }
  }

  // Apply.
  if (params & DIEP_AXES) {
    FAxes = axes;
    FStickAxes = stickAxes;
  }
  // Keeps the DIEFF_OBJECTIDS / DIEFF_OBJECTOFFSETS naming mode that came with the axes or
  // trigger.
  if (params & (DIEP_AXES | DIEP_TRIGGERBUTTON)) FFlags = (FFlags & ~3u) | (peff->dwFlags & 3u);
  if (params & DIEP_TRIGGERBUTTON) {
    FTriggerButton = peff->dwTriggerButton;
    FStickTrigger = trigger;
  }
  if (params & DIEP_DIRECTION) {
    FDirections = directions;
    FDirectionFlags = directionFlags;
  }
  if (params & DIEP_ENVELOPE) {
    FHasEnvelope = hasEnvelope;
    FEnvelope = envelope;
  }
  if (params & DIEP_TYPESPECIFICPARAMS) {
    FConstant = constant;
    FPeriodic = periodic;
    FConditions = conditions;
  }
  if (params & DIEP_DURATION) FDuration = peff->dwDuration;
  if (params & DIEP_SAMPLEPERIOD) FSamplePeriod = peff->dwSamplePeriod;
  if (params & DIEP_GAIN) FGain = ClampTrunc<DWORD>(peff->dwGain, 0, 10000, truncated);
  if (params & DIEP_TRIGGERREPEATINTERVAL) FTriggerRepeatInterval = peff->dwTriggerRepeatInterval;
  if (params & DIEP_STARTDELAY) FStartDelay = peff->dwStartDelay;
  // FSet grows across calls, so Complete() counts parameters that earlier calls supplied.
  FSet |= params;

  HRESULT ok = truncated ? DI_TRUNCATED : DI_OK;
  if (dwFlags & DIEP_NODOWNLOAD) return ok;
  // The parameters are already stored at this point. DI_DOWNLOADSKIPPED tells the caller they did
  // not reach the stick, and it replaces DI_TRUNCATED.
  if (FDevice->CheckAcquired() != DI_OK || !FDevice->Exclusive() || !Complete()) return DI_DOWNLOADSKIPPED;
  HRESULT hr = DownloadNow();
  if (FAILED(hr)) return hr;
  if (dwFlags & DIEP_START) {
    // DIEP_START restarts the effect with a single iteration after the update.
    if (!FDevice->Stick()->RunEffect(FHandle, 1)) return DIERR_GENERIC;
    return truncated ? DI_TRUNCATEDANDRESTARTED : DI_EFFECTRESTARTED;
  }
  return ok;
}

HRESULT TDIEffect::GetParameters(DIEFFECT* peff, DWORD dwFlags) {
  if (!peff || !ValidEffectSize(peff->dwSize)) return DIERR_INVALIDPARAM;
  if ((dwFlags & DIEP_STARTDELAY) && peff->dwSize == DIEFFECT_DX5_SIZE32) return DIERR_INVALIDPARAM;
  if (dwFlags & DIEP_DURATION) peff->dwDuration = FDuration;
  if (dwFlags & DIEP_SAMPLEPERIOD) peff->dwSamplePeriod = FSamplePeriod;
  if (dwFlags & DIEP_GAIN) peff->dwGain = FGain;
  if (dwFlags & DIEP_TRIGGERBUTTON) peff->dwTriggerButton = FTriggerButton;
  if (dwFlags & DIEP_TRIGGERREPEATINTERVAL) peff->dwTriggerRepeatInterval = FTriggerRepeatInterval;
  if (dwFlags & DIEP_STARTDELAY) peff->dwStartDelay = FStartDelay;
  bool more = false;
  if (dwFlags & (DIEP_AXES | DIEP_DIRECTION)) {
    // Axes and directions share cAxes. When the caller's count is too small, neither array is
    // written, DIERR_MOREDATA is returned and cAxes reports the count needed.
    DWORD n = static_cast<DWORD>(std::max(FAxes.size(), FDirections.size()));
    if (peff->cAxes < n) {
      more = true;
    } else {
      if ((dwFlags & DIEP_AXES) && peff->rgdwAxes) std::copy(FAxes.begin(), FAxes.end(), peff->rgdwAxes);
      if ((dwFlags & DIEP_DIRECTION) && peff->rglDirection) {
        std::copy(FDirections.begin(), FDirections.end(), peff->rglDirection);
        // Clears the caller's coordinate-system bits and sets the stored one.
        peff->dwFlags = (peff->dwFlags & ~0x70u) | FDirectionFlags;
      }
    }
    peff->cAxes = n;
  }
  if ((dwFlags & DIEP_ENVELOPE) && peff->lpEnvelope) {
    // Without a stored envelope, the caller's pointer is set to null instead of being written
    // through.
    if (FHasEnvelope)
      *peff->lpEnvelope = FEnvelope;
    else
      peff->lpEnvelope = nullptr;
  }
  if (dwFlags & DIEP_TYPESPECIFICPARAMS) {
    // For conditions, need is zero if none were set, and then nothing is copied. A short or
    // missing buffer gives DIERR_MOREDATA, and cbTypeSpecificParams is set to need.
    DWORD need = FType == DIEFT_CONSTANTFORCE ? sizeof(DICONSTANTFORCE)
                 : FType == DIEFT_PERIODIC    ? sizeof(DIPERIODIC)
                                              : static_cast<DWORD>(FConditions.size() * sizeof(DICONDITION));
    if (peff->cbTypeSpecificParams < need || !peff->lpvTypeSpecificParams) {
      more = true;
    } else if (FType == DIEFT_CONSTANTFORCE) {
      std::memcpy(peff->lpvTypeSpecificParams, &FConstant, need);
    } else if (FType == DIEFT_PERIODIC) {
      std::memcpy(peff->lpvTypeSpecificParams, &FPeriodic, need);
    } else if (need) {
      std::memcpy(peff->lpvTypeSpecificParams, FConditions.data(), need);
    }
    peff->cbTypeSpecificParams = need;
  }
  return more ? DIERR_MOREDATA : DI_OK;
}

// Errors from CheckAcquired, whether input lost or not acquired, take priority over the exclusive
// check.
HRESULT TDIEffect::CheckExclusive() {
  HRESULT hr = FDevice->CheckAcquired();
  if (FAILED(hr)) return hr;
  return FDevice->Exclusive() ? DI_OK : DIERR_NOTEXCLUSIVEACQUIRED;
}

HRESULT TDIEffect::DownloadNow() {
  TStick& stick = *FDevice->Stick();
  TStickEffect params = ToStick();
  // An existing handle is updated in place. A failed create leaves FHandle negative and is
  // reported as device full.
  if (FHandle >= 0) return stick.UpdateEffect(FHandle, params) ? DI_OK : DIERR_GENERIC;
  FHandle = stick.CreateEffect(params);
  return FHandle >= 0 ? DI_OK : DIERR_DEVICEFULL;
}

HRESULT TDIEffect::Download() {
  HRESULT hr = CheckExclusive();
  if (FAILED(hr)) return hr;
  if (!Complete()) return DIERR_INCOMPLETEEFFECT;
  // An effect already on the stick is not uploaded again; SetParameters is the path that updates
  // it.
  if (FHandle >= 0) return DI_NOEFFECT;
  return DownloadNow();
}

// Unload skips the acquisition check and always reports success.
HRESULT TDIEffect::Unload() {
  UnloadFromStick();
  return DI_OK;
}

// Stops the effect before destroying it. Resetting FHandle makes a later Start or Download create
// it anew.
void TDIEffect::UnloadFromStick() {
  if (FHandle < 0) return;
  FDevice->Stick()->StopEffect(FHandle);
  FDevice->Stick()->DestroyEffect(FHandle);
  FHandle = -1;
}

void TDIEffect::StopOnStick() {
  if (FHandle >= 0) FDevice->Stick()->StopEffect(FHandle);
}

HRESULT TDIEffect::Start(DWORD dwIterations, DWORD dwFlags) {
  // Any flag other than DIES_SOLO and DIES_NODOWNLOAD is rejected.
  if (dwFlags & ~(DIES_SOLO | DIES_NODOWNLOAD)) return DIERR_INVALIDPARAM;
  HRESULT hr = CheckExclusive();
  if (FAILED(hr)) return hr;
  if (!Complete()) return DIERR_INCOMPLETEEFFECT;
  if (FHandle < 0) {
    // With DIES_NODOWNLOAD, an effect that is not on the stick cannot be started.
    if (dwFlags & DIES_NODOWNLOAD) return DIERR_NOTDOWNLOADED;
    hr = DownloadNow();
    if (FAILED(hr)) return hr;
  }
  // Other effects on the device are stopped only after this effect is on the stick, just before it
  // runs.
  if (dwFlags & DIES_SOLO) FDevice->StopOtherEffects(this);
  return FDevice->Stick()->RunEffect(FHandle, dwIterations) ? DI_OK : DIERR_GENERIC;
}

HRESULT TDIEffect::Stop() {
  HRESULT hr = CheckExclusive();
  if (FAILED(hr)) return hr;
  StopOnStick();
  return DI_OK;
}

HRESULT TDIEffect::GetEffectStatus(DWORD* pdwFlags) {
  if (!pdwFlags) return DIERR_INVALIDPARAM;
  *pdwFlags = 0;
  HRESULT hr = CheckExclusive();
  if (FAILED(hr)) return hr;
  if (FHandle >= 0 && FDevice->Stick()->EffectPlaying(FHandle)) *pdwFlags = DIEGES_PLAYING;
  return DI_OK;
}
