/*
 * Builds the standard controls (label, button, check box, edit field, list box, combo box, group
 * box) on Qt widgets. Each control keeps its own state (caption, text, item index, selection
 * flags) and pushes it into its widget inside a TSyncScope and a QSignalBlocker, so that the
 * widget's signals do not echo back. A user's action comes back through a lambda, which checks
 * that the control is alive, still owns that widget and is not syncing, and then calls a Widget*
 * method that updates the state and raises Change or Click. InitWidget copies the whole state into
 * a freshly created widget. The list box sends its selection and layout to the widget later, in
 * one queued step.
 */
#include "platform/toolkit/StdCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>

#include "platform/rtl/Cp1250.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/QtBridge.h"

// Removes the accelerator marks from a caption, and a doubled "&&" stands for one literal
// ampersand. For example, "Save && E&xit" gives "Save & Exit": the first pair yields one '&', and
// the '&' before 'x' is dropped. A lone '&' at the end is dropped too.
std::string StripAccelChars(const std::string& Caption) {
  std::string out;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(Caption[i]);
  }
  return out;
}

namespace {

// Keeps only what the code page can hold in an edit field's text (typed or
// pasted): other characters are dropped.
class TCodePageValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Walks the input one unit at a time and drops each unit that FromQString turns into "?" when it
  // was not itself a "?". Pos moves back once for each unit dropped before it, so the caret stays
  // after the same kept character. For example, with "xZy", Pos 3 and Z dropped, the result is
  // "xy" with Pos 2. The result is always Acceptable, because the text has already been cut down.
  State validate(QString& Input, int& Pos) const override {
    QString kept;
    int pos = Pos;
    for (int i = 0; i < Input.size(); ++i) {
      const QString one = Input.mid(i, 1);
      if (FromQString(one) == "?" && one != QLatin1String("?")) {
        if (i < Pos) --pos;
        continue;
      }
      kept += one;
    }
    Input = kept;
    Pos = std::max(0, std::min(pos, static_cast<int>(kept.size())));
    return Acceptable;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TWidgetGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

// Returns early when the caption is unchanged. Otherwise it refits the bounds (only when AutoSize
// is set) before repainting.
void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  AdjustSize();
  Invalidate();
}

void TLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

// AdjustSize does nothing while csLoading is set, so the label is sized here, once the loaded
// caption and font are final.
void TLabel::Loaded() {
  TWidgetGraphicControl::Loaded();
  AdjustSize();
}

// Measures the caption as it is drawn, without accelerator marks and in the label's own font, so
// multiline text gives its full height. The height is at least one line, so an empty caption keeps
// a line's height. The measuring needs a running QApplication, which is why the method returns
// when there is none.
void TLabel::AdjustSize() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  if (!qApp) return;
  QFontMetrics fm(ToQFont(Font()));
  QSize s = fm.size(0, ToQString(StripAccelChars(FCaption)));
  SetBounds(Left(), Top(), s.width(), std::max(s.height(), fm.height()));
}

void TLabel::PaintView(QWidget* View) {
  QPainter p(View);
  // A transparent label leaves its background unpainted. A disabled label draws its text in
  // clGrayText instead of the font colour.
  if (!FTransparent) p.fillRect(View->rect(), ToQColor(EffectiveColor()));
  p.setFont(ToQFont(Font()));
  p.setPen(Enabled() ? ToQColor(Font()->Color()) : ToQColor(clGrayText));
  int flags = Qt::AlignTop;
  flags |= FAlignment == taCenter ? Qt::AlignHCenter : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  p.drawText(View->rect(), flags, ToQString(StripAccelChars(FCaption)));
}

// ---------------------------------------------------------------------------
// TWidgetClickControl

void TWidgetClickControl::Click() {
  // While WndProc handles a left-button release, Click calls from the base handling are swallowed.
  // The widget's own clicked signal comes once the widget has the release, and it reports the
  // click through WidgetClick, so each click reaches Click only once.
  if (FInMouseUp) return;
  TWidgetControl::Click();
}

void TWidgetClickControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONUP) {
    FInMouseUp = true;
    // The flag is cleared on the error path as well; otherwise one exception would mute every
    // later click on the control.
    try {
      TWidgetControl::WndProc(Message);
    } catch (...) {
      FInMouseUp = false;
      throw;
    }
    FInMouseUp = false;
    return;
  }
  TWidgetControl::WndProc(Message);
}

void TWidgetClickControl::WidgetClick() {
  SafeInvoke(this, [this] { Click(); });
}

// ---------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWidgetClickControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (auto* b = qobject_cast<QPushButton*>(Widget())) b->setText(ToQString(FCaption));
}

QWidget* TButton::CreateWidget(QWidget* ParentWidget) {
  auto* b = new QPushButton(ParentWidget);
  // The lambda checks that the control is alive, that this button is still its widget (the widget
  // may have been recreated), and that the click was not set off by the control syncing the
  // widget.
  QObject::connect(b, &QPushButton::clicked, b, [this, b, self = TControlRef(this)] {
    if (self.Alive() && Widget() == b && !Syncing()) WidgetClick();
  });
  return b;
}

void TButton::InitWidget() { static_cast<QPushButton*>(Widget())->setText(ToQString(FCaption)); }

void TButton::Click() {
  // The check is repeated here because the base check runs only after the form's modal result
  // would already have been set.
  if (InMouseUp()) return;
  if (FModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWidgetClickControl::Click();
}

// ---------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWidgetClickControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (auto* b = qobject_cast<QCheckBox*>(Widget())) b->setText(ToQString(FCaption));
}

// Does nothing when the state is unchanged. The widget gets the new state with its signals
// blocked, so clicked does not fire, and then Click reports the change as a user click would.
void TCheckBox::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (auto* b = qobject_cast<QCheckBox*>(Widget())) {
    TSyncScope sync(this);
    QSignalBlocker block(b);
    b->setChecked(FChecked);
  }
  Click();
}

QWidget* TCheckBox::CreateWidget(QWidget* ParentWidget) {
  auto* b = new QCheckBox(ParentWidget);
  QObject::connect(b, &QCheckBox::clicked, b, [this, b, self = TControlRef(this)](bool checked) {
    if (!self.Alive() || Widget() != b || Syncing()) return;
    // Stored before WidgetClick so that click handlers read the new state.
    FChecked = checked;
    WidgetClick();
  });
  return b;
}

// Needs no TSyncScope of its own: CreateHandle wraps each InitWidget call in one.
void TCheckBox::InitWidget() {
  auto* b = static_cast<QCheckBox*>(Widget());
  b->setText(ToQString(FCaption));
  b->setChecked(FChecked);
}

// ---------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TWidgetControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
}

// The program's own text change also raises Change, but the widget takes the text silently, so
// textEdited does not report it a second time.
void TEdit::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) {
    TSyncScope sync(this);
    QSignalBlocker block(e);
    e->setText(ToQString(FText));
  }
  Change();
}

void TEdit::SetMaxLength(int Value) {
  // A length of zero or less means no limit, which the widget takes as 32767.
  FMaxLength = std::max(0, Value);
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TEdit::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setFrame(FBorderStyle != bsNoBorder);
}

void TEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setReadOnly(FReadOnly);
}

void TEdit::SelectAll() {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->selectAll();
}

std::string TEdit::SelText() const {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) return FromQString(e->selectedText());
  return std::string();
}

// Text equal to the held text raises no Change.
void TEdit::WidgetTextEdited(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Change();
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

void TEdit::WndProc(TMessage& Message) {
  // The reference is taken first because the base handling may destroy the control, and in that
  // case AutoSelect is not applied.
  const TControlRef self(this);
  TWidgetControl::WndProc(Message);
  if (Message.Msg == WM_SETFOCUS && FAutoSelect && self.Alive()) SelectAll();
}

QWidget* TEdit::CreateWidget(QWidget* ParentWidget) {
  auto* e = new QLineEdit(ParentWidget);
  e->setValidator(new TCodePageValidator(e));
  // textEdited fires only for the user's edits, not for setText, and the Syncing check also drops
  // anything the control set off itself.
  QObject::connect(e, &QLineEdit::textEdited, e, [this, e, self = TControlRef(this)](const QString& text) {
    if (!self.Alive() || Widget() != e || Syncing()) return;
    SafeInvoke(this, [&] { WidgetTextEdited(FromQString(text)); });
  });
  return e;
}

void TEdit::InitWidget() {
  auto* e = static_cast<QLineEdit*>(Widget());
  e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  e->setFrame(FBorderStyle != bsNoBorder);
  e->setReadOnly(FReadOnly);
  e->setText(ToQString(FText));
}

// ---------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWidgetClickControl(AOwner), FItems(std::make_unique<TStrings>()) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  FItems->SetChangeSink([this](TStrings::TChange c, int i) { ItemsChanged(c, i); });
}

TCustomListBox::~TCustomListBox() { FItems->SetChangeSink(nullptr); }

namespace {
QListWidget* ListOf(QWidget* w) { return qobject_cast<QListWidget*>(w); }

// The size of one row: ItemHeight high, as wide as a column when the rows
// flow in columns; in one column the view stretches the rows to its width.
QSize ListRowSize(const QListWidget* List, int Width, int Columns, int ItemHeight) {
  // The inner width (the frame counted on both sides) is split among the columns, never below 1.
  // For example, Width 121, frame 1 and Columns 2 give an inner width of 119 and rows 59 wide.
  // Columns 0 gives width 1, and the view stretches the rows.
  const int inner = std::max(1, Width - 2 * List->frameWidth());
  return QSize(Columns > 0 ? std::max(1, inner / Columns) : 1, ItemHeight);
}
}  // namespace

void TCustomListBox::CheckRow(int Index) const {
  // Any index outside 0..Count-1 throws EListError.
  if (Index < 0 || Index >= FItems->Count()) throw EListError(Format("List index out of bounds (%d)", Index));
}

void TCustomListBox::ItemsChanged(TStrings::TChange Change, int Index) {
  // Clamped to the vector's size, so an index past the end appends instead of running over.
  const auto at = FSelected.begin() + std::min<std::ptrdiff_t>(Index, static_cast<std::ptrdiff_t>(FSelected.size()));
  // Keeps FSelected one flag per item and keeps FItemIndex on the same item. For example, with
  // FItemIndex 3, deleting row 1 gives 2, inserting at row 3 gives 4, and deleting row 3 gives -1.
  switch (Change) {
    case TStrings::scInsert:
      FSelected.insert(at, false);
      if (FItemIndex >= Index) ++FItemIndex;
      break;
    case TStrings::scDelete:
      if (at != FSelected.end()) FSelected.erase(at);
      if (FItemIndex == Index)
        FItemIndex = -1;
      else if (FItemIndex > Index)
        --FItemIndex;
      break;
    case TStrings::scClear:
      FSelected.clear();
      FItemIndex = -1;
      break;
    case TStrings::scPut: break;
  }
  // Without a widget only the state changes; InitWidget fills the widget later.
  QListWidget* l = ListOf(Widget());
  if (!l) return;
  TSyncScope sync(this);
  QSignalBlocker block(l);
  switch (Change) {
    case TStrings::scInsert: {
      auto* item = new QListWidgetItem(ToQString(FItems->Strings(Index)));
      // A row added later is as high as the rows laid out before it.
      item->setSizeHint(ListRowSize(l, Width(), FColumns, FItemHeight));
      l->insertItem(Index, item);
      break;
    }
    // takeItem hands the row over, so it is deleted here.
    case TStrings::scDelete: delete l->takeItem(Index); break;
    case TStrings::scClear: l->clear(); break;
    case TStrings::scPut:
      if (QListWidgetItem* item = l->item(Index)) item->setText(ToQString(FItems->Strings(Index)));
      break;
  }
  // Selection and layout reach the widget later, in one step.
  WidgetOutOfDate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (Value == FMultiSelect) return;
  FMultiSelect = Value;
  // Changing the mode starts with no selection, as a new list window does.
  std::fill(FSelected.begin(), FSelected.end(), false);
  if (!FMultiSelect) FItemIndex = -1;
  if (Widget()) {
    TSyncScope sync(this);
    // InitWidget applies the new selection mode and the cleared selection, inside a TSyncScope so
    // that the widget's signals are ignored.
    InitWidget();
  }
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  FExtendedSelect = Value;
  if (Widget()) {
    TSyncScope sync(this);
    InitWidget();
  }
}

bool TCustomListBox::Selected(int Index) const {
  CheckRow(Index);
  return FSelected[static_cast<size_t>(Index)];
}

// In multi-select only the row's flag changes. In single-select the call goes to SetItemIndex, so
// that the flags and the index stay one selection; false clears the selection whatever Index is.
void TCustomListBox::SetSelected(int Index, bool Value) {
  CheckRow(Index);
  if (FMultiSelect) {
    if (FSelected[static_cast<size_t>(Index)] == Value) return;
    FSelected[static_cast<size_t>(Index)] = Value;
  } else if (Value) {
    SetItemIndex(Index);
    return;
  } else {
    SetItemIndex(-1);
    return;
  }
  WidgetOutOfDate();
}

int TCustomListBox::SelCount() const {
  // -1 in single-select mode, where no count is kept.
  if (!FMultiSelect) return -1;
  return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

int TCustomListBox::ItemIndex() const {
  // In multi-select with no current row and at least one item, the first row is reported as
  // current.
  if (FMultiSelect && FItemIndex < 0 && FItems->Count() > 0) return 0;
  return FItemIndex;
}

void TCustomListBox::SetItemIndex(int Value) {
  // Any value out of range becomes -1; for example, 5 in a three-item list. In single-select the
  // selection flag follows the index; in multi-select only the current row moves.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (Value >= 0) FSelected[static_cast<size_t>(Value)] = true;
  }
  WidgetOutOfDate();
}

void TCustomListBox::SetColumns(int Value) {
  FColumns = std::max(0, Value);
  ApplyLayout();
}

void TCustomListBox::SetItemHeight(int Value) {
  // A height of zero or less is ignored, but the layout is still applied again.
  if (Value > 0) FItemHeight = Value;
  ApplyLayout();
}

void TCustomListBox::BoundsChanged(bool Moved, bool Sized) {
  TWidgetClickControl::BoundsChanged(Moved, Sized);
  if (Sized) ApplyLayout();
}

// With Columns above 0 the view wraps top to bottom into columns, and the grid fixes the size of
// each cell. With Columns 0 there is no wrapping and no grid. Every row gets the same size hint,
// which setUniformItemSizes relies on.
void TCustomListBox::ApplyLayout() {
  QListWidget* l = ListOf(Widget());
  if (!l) return;
  const int w = ListRowSize(l, Width(), FColumns, FItemHeight).width();
  l->setFlow(QListView::TopToBottom);
  l->setMovement(QListView::Static);
  if (FColumns > 0) {
    l->setWrapping(true);
    l->setResizeMode(QListView::Adjust);
    l->setGridSize(QSize(w, FItemHeight));
  } else {
    l->setWrapping(false);
    l->setGridSize(QSize());
  }
  for (int i = 0; i < l->count(); ++i) l->item(i)->setSizeHint(QSize(w, FItemHeight));
}

// FWidgetStale marks that the widget needs an update, and FUpdatePosted keeps it to one queued
// call at a time. The call is queued on the widget l, so Qt drops it if that widget is destroyed
// first.
void TCustomListBox::WidgetOutOfDate() {
  QListWidget* l = ListOf(Widget());
  if (!l) return;
  FWidgetStale = true;
  if (FUpdatePosted) return;
  FUpdatePosted = true;
  // Rows and selection often change many times in a row (a list refilled
  // row by row, each row selected as it comes): the widget takes the result
  // once, when the program is back in its event loop, or before anything
  // reads or feeds the widget.
  QMetaObject::invokeMethod(
      l,
      [this, l, self = TControlRef(this)] {
        // Returning here leaves FUpdatePosted set; InitWidget clears it for the new widget.
        if (!self.Alive() || Widget() != l) return;
        FUpdatePosted = false;
        SafeInvoke(this, [this] { WidgetUpToDate(); });
      },
      Qt::QueuedConnection);
}

// Does nothing unless changes are pending. It is called before input reaches the widget, before a
// mouse press is judged, and before row positions are read, so none of these sees outdated rows.
void TCustomListBox::WidgetUpToDate() {
  if (!FWidgetStale) return;
  FWidgetStale = false;
  ApplyLayout();
  SyncSelection();
}

void TCustomListBox::WidgetInputStarts() { WidgetUpToDate(); }

// Blocks the signals of both the list and its selection model, so itemSelectionChanged does not
// report the control's own update. The flags are turned into runs: {F,T,T,F,T} gives rows 1..2 and
// 4..4, which ClearAndSelect applies in one call.
void TCustomListBox::SyncSelection() {
  QListWidget* l = ListOf(Widget());
  if (!l) return;
  FWidgetStale = false;
  TSyncScope sync(this);
  QSignalBlocker block(l);
  QItemSelectionModel* model = l->selectionModel();
  QSignalBlocker blockModel(model);
  // The selected rows as runs, given to the widget in one step.
  QItemSelection selection;
  const int rows = std::min(l->count(), static_cast<int>(FSelected.size()));
  for (int i = 0; i < rows;) {
    if (!FSelected[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < rows && FSelected[static_cast<size_t>(j + 1)]) ++j;
    selection.select(l->model()->index(i, 0), l->model()->index(j, 0));
    i = j + 1;
  }
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current row without changing the selection just set.
  if (FItemIndex >= 0 && FItemIndex < l->count())
    l->selectionModel()->setCurrentIndex(l->model()->index(FItemIndex, 0), QItemSelectionModel::NoUpdate);
  else
    l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  l->viewport()->update();
}

// Reads the widget's selection back into the flags. This is skipped while changes are pending,
// because the widget then shows outdated rows. In single-select the index is the first selected
// row; in multi-select it is the widget's current row, or the old index when there is none.
// WidgetClick runs only when something changed.
void TCustomListBox::WidgetSelectionChanged() {
  QListWidget* l = ListOf(Widget());
  if (!l || FWidgetStale) return;
  std::vector<bool> now(FSelected.size(), false);
  int selectedRow = -1;
  for (int i = 0; i < l->count() && i < static_cast<int>(now.size()); ++i)
    if (l->item(i)->isSelected()) {
      now[static_cast<size_t>(i)] = true;
      if (selectedRow < 0) selectedRow = i;
    }
  const int index = FMultiSelect ? (l->currentRow() >= 0 ? l->currentRow() : FItemIndex) : selectedRow;
  if (now == FSelected && index == FItemIndex) return;
  FSelected = now;
  FItemIndex = index;
  WidgetClick();
}

// Selection changes made while a key or click was being forwarded were recorded in
// FSelectionPending; they are read here once, after the widget is done.
void TCustomListBox::WidgetInputDone() {
  if (!FSelectionPending) return;
  FSelectionPending = false;
  WidgetSelectionChanged();
}

// The control decides clicks on the viewport itself, and returning true keeps the event from the
// widget. Moves with no button held pass through. Releases, drags, presses of other buttons and
// clicks on empty space are swallowed.
bool TCustomListBox::WidgetMouse(QObject* Target, QEvent* Event) {
  QListWidget* l = ListOf(Widget());
  if (!l || Target != l->viewport()) return false;
  WidgetUpToDate();
  const QEvent::Type t = Event->type();
  auto* me = static_cast<QMouseEvent*>(Event);
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick) return t != QEvent::MouseMove || me->buttons();
  if (me->button() != Qt::LeftButton) return true;
  QListWidgetItem* item = l->itemAt(me->position().toPoint());
  if (!item) return true;
  const int row = l->row(item);
  if (row < 0 || row >= static_cast<int>(FSelected.size())) return true;
  // The window system's rules for a click on a row.
  std::vector<bool> sel = FSelected;
  const bool ctrl = me->modifiers() & Qt::ControlModifier, shift = me->modifiers() & Qt::ShiftModifier;
  if (!FMultiSelect) {
    std::fill(sel.begin(), sel.end(), false);
    sel[static_cast<size_t>(row)] = true;
  } else if (!FExtendedSelect) {
    sel[static_cast<size_t>(row)] = !sel[static_cast<size_t>(row)];
  } else if (shift) {
    if (!ctrl) std::fill(sel.begin(), sel.end(), false);
    // The clamp is valid because a valid row means at least one flag.
    const int anchor = std::clamp(FAnchor, 0, static_cast<int>(sel.size()) - 1);
    for (int i = std::min(anchor, row); i <= std::max(anchor, row); ++i) sel[static_cast<size_t>(i)] = true;
  } else if (ctrl) {
    sel[static_cast<size_t>(row)] = !sel[static_cast<size_t>(row)];
    FAnchor = row;
  } else {
    std::fill(sel.begin(), sel.end(), false);
    sel[static_cast<size_t>(row)] = true;
    FAnchor = row;
  }
  // A click that changes nothing raises no click event.
  if (sel == FSelected && row == FItemIndex) return true;
  FSelected = sel;
  FItemIndex = row;
  SyncSelection();
  WidgetClick();
  return true;
}

RECT TCustomListBox::ItemRect(int Index) {
  QListWidget* l = ListOf(Widget());
  // Returns an empty rect when there is no widget or the index is out of range. Otherwise it first
  // applies pending changes and lays the rows out, so that the rect matches the current rows. The
  // viewport rect is then mapped into the list widget's coordinates.
  if (!l || Index < 0 || Index >= l->count()) return RECT{};
  WidgetUpToDate();
  l->doItemsLayout();
  QRect r = l->visualItemRect(l->item(Index));
  QPoint tl = l->viewport()->mapTo(l, r.topLeft());
  return RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
}

int TCustomListBox::ItemAtPos(POINT Pos) {
  QListWidget* l = ListOf(Widget());
  if (!l) return -1;
  WidgetUpToDate();
  // Pos is in the list widget's coordinates and is mapped into the viewport. The result is -1
  // where there is no row.
  QPoint p = l->viewport()->mapFrom(l, QPoint(Pos.x, Pos.y));
  QListWidgetItem* item = l->itemAt(p);
  return item ? l->row(item) : -1;
}

QWidget* TCustomListBox::CreateWidget(QWidget* ParentWidget) {
  auto* l = new QListWidget(ParentWidget);
  l->setUniformItemSizes(true);
  l->setFocusPolicy(Qt::ClickFocus);
  // The widget's own selection changes are reported once the forwarded key or click is done, or at
  // once when no input is being forwarded.
  auto changed = [this, l, self = TControlRef(this)] {
    if (!self.Alive() || Widget() != l || Syncing()) return;
    // Reported once the widget is done with the key or click.
    if (InWidgetInput())
      FSelectionPending = true;
    else
      WidgetSelectionChanged();
  };
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, changed);
  return l;
}

void TCustomListBox::InitWidget() {
  QListWidget* l = ListOf(Widget());
  // A call queued for an earlier widget returns without clearing this flag, so it is cleared here.
  FUpdatePosted = false;
  // Mouse events on the viewport then go through RouteEvent, which reaches WidgetMouse.
  RouteMouseOf(l->viewport());
  l->setSelectionMode(!FMultiSelect     ? QAbstractItemView::SingleSelection
                      : FExtendedSelect ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::MultiSelection);
  // The rows are rebuilt only when the counts differ.
  if (l->count() != FItems->Count()) {
    l->clear();
    for (int i = 0; i < FItems->Count(); ++i) l->addItem(ToQString(FItems->Strings(i)));
  }
  ApplyLayout();
  SyncSelection();
}

// ---------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWidgetControl(AOwner), FItems(std::make_unique<TStrings>()) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  FItems->SetChangeSink([this](TStrings::TChange c, int i) { ItemsChanged(c, i); });
}

TComboBox::~TComboBox() { FItems->SetChangeSink(nullptr); }

namespace {
QComboBox* ComboOf(QWidget* w) { return qobject_cast<QComboBox*>(w); }

// Returns the first item equal to the text under AnsiSameText, or -1 when none is.
int ExactIndex(const TStrings* items, const std::string& text) {
  for (int i = 0; i < items->Count(); ++i)
    if (AnsiSameText(items->Strings(i), text)) return i;
  return -1;
}
}  // namespace

// Keeps FItemIndex on the same item, shifting it as in the list box. Clearing the list empties the
// text too. Replacing an item's string changes the text only in csDropDownList style, where the
// text is always the selected item; typed text in the editable styles stays.
void TComboBox::ItemsChanged(TStrings::TChange Change, int Index) {
  switch (Change) {
    case TStrings::scInsert:
      if (FItemIndex >= Index) ++FItemIndex;
      break;
    case TStrings::scDelete:
      if (FItemIndex == Index)
        FItemIndex = -1;
      else if (FItemIndex > Index)
        --FItemIndex;
      break;
    case TStrings::scClear:
      // Emptying the list empties the edit field too.
      FItemIndex = -1;
      FText.clear();
      break;
    case TStrings::scPut:
      if (FItemIndex == Index && FStyle == csDropDownList) FText = FItems->Strings(Index);
      break;
  }
  QComboBox* c = ComboOf(Widget());
  if (!c) return;
  TSyncScope sync(this);
  QSignalBlocker block(c);
  switch (Change) {
    case TStrings::scInsert: c->insertItem(Index, ToQString(FItems->Strings(Index))); break;
    case TStrings::scDelete: c->removeItem(Index); break;
    case TStrings::scClear: c->clear(); break;
    case TStrings::scPut: c->setItemText(Index, ToQString(FItems->Strings(Index))); break;
  }
  SyncWidget();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  // In csDropDownList style the text becomes the selected item's string, or empty with no
  // selection.
  if (FStyle == csDropDownList) FText = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string();
  if (Widget()) {
    TSyncScope sync(this);
    InitWidget();
  }
}

void TComboBox::SetItemIndex(int Value) {
  // Any value out of range becomes -1, and the text becomes empty.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  FText = Value >= 0 ? FItems->Strings(Value) : std::string();
  SyncWidget();
}

// In csDropDownList style, text that matches no item is ignored. In the editable styles the text
// is kept as given, and the index follows an exact match. Neither path raises OnChange.
void TComboBox::SetText(const std::string& Value) {
  if (FStyle == csDropDownList) {
    int i = ExactIndex(FItems.get(), Value);
    if (i >= 0) SetItemIndex(i);
    return;
  }
  FText = Value;
  FItemIndex = ExactIndex(FItems.get(), Value);
  SyncWidget();
}

void TComboBox::SetMaxLength(int Value) {
  FMaxLength = std::max(0, Value);
  // Only the editable styles have a line edit to limit.
  if (QComboBox* c = ComboOf(Widget()))
    if (c->lineEdit()) c->lineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TComboBox::Clear() { FItems->Clear(); }

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

// Typed text is kept as typed, and the index follows an exact match. The widget's current index is
// moved to match, but setCurrentIndex would replace the edit text, so the typed text and caret are
// saved and put back.
void TComboBox::WidgetTextEdited(const std::string& Value) {
  FText = Value;
  FItemIndex = ExactIndex(FItems.get(), Value);
  {
    QComboBox* c = ComboOf(Widget());
    TSyncScope sync(this);
    QSignalBlocker block(c);
    if (c && c->currentIndex() != FItemIndex) {
      const QString text = c->lineEdit() ? c->lineEdit()->text() : QString();
      const int pos = c->lineEdit() ? c->lineEdit()->cursorPosition() : 0;
      c->setCurrentIndex(FItemIndex);
      if (c->lineEdit()) {
        c->lineEdit()->setText(text);
        c->lineEdit()->setCursorPosition(pos);
      }
    }
  }
  Change();
}

void TComboBox::WidgetActivated(int Index) {
  // An index outside the items is ignored.
  if (Index < 0 || Index >= FItems->Count()) return;
  FItemIndex = Index;
  FText = FItems->Strings(Index);
  SyncWidget();
  Change();
}

void TComboBox::SyncWidget() {
  QComboBox* c = ComboOf(Widget());
  if (!c) return;
  TSyncScope sync(this);
  QSignalBlocker block(c);
  c->setCurrentIndex(FItemIndex);
  // Only editable widgets take the text, since typed text may match no item. An index of -1 clears
  // the widget's current item.
  if (c->isEditable()) c->setEditText(ToQString(FText));
}

QWidget* TComboBox::CreateWidget(QWidget* ParentWidget) {
  auto* c = new QComboBox(ParentWidget);
  // NoInsert keeps Enter from adding the typed text to the list as a new item.
  c->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(c, &QComboBox::activated, c, [this, c, self = TControlRef(this)](int index) {
    if (!self.Alive() || Widget() != c || Syncing()) return;
    SafeInvoke(this, [&] { WidgetActivated(index); });
  });
  return c;
}

void TComboBox::InitWidget() {
  QComboBox* c = ComboOf(Widget());
  const bool editable = FStyle != csDropDownList;
  // The line edit comes with the switch to editable, so each time the style turns editable the new
  // line edit gets its validator, length limit, mouse routing and textEdited hook.
  if (c->isEditable() != editable) {
    c->setEditable(editable);
    if (QLineEdit* e = c->lineEdit()) {
      e->setValidator(new TCodePageValidator(e));
      e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
      RouteMouseOf(e);
      QObject::connect(e, &QLineEdit::textEdited, e, [this, c, self = TControlRef(this)](const QString& text) {
        if (!self.Alive() || Widget() != c || Syncing()) return;
        SafeInvoke(this, [&] { WidgetTextEdited(FromQString(text)); });
      });
    }
  }
  // The items are rebuilt only when the counts differ.
  if (c->count() != FItems->Count()) {
    c->clear();
    for (int i = 0; i < FItems->Count(); ++i) c->addItem(ToQString(FItems->Strings(i)));
  }
  SyncWidget();
}

// ---------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TWidgetControl(AOwner) {
  SetBounds(0, 0, 185, 105);
  // Unlike the other widget controls, whose constructor sets this to true.
  FFocusOnClick = false;
}

void TGroupBox::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (auto* g = qobject_cast<QGroupBox*>(Widget())) g->setTitle(ToQString(FCaption));
}

QWidget* TGroupBox::CreateWidget(QWidget* ParentWidget) { return new QGroupBox(ParentWidget); }

void TGroupBox::InitWidget() { static_cast<QGroupBox*>(Widget())->setTitle(ToQString(FCaption)); }
