/*
 * Drives the standard controls in tests by turning requests into mouse clicks, key events, combo
 * activations, menu triggers and queued dialog answers, carried out through the owning
 * TTestDriver. Row and tab clicks aim at the centre of the rectangle the control reports. Typed
 * text is sent to the focused control of the active form, one press and release per code point.
 * The constructor routes file dialogs through a module-wide pointer to this object, and
 * FileDialogOpened takes queued answers in order and records every dialog it sees.
 */
#include "platform/toolkit/testing/TestDriverControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

#include "platform/toolkit/QtBridge.h"
#include "platform/toolkit/WidgetControl.h"

namespace {

// The one driver that FileDialogHook forwards to; null when none exists.
TControlsDriver* gControlsDriver = nullptr;

// Returns false when no driver exists, and otherwise whatever FileDialogOpened returns.
bool FileDialogHook(TFileDialogEvent& Event) {
  if (!gControlsDriver) return false;
  return gControlsDriver->FileDialogOpened(Event);
}

// The code points of a UTF-8 text (malformed bytes are skipped).
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  const QString q = QString::fromStdString(s);
  for (char32_t c : q.toUcs4()) out.push_back(c);
  return out;
}

}  // namespace

// Registering here means a newer driver takes over from an older one.
TControlsDriver::TControlsDriver(TTestDriver& Driver) : FDriver(Driver) {
  gControlsDriver = this;
  SetFileDialogHook(&FileDialogHook);
}

TControlsDriver::~TControlsDriver() {
  // Clears the hook only when this object is still the registered one, so destroying an older
  // driver does not unhook a newer one.
  if (gControlsDriver == this) {
    gControlsDriver = nullptr;
    SetFileDialogHook(nullptr);
  }
}

void TControlsDriver::ClickListRow(TCustomListBox* List, int Row, TShiftState Shift) {
  // A row rectangle with no width means the row is not shown, so nothing is clicked. For a
  // rectangle (0,20)-(100,38) the click lands at (50,29).
  if (!TControlRef(List).Alive()) return;
  RECT r = List->ItemRect(Row);
  if (r.right <= r.left) return;
  FDriver.Click(List, (r.left + r.right) / 2, (r.top + r.bottom) / 2, mbLeft, Shift);
}

void TControlsDriver::DoubleClickListRow(TCustomListBox* List, int Row) {
  if (!TControlRef(List).Alive()) return;
  RECT r = List->ItemRect(Row);
  if (r.right <= r.left) return;
  FDriver.DoubleClick(List, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Checks the foreground state, active form and focus again for every character, because a key
// press may close the form or move the focus.
void TControlsDriver::TypeText(const std::string& Utf8) {
  for (char32_t c : CodePoints(Utf8)) {
    if (!Application || !Application->Foreground()) return;
    TCustomForm* form = Application->ActiveForm();
    if (!TControlRef(form).Alive()) return;
    // With no active control the form itself takes the keys.
    TWinControl* focus = form->ActiveControl() ? form->ActiveControl() : form;
    const TControlRef focusRef(focus);
    focus->HandleNeeded();
    QWidget* target = focus->Widget();
    if (!target) return;
    // Characters without a case here keep key 0 and arrive as event text only. Upper-case letters
    // use the same key as lower case plus Shift.
    int key = 0;
    Qt::KeyboardModifiers mods;
    if (c >= 'a' && c <= 'z') {
      key = Qt::Key_A + static_cast<int>(c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
      key = Qt::Key_A + static_cast<int>(c - 'A');
      mods |= Qt::ShiftModifier;
    } else if (c >= '0' && c <= '9') {
      key = Qt::Key_0 + static_cast<int>(c - '0');
    } else if (c == ' ') {
      key = Qt::Key_Space;
    } else if (c == '-') {
      key = Qt::Key_Minus;
    }
    const QString text = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have destroyed the control or its widget, and then the release is skipped.
    if (!focusRef.Alive() || !focus->Widget()) continue;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(focus->Widget(), &release);
  }
}

void TControlsDriver::PickComboItem(TComboBox* Combo, int Index) {
  if (!TControlRef(Combo).Alive()) return;
  Combo->HandleNeeded();
  auto* c = qobject_cast<QComboBox*>(Combo->Widget());
  // Out-of-range indexes, including any index in an empty combo, do nothing.
  if (!c || Index < 0 || Index >= c->count()) return;
  // What the drop-down does when the person clicks an item.
  c->setCurrentIndex(Index);
  // setCurrentIndex does not emit activated, because Qt emits that signal only for user choices,
  // so it is emitted here to reach the same handlers.
  emit c->activated(Index);
}

void TControlsDriver::ClickTab(TPageControl* Pages, int TabIndex) {
  if (!TControlRef(Pages).Alive()) return;
  RECT r = Pages->TabRect(TabIndex);
  if (r.right <= r.left) return;
  FDriver.Click(Pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Walks up to the top item, then looks for a form whose main menu holds that top item. It looks
// first along the item's owners, then among the application's components. An item found on neither
// path, such as one in a popup menu, gives false.
bool TControlsDriver::ChooseMenuItem(TMenuItem* Item) {
  if (!Item) return false;
  TMenuItem* root = Item;
  while (root->Parent()) root = root->Parent();
  for (TComponent* c = Item->Owner(); c; c = c->Owner()) {
    auto* form = dynamic_cast<TCustomForm*>(c);
    if (form && form->Menu() && form->Menu()->Items() == root) return form->Menu()->TriggerItem(Item);
  }
  if (Application)
    for (int i = 0; i < Application->ComponentCount(); ++i) {
      auto* form = dynamic_cast<TCustomForm*>(Application->Components(i));
      if (form && form->Menu() && form->Menu()->Items() == root) return form->Menu()->TriggerItem(Item);
    }
  return false;
}

std::string TControlsDriver::HintOf(TControl* Control) const {
  if (!TControlRef(Control).Alive()) return std::string();
  QWidget* w = nullptr;
  // Graphic controls create their Qt view only on demand, so it is created before the tooltip is
  // read.
  if (auto* g = dynamic_cast<TWidgetGraphicControl*>(Control)) {
    g->ViewNeeded();
    w = g->View();
  } else if (auto* wc = dynamic_cast<TWinControl*>(Control)) {
    w = wc->Widget();
  }
  return w ? FromQString(w->toolTip()) : std::string();
}

void TControlsDriver::AnswerFileDialog(TFileDialogAnswer Answer) { FAnswers.push_back(std::move(Answer)); }

void TControlsDriver::AnswerFileDialogWith(const std::string& Path) {
  AnswerFileDialog([Path](TFileDialogEvent& e) {
    e.FileName = Path;
    e.Ok = true;
  });
}

void TControlsDriver::CancelFileDialog() {
  AnswerFileDialog([](TFileDialogEvent& e) { e.Ok = false; });
}

// Returns true in both branches. The event is copied into FFileDialogs only after the answer has
// run, so the recorded FileName and Ok show what the dialog got.
bool TControlsDriver::FileDialogOpened(TFileDialogEvent& Event) {
  if (FAnswers.empty()) {
    // An empty queue cancels the dialog and reports a test failure naming its kind and title.
    Event.Ok = false;
    ++FUnanswered;
    FDriver.ReportFailure(std::string("Unanswered ") + (Event.Save ? "save" : "open") + " dialog \"" + Event.Title +
                          "\"");
  } else {
    // Answers are used first in, first out, and each one only once.
    TFileDialogAnswer answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    answer(Event);
    Event.Answered = true;
  }
  FFileDialogs.push_back(Event);
  return true;
}

void TControlsDriver::AnswerInputBox(const std::string& Text) {
  // The answer is queued with the test driver for the next modal form. The text is set only when
  // that form is an input box, but OK is clicked in either case.
  FDriver.AnswerNext([Text](TDialogEvent& e) {
    if (auto* f = dynamic_cast<TInputBoxForm*>(e.Form)) f->Edit()->SetText(Text);
    e.ClickOk();
  });
}

void TControlsDriver::CancelInputBox() {
  FDriver.AnswerNext([](TDialogEvent& e) { e.ClickCancel(); });
}

void TControlsDriver::AnswerMessage(std::string* Text) {
  FDriver.AnswerNext([Text](TDialogEvent& e) {
    // Text may be null, and then only OK is clicked.
    if (auto* f = dynamic_cast<TMessageForm*>(e.Form); f && Text) *Text = f->Text();
    e.ClickOk();
  });
}

bool TControlsDriver::SaveScreenshot(TCustomForm* Form, const std::string& PngPath) {
  if (!TControlRef(Form).Alive()) return false;
  Form->HandleNeeded();
  // Light views are created and events are processed so that Qt lays out and paints the form
  // before the driver captures it.
  CreateGraphicViews(Form);
  QCoreApplication::processEvents();
  return FDriver.SaveScreenshot(Form, PngPath);
}
