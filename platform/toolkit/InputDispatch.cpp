/*
 * Turns Qt mouse, wheel and key events into window-system messages sent through Perform, and keeps
 * the input state they share: the control holding mouse capture, the last cursor position, a
 * nesting count of deliveries and the modifiers of the event being handled. Each Deliver function
 * runs inside SafeInvoke. It updates the key or mouse state first, then picks a target: the
 * capturing control or the control under the pointer for the mouse, the form's active control for
 * the wheel and keys. Forms whose input is blocked are skipped. TControlRef checks after
 * activation or focus changes stop delivery once a handler has freed the control. A counter that
 * can hide the cursor completes the file.
 */
#include "platform/toolkit/InputDispatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/HandleRegistry.h"
#include "platform/toolkit/KeyTable.h"
#include "platform/toolkit/TextConvert.h"
#include "platform/win/KeyState.h"

// ---------------------------------------------------------------------------
// Input dispatch

namespace {

// Capture is the control a press went to; later moves and the release go to it. HaveLast stays
// false until the first mouse event or SetLastCursorPos, so the first event reports no relative
// motion. Dispatching counts nested deliveries.
struct TInputTracking {
  TControlRef<TControl> Capture;
  bool HaveLast = false;
  QPoint Last;
  int Dispatching = 0;
  Qt::KeyboardModifiers Modifiers;
};
TInputTracking gInput;

class TDispatchScope {
 public:
  // Restores the outer event's modifiers when the scope ends, also when an exception leaves it, so
  // nested deliveries don't leak their modifiers.
  explicit TDispatchScope(Qt::KeyboardModifiers m) : FSaved(gInput.Modifiers) {
    ++gInput.Dispatching;
    gInput.Modifiers = m;
  }
  ~TDispatchScope() {
    --gInput.Dispatching;
    gInput.Modifiers = FSaved;
  }

 private:
  Qt::KeyboardModifiers FSaved;
};

// Example: left button held with Shift gives MK_LBUTTON|MK_SHIFT. Alt has no flag here.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM mk = 0;
  if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
  if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

// The control that takes a mouse event that arrived at Receiver's widget: the
// nearest enabled window, then its topmost child without a window there.
TControl* MouseTarget(TWinControl* receiver, QPoint global) {
  TWinControl* w = receiver;
  while (w && !w->Enabled()) w = w->Parent();
  if (!w) return nullptr;
  POINT p = w->ScreenToClient(POINT{global.x(), global.y()});
  TControl* g = w->ControlAtPos(p, false, false);
  return g ? g : static_cast<TControl*>(w);
}

}  // namespace

Qt::CursorShape QtCursorShape(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

namespace {

void ShowCursorOf(TControl* target) {
  TControl* c = target;
  while (c && c->Cursor() == crDefault && !dynamic_cast<TWinControl*>(c)) c = c->Parent();
  TWinControl* w = dynamic_cast<TWinControl*>(target);
  if (!w) w = target->Parent();
  if (w && w->Widget()) w->Widget()->setCursor(QtCursorShape(c ? c->Cursor() : crDefault));
}

}  // namespace

bool DispatchingInput() { return gInput.Dispatching > 0; }
Qt::KeyboardModifiers DispatchModifiers() { return gInput.Modifiers; }
TControl* MouseCaptureControl() { return gInput.Capture; }

void ReleaseMouseCapture(const TControl* Control) {
  // Null drops any capture; otherwise only the control that holds it releases it.
  if (!Control || gInput.Capture == Control) gInput.Capture = nullptr;
}

void PopupTookMouse() {
  gInput.Capture = nullptr;
  // The buttons' releases go to the pop-up; here they count as up.
  for (UINT vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) KeyStateSetMouseButton(vk, false);
}

POINT LastCursorPos() { return POINT{gInput.Last.x(), gInput.Last.y()}; }

void SetLastCursorPos(POINT Point) {
  gInput.HaveLast = true;
  gInput.Last = QPoint(Point.x, Point.y);
}

bool DeliverMouseEvent(TWinControl* Receiver, QMouseEvent* Event) {
  if (!Receiver || !Application) return true;
  SafeInvoke(Receiver, [&] {
    const QPoint global = Event->globalPosition().toPoint();
    // Example: last point (100,50), now (103,48), gives MouseStateMove(3,-2).
    if (gInput.HaveLast && global != gInput.Last)
      MouseStateMove(global.x() - gInput.Last.x(), global.y() - gInput.Last.y());
    gInput.HaveLast = true;
    gInput.Last = global;
    TDispatchScope scope(Event->modifiers());
    const QEvent::Type type = Event->type();
    const Qt::MouseButton button = Event->button();
    // Any button besides left and right maps to VK_MBUTTON here. Presses and releases of buttons
    // other than the three return below without a message, while moves still pass.
    UINT vk = button == Qt::LeftButton ? VK_LBUTTON : button == Qt::RightButton ? VK_RBUTTON : VK_MBUTTON;
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    if ((press || release) && (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton))
      KeyStateSetMouseButton(vk, press);
    else if (press || release)
      return;
    const TControlRef receiverRef(Receiver);
    TCustomForm* form = GetParentForm(Receiver);
    // A press activates the form as a click when it isn't the active form or our program isn't in
    // front. Activation handlers may free the receiver, hence the Alive check.
    if (press && form && !Application->InputBlocked(form) &&
        (Application->ActiveForm() != form || !Application->Foreground()))
      Application->ActivateForm(form, WA_CLICKACTIVE);
    if (!receiverRef.Alive()) return;
    TControl* target = gInput.Capture;
    // A press with no other button held starts afresh: a capture left from
    // an earlier press whose release went elsewhere (a pop-up took it) does
    // not take this one.
    if (target && press && (Event->buttons() & ~Qt::MouseButtons(button)) == 0) target = gInput.Capture = nullptr;
    // A captured target gets the event even when its form's input is blocked; only a fresh pick
    // checks the block.
    if (!target) {
      if (form && Application->InputBlocked(form)) return;
      target = MouseTarget(Receiver, global);
      if (!target) return;
    }
    const WPARAM mk = MouseKeys(Event->buttons(), Event->modifiers());
    UINT msg = WM_MOUSEMOVE;
    if (type == QEvent::MouseButtonPress)
      msg = button == Qt::LeftButton ? WM_LBUTTONDOWN : button == Qt::RightButton ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    else if (type == QEvent::MouseButtonDblClick)
      msg = button == Qt::LeftButton    ? WM_LBUTTONDBLCLK
            : button == Qt::RightButton ? WM_RBUTTONDBLCLK
                                        : WM_MBUTTONDBLCLK;
    else if (release)
      msg = button == Qt::LeftButton ? WM_LBUTTONUP : button == Qt::RightButton ? WM_RBUTTONUP : WM_MBUTTONUP;
    if (press) {
      // Capture is taken before focus moves. Focus handlers may free the target, so delivery stops
      // if they do.
      gInput.Capture = target;
      const TControlRef targetRef(target);
      auto* w = dynamic_cast<TWinControl*>(target);
      if (w && w->FocusOnClick() && w->CanFocus()) w->SetFocus();
      if (!targetRef.Alive()) return;
    }
    // Only the last button up ends capture: releasing left while right is held keeps it.
    if (release && (Event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
      gInput.Capture = nullptr;
    // The cursor shape follows the pointer only while nothing holds capture.
    if (msg == WM_MOUSEMOVE && !gInput.Capture) ShowCursorOf(target);
    POINT cp = target->ScreenToClient(POINT{global.x(), global.y()});
    // lParam packs target-relative client coordinates, x low and y high.
    target->Perform(msg, mk, MAKELPARAM(cp.x, cp.y));
  });
  return true;
}

bool DeliverWheelEvent(TWinControl* Receiver, QWheelEvent* Event) {
  if (!Receiver || !Application) return true;
  SafeInvoke(Receiver, [&] {
    // Only the vertical wheel is used. The message goes to the focused control, not the one under
    // the pointer, and lParam carries screen coordinates.
    const int delta = Event->angleDelta().y();
    MouseStateWheel(delta);
    TDispatchScope scope(Event->modifiers());
    TCustomForm* form = GetParentForm(Receiver);
    if (!form || Application->InputBlocked(form)) return;
    TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
    const QPoint global = Event->globalPosition().toPoint();
    target->Perform(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys(Event->buttons(), Event->modifiers())), delta),
                    MAKELPARAM(global.x(), global.y()));
  });
  return true;
}

UINT TrackKeyEvent(QKeyEvent* Event) {
  const bool keypad = Event->modifiers() & Qt::KeypadModifier;
  const bool down = Event->type() == QEvent::KeyPress;
  // A key comes up as the key it went down as (see KeyStateNativeKey).
  const UINT vk =
      KeyStateNativeKey(Event->nativeScanCode(), VirtualKeyFromQt(Event->key(), keypad, Event->nativeScanCode()), down);
  if (vk) KeyStateSetKey(vk, 0, down);
  return vk;
}

bool DeliverKeyEvent(TWinControl* Receiver, QKeyEvent* Event) {
  if (!Receiver || !Application) return true;
  SafeInvoke(Receiver, [&] {
    const bool down = Event->type() == QEvent::KeyPress;
    const UINT vk = TrackKeyEvent(Event);
    // While one of our windows is in front, keys go to the active form; otherwise they go to the
    // receiver's form.
    TCustomForm* form =
        Application->Foreground() && Application->ActiveForm() ? Application->ActiveForm() : GetParentForm(Receiver);
    if (!form || Application->InputBlocked(form)) return;
    TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
    const TControlRef targetRef(target);
    TDispatchScope scope(Event->modifiers());
    const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    // lParam follows the window-system key layout: repeat count 1, scan code in bits 16-23, bit 24
    // for extended keys, bit 30 for auto-repeat presses and every release, bit 31 for releases.
    LPARAM lp = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
    if (scan & 0x100) lp |= LPARAM{1} << 24;
    if (down && Event->isAutoRepeat()) lp |= LPARAM{1} << 30;
    if (!down) lp |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    // Modifier keys are reported as the generic virtual key, like the window system does.
    UINT msgKey = vk;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) msgKey = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) msgKey = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) msgKey = VK_MENU;
    // With Alt held (or for F10) the window system reports system keys.
    const bool alt = Event->modifiers() & Qt::AltModifier;
    const bool sys = alt || msgKey == VK_MENU || msgKey == VK_F1 + 9;
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // A key with no virtual key sends no key message, but its text can still produce WM_CHAR.
    if (msgKey) target->Perform(msg, msgKey, lp);
    if (!down || alt) return;
    // Each byte of the converted text becomes one WM_CHAR with the key's lParam. NUL and DEL are
    // skipped, and once the target is freed the rest is dropped.
    for (char c : FromQString(Event->text())) {
      if (c == 0 || c == 0x7F || !targetRef.Alive()) continue;
      target->Perform(WM_CHAR, static_cast<unsigned char>(c), lp);
    }
  });
  return true;
}

// ---------------------------------------------------------------------------
// Cursor and platform

bool IsOffscreenPlatform() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

namespace {
int gCursorCounter = 0;
bool gCursorOverridden = false;
}  // namespace

void UpdateCursorVisibility() {
  if (!qApp) return;
  // The override cursor is pushed and popped at most once each, guarded by the flag, so Qt's
  // override stack stays balanced. Without qApp nothing changes, and the next call catches up.
  if (gCursorCounter < 0 && !gCursorOverridden) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    gCursorOverridden = true;
  } else if (gCursorCounter >= 0 && gCursorOverridden) {
    QGuiApplication::restoreOverrideCursor();
    gCursorOverridden = false;
  }
}

int AdjustCursorCounter(bool Show) {
  // Starts at 0, shown. Two hides and one show leave -1, so the cursor stays hidden until one more
  // show.
  gCursorCounter += Show ? 1 : -1;
  UpdateCursorVisibility();
  return gCursorCounter;
}
