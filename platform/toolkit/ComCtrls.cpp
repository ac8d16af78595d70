/*
 * Holds tab sheets in a page control and keeps a Qt tab bar in step with them. A sheet joins or
 * leaves a page control only through SetParent, which calls InsertPage and RemovePage; FPages
 * keeps the order in which sheets were placed. SetActivePage shows only the page it is given and
 * hides every other one. UpdateTabs rebuilds the bar from the sheets whose tab is visible, so tab
 * indexes count only those sheets while page indexes count all of them. A tab chosen on the bar
 * comes back through WidgetTabChosen, and PlacePages gives the bar its strip and every sheet the
 * display rectangle.
 */
#include "platform/toolkit/ComCtrls.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/QtBridge.h"
#include "platform/toolkit/WidgetControl.h"

// ---------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}

// A sheet freed while on a page control leaves its list first, so the control's pages and tabs no
// longer name it.
TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

void TTabSheet::SetParent(TWinControl* AParent) {
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  // The check comes before any change, so a throw leaves the sheet on the parent it had.
  if (AParent && !pc) throw EInvalidOperation("A tab sheet can only be placed on a page control");
  // RemovePage clears FPageControl, so the test below then passes and InsertPage runs for the new
  // control; a sheet set again on the same control is neither removed nor inserted.
  if (FPageControl && FPageControl != pc) FPageControl->RemovePage(this);
  TWinControl::SetParent(AParent);
  if (pc && FPageControl != pc) pc->InsertPage(this);
}

void TTabSheet::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (FPageControl) FPageControl->UpdateTabs();
}

// Counts every sheet, including those whose tab is hidden, so this can differ from the sheet's tab
// position.
int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& pages = FPageControl->FPages;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
  FTabVisible = Value;
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::CreateHandle() {
  TWinControl::CreateHandle();
  CreateGraphicViews(this);
}

// ---------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner), FFont(std::make_unique<TFont>()) {
  SetBounds(0, 0, 289, 193);
  // The tab height comes from the bar's size hint, which follows the font, so the pages are placed
  // again after a font change.
  FFont->OnChange = [this](TObject*) {
    if (FTabBar) FTabBar->setFont(ToQFont(FFont.get()));
    PlacePages();
  };
}

TPageControl::~TPageControl() {
  // Clearing each sheet's back pointer keeps a sheet's destructor or SetParent from calling
  // RemovePage on this control later.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FPages[static_cast<size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  Page->FPageControl = this;
  FPages.push_back(Page);
  // The first page placed becomes the active one; each later page starts hidden.
  if (!FActivePage)
    SetActivePage(Page);
  else
    Page->SetVisible(false);
  UpdateTabs();
  PlacePages();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  const int index = static_cast<int>(it - FPages.begin());
  FPages.erase(it);
  Page->FPageControl = nullptr;
  if (FActivePage == Page) {
    FActivePage = nullptr;
    // The page that moves into the removed index takes over, or the last page. For pages A, B, C
    // with B active, removing B leaves A, C and min(1, 1) = 1 picks C; removing C at index 2 picks
    // min(2, 1) = 1, which is B.
    if (!FPages.empty()) SetActivePage(FPages[static_cast<size_t>(std::min(index, PageCount() - 1))]);
  }
  UpdateTabs();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A page of another control is ignored; nullptr is taken and leaves every page hidden.
  if (Page && Page->FPageControl != this) return;
  FActivePage = Page;
  for (TTabSheet* p : FPages) p->SetVisible(p == Page);
  UpdateTabs();
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
  // An index out of range clears the active page.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

// The active page's position among sheets with a visible tab. With A (tab hidden), B and C and C
// active, this is 1; it is -1 when no page is active or the active one's tab is hidden.
int TPageControl::TabIndex() const {
  int tab = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    if (p == FActivePage) return tab;
    ++tab;
  }
  return -1;
}

// An index beyond the visible tabs changes nothing.
void TPageControl::SetTabIndex(int Value) {
  int tab = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    if (tab == Value) {
      SetActivePage(p);
      return;
    }
    ++tab;
  }
}

void TPageControl::SetHotTrack(bool Value) {
  FHotTrack = Value;
  if (auto* bar = static_cast<QTabBar*>(FTabBar)) bar->setAttribute(Qt::WA_Hover, FHotTrack);
}

int TPageControl::TabHeight() const {
  // At least 1 once the bar exists; 20 before any handle is made.
  if (FTabBar) return std::max(FTabBar->sizeHint().height(), 1);
  return 20;
}

RECT TPageControl::DisplayRect() const {
  // Insets of 4 on the left, right and bottom, and 2 below the tab strip; the clamps keep width
  // and height from going negative. At 289 by 193 with tabs 20 high this gives {4, 22, 285, 189}.
  const int top = TabHeight() + 2;
  return RECT{4, top, std::max(4, Width() - 4), std::max<LONG>(top, Height() - 4)};
}

RECT TPageControl::TabRect(int TabIndex) const {
  auto* bar = static_cast<QTabBar*>(FTabBar);
  if (!bar || TabIndex < 0 || TabIndex >= bar->count()) return RECT{};
  QRect r = bar->tabRect(TabIndex).translated(bar->pos());
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TPageControl::UpdateTabs() {
  auto* bar = static_cast<QTabBar*>(FTabBar);
  if (!bar) return;
  // Removing and adding tabs changes the bar's current index; the counter and the signal blocker
  // together keep these changes from reaching WidgetTabChosen.
  ++FUpdatingTabs;
  {
    QSignalBlocker block(bar);
    while (bar->count() > 0) bar->removeTab(0);
    for (TTabSheet* p : FPages)
      if (p->FTabVisible) bar->addTab(ToQString(p->FCaption));
    // TabIndex may be -1, which leaves no tab selected.
    bar->setCurrentIndex(TabIndex());
  }
  --FUpdatingTabs;
  PlacePages();
}

void TPageControl::PlacePages() {
  if (auto* bar = static_cast<QTabBar*>(FTabBar)) bar->setGeometry(2, 0, std::max(0, Width() - 4), TabHeight());
  RECT r = DisplayRect();
  for (TTabSheet* p : FPages) p->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  Invalidate();
}

void TPageControl::BoundsChanged(bool Moved, bool Sized) {
  TCustomControl::BoundsChanged(Moved, Sized);
  if (Sized) PlacePages();
}

void TPageControl::Paint() {
  // The frame around the pages.
  TCanvas* c = Canvas();
  RECT r = DisplayRect();
  // The frame lies 2 pixels outside the display rectangle at the left and top and 1 at the right
  // and bottom: highlight on the top and left, shadow on the right and bottom.
  const int l = r.left - 2, t = r.top - 2, rt = r.right + 1, b = r.bottom + 1;
  c->Pen()->SetColor(clBtnHighlight);
  c->MoveTo(l, b);
  c->LineTo(l, t);
  c->LineTo(rt, t);
  c->Pen()->SetColor(clBtnShadow);
  c->LineTo(rt, b);
  c->LineTo(l, b);
}

void TPageControl::CreateHandle() {
  TCustomControl::CreateHandle();
  auto* bar = new QTabBar(Widget());
  bar->setDrawBase(false);
  bar->setExpanding(false);
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setFont(ToQFont(FFont.get()));
  bar->setAttribute(Qt::WA_Hover, FHotTrack);
  FTabBar = bar;
  // The reference checks that the control still exists, FTabBar != bar ignores a bar left from an
  // earlier handle, and FUpdatingTabs ignores changes made while the tabs are rebuilt.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this, bar, self = TControlRef(this)](int index) {
    if (!self.Alive() || FTabBar != bar || FUpdatingTabs) return;
    SafeInvoke(this, [&] { WidgetTabChosen(index); });
  });
  // With the control's widget as context, the connection ends when that widget goes; the pointer
  // is cleared only if it still names this bar.
  QObject::connect(bar, &QObject::destroyed, Widget(), [this, bar, self = TControlRef(this)] {
    if (self.Alive() && FTabBar == bar) FTabBar = nullptr;
  });
  RouteMouseToControl(bar, this);
  bar->show();
  UpdateTabs();
  CreateGraphicViews(this);
}

void TPageControl::WidgetTabChosen(int Index) {
  // OnChange fires only when the tab chosen differs from the active page's tab.
  if (Index == TabIndex()) return;
  SetTabIndex(Index);
  Change();
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}
