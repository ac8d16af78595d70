/*
 * Builds a tree of menu items, turns key codes with modifier state into packed shortcuts and
 * readable text, and mirrors a main menu onto a Qt menu bar on its form's window. Each item setter
 * calls Changed, which climbs to the menu's root item and calls MenuChanged; TMainMenu answers by
 * rebuilding the whole bar and its map from items to actions. A form attaches a menu through
 * SetMenu, which takes it from any other form, and then moves its client area below the bar. Keys
 * reach items through TCustomForm::IsShortCut, TMenu::IsShortCut, FindShortCut and Click.
 */
#include "platform/toolkit/Menus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge.h"
#include "platform/toolkit/WidgetControl.h"
#include "platform/win/KeyState.h"

// ---------------------------------------------------------------------------
// Shortcuts

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // Keys above the low byte would run into the modifier bits, so they have no shortcut; Key 0x0100
  // gives scNone.
  if (Key & 0xFF00) return scNone;
  TShortCut s = Key;
  if (Shift.Contains(ssShift)) s |= scShift;
  if (Shift.Contains(ssCtrl)) s |= scCtrl;
  if (Shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut Value, WORD& Key, TShiftState& Shift) {
  // The low byte is the key and the three top bits are the modifiers; scCtrl|'N' gives Key 'N'
  // with ssCtrl alone.
  Key = Value & 0xFF;
  Shift = TShiftState();
  if (Value & scShift) Shift.Include(ssShift);
  if (Value & scCtrl) Shift.Include(ssCtrl);
  if (Value & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut Value) {
  const WORD key = Value & 0xFF;
  std::string name;
  // Letters and digits name themselves, because their virtual key codes equal their characters.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    name = std::string(1, static_cast<char>(key));
  else if (key >= VK_F1 && key < VK_F1 + 24)
    name = Format("F%d", static_cast<int>(key - VK_F1 + 1));
  else {
    // Built once; a key that is not here, not a letter or digit and not F1 to F24 has no text at
    // all, even with modifiers.
    static const std::map<WORD, const char*> names = {
        {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
        {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
        {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
    auto it = names.find(key);
    if (it == names.end()) return std::string();
    name = it->second;
  }
  // Modifiers always come in the order Shift, Ctrl, Alt: scShift|scCtrl|'S' gives "Shift+Ctrl+S".
  return Format("%s%s%s%s", (Value & scShift) ? "Shift+" : "", (Value & scCtrl) ? "Ctrl+" : "",
                (Value & scAlt) ? "Alt+" : "", name);
}

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Children are unlinked but not deleted, so they remain as items without a parent.
  for (TMenuItem* i : FItems) i->FParent = nullptr;
  FItems.clear();
  // Going through Remove calls Changed on the parent, so a shown bar is rebuilt without this item.
  if (FParent) FParent->Remove(this);
}

// Stops at the first ancestor that is a menu's root; an item in a tree that belongs to no menu
// reaches none, and nothing is rebuilt.
void TMenuItem::Changed() {
  for (TMenuItem* i = this; i; i = i->FParent)
    if (i->FMenu) {
      i->FMenu->MenuChanged();
      return;
    }
}

void TMenuItem::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  FShortCut = Value;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  FEnabled = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  Changed();
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  // An item has one parent and must be removed before it goes elsewhere; Index may equal Count,
  // which appends.
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  // Removing an item that is not a child changes nothing and sends no notification.
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed();
}

int TMenuItem::MenuIndex() const {
  if (!FParent) return -1;
  auto& v = FParent->FItems;
  // The position among the parent's children; -1 for a root or an item without a parent.
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut Value) {
  // A disabled or hidden item hides its whole subtree, so a shortcut under a disabled submenu is
  // never found.
  if (!FEnabled || !FVisible) return nullptr;
  // Separators and scNone never match; the search is depth first, so the first match in menu order
  // wins.
  if (FShortCut == Value && Value != scNone && !IsLine()) return this;
  for (TMenuItem* i : std::vector<TMenuItem*>(FItems))
    if (TMenuItem* found = i->FindShortCut(Value)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------
// TMenu, TMainMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // The root is owned by the menu, and its FMenu marks where Changed stops climbing.
  FItems->FMenu = this;
}

TMenu::~TMenu() { FItems->FMenu = nullptr; }

bool TMenu::IsShortCut(TShortCut Value) {
  // Only the root's children are searched; a match is clicked and the key counts as taken, even
  // when OnClick is empty.
  if (Value == scNone) return false;
  for (int i = 0; i < FItems->Count(); ++i)
    if (TMenuItem* item = FItems->Items(i)->FindShortCut(Value)) {
      item->Click();
      return true;
    }
  return false;
}

namespace {

// Keeps the bar as wide as the form's window.
class TBarWidthFilter : public QObject {
 public:
  TBarWidthFilter(QMenuBar* Bar, QObject* Parent) : QObject(Parent), FBar(Bar) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Returns false so the resize still reaches the form's window; once the bar is gone, the
    // QPointer is null and the filter does nothing.
    if (Event->type() == QEvent::Resize && FBar)
      FBar->setGeometry(0, 0, static_cast<QWidget*>(Watched)->width(), FBar->height());
    return false;
  }

 private:
  QPointer<QMenuBar> FBar;
};

}  // namespace

struct TMainMenu::TBar {
  QPointer<QMenuBar> Bar;
  std::map<TMenuItem*, QPointer<QAction>> Actions;
};

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), FBar(std::make_unique<TBar>()) {}

TMainMenu::~TMainMenu() {
  // Lets go of a form only while that form is not being destroyed and still shows this menu.
  if (FForm && !FForm->ComponentState().Contains(csDestroying) && FForm->Menu() == this) FForm->SetMenu(nullptr);
  if (FBar->Bar) FBar->Bar->deleteLater();
}

void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  // The form is freed, so the link and the actions that belonged to its bar go.
  if (Operation == opRemove && AComponent == FForm) {
    FForm = nullptr;
    FBar->Actions.clear();
  }
}

void TMainMenu::MenuChanged() { Rebuild(); }

int TMainMenu::BarHeight() const { return FBar->Bar && FForm ? FBar->Bar->height() : 0; }

namespace {

QString ActionText(const TMenuItem* item) {
  QString text = ToQString(item->Caption());
  const std::string sc = ShortCutToText(item->ShortCut());
  // A tab between caption and shortcut text makes Qt show the shortcut in the menu's accelerator
  // column.
  if (!sc.empty()) text += QLatin1Char('\t') + ToQString(sc);
  return text;
}

void AddItems(QWidget* target, TMenuItem* parent, std::map<TMenuItem*, QPointer<QAction>>& actions) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    QAction* action = nullptr;
    // Three kinds: a separator, a submenu for an item with children (caption only, filled
    // recursively), or a leaf action.
    if (item->IsLine()) {
      action = new QAction(target);
      action->setSeparator(true);
      target->addAction(action);
    } else if (item->Count() > 0) {
      auto* sub = new QMenu(ToQString(item->Caption()), target);
      action = sub->menuAction();
      target->addAction(action);
      AddItems(sub, item, actions);
    } else {
      action = new QAction(ActionText(item), target);
      // An unchecked item is made not checkable, so it shows no check mark.
      action->setCheckable(item->Checked());
      action->setChecked(item->Checked());
      target->addAction(action);
      // The action goes with the bar, which is rebuilt when an item goes.
      QObject::connect(action, &QAction::triggered, action, [item] {
        if (Application) SafeInvoke(Application, [item] { item->Click(); });
      });
    }
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // Every item, separators and submenus included, gets an entry, so TriggerItem can find it.
    actions[item] = action;
  }
}

}  // namespace

void TMainMenu::Rebuild() {
  // The old actions go with bar->clear or with the bar, so their map is emptied first.
  FBar->Actions.clear();
  // Without a form whose window exists there is nothing to show; deleteLater lets the bar go even
  // while one of its own signals is running.
  if (!FForm || !FForm->HandleAllocated() || !FForm->Widget()) {
    if (FBar->Bar) FBar->Bar->deleteLater();
    FBar->Bar = nullptr;
    return;
  }
  QWidget* w = FForm->Widget();
  // The form's window was remade, so a new bar is made on the new window.
  if (FBar->Bar && FBar->Bar->parentWidget() != w) {
    FBar->Bar->deleteLater();
    FBar->Bar = nullptr;
  }
  if (!FBar->Bar) {
    FBar->Bar = new QMenuBar(w);
    // The filter is a child of the bar and is deleted with it.
    w->installEventFilter(new TBarWidthFilter(FBar->Bar, FBar->Bar));
  }
  QMenuBar* bar = FBar->Bar;
  bar->clear();
  AddItems(bar, Items(), FBar->Actions);
  // At least one pixel high, so BarHeight is never 0 while a bar is shown.
  bar->setGeometry(0, 0, w->width(), std::max(bar->sizeHint().height(), 1));
  bar->raise();
  bar->show();
}

bool TMainMenu::TriggerItem(TMenuItem* Item) {
  auto it = FBar->Actions.find(Item);
  if (it == FBar->Actions.end() || !it->second) return false;
  // Disabled: the item is on the bar, so true, but nothing fires.
  if (!it->second->isEnabled()) return true;
  it->second->trigger();
  return true;
}

// ---------------------------------------------------------------------------
// The form's side

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) {
    TMainMenu* old = FMenu;
    // The old menu loses its form first, so its Rebuild deletes its bar.
    FMenu = nullptr;
    old->FForm = nullptr;
    old->Rebuild();
    old->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (FMenu) {
    // A menu shows on one form at a time; the other form lets go of it first.
    if (FMenu->FForm && FMenu->FForm != this) FMenu->FForm->SetMenu(nullptr);
    FMenu->FForm = this;
    FMenu->FreeNotification(this);
  }
  MenuChanged();
}

void TCustomForm::MenuChanged() {
  if (FMenu) FMenu->Rebuild();
  if (!Widget()) return;
  // The client area moves under (or back over) the bar.
  UpdateWidgetGeometry();
  // ClientOffset has changed, so every child widget is laid out again.
  for (TControl* c : FControls) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
      w->UpdateWidgetGeometry();
    else if (auto* g = dynamic_cast<TWidgetGraphicControl*>(c))
      g->UpdateViewGeometry();
  }
}

// The client area starts below the bar: a 22-pixel bar puts client y 0 at window y 22.
POINT TCustomForm::ClientOffset() const { return POINT{0, FMenu ? FMenu->BarHeight() : 0}; }

bool TCustomForm::IsShortCut(TMessage& Message) {
  if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN) return false;
  if (!FMenu) return false;
  // WParam is the virtual key, taken with the current modifier state; keys above the low byte give
  // scNone and are never taken.
  return FMenu->IsShortCut(ShortCut(static_cast<WORD>(Message.WParam), KeyboardShiftState()));
}
