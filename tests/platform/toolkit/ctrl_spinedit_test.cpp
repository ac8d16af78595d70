#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <functional>
#include <string>

#include "ctrl_fixture.h"
#include "platform/rtl/Cp1250.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/QtBridge.h"
#include "platform/toolkit/Spin.h"
#include "platform/toolkit/StdCtrls.h"

namespace {

class TSpinEditTest : public TControlsTest {
 protected:
  TSpinEdit* MakeSpin(const char* Name, int Left, int Width, int Min, int Max, int Value, int MaxLength) {
    auto* s = Make<TSpinEdit>(Name, Left, 8, Width, 22);
    s->SetMinValue(Min);
    s->SetMaxValue(Max);
    s->SetMaxLength(MaxLength);
    s->SetValue(Value);
    return s;
  }
  static QSpinBox* SpinWidget(TSpinEdit* s) { return qobject_cast<QSpinBox*>(s->Widget()); }
  // What the field shows on the screen.
  static std::string Shown(TSpinEdit* s) { return FromQString(SpinWidget(s)->findChild<QLineEdit*>()->text()); }
};

}  // namespace

// Tab out of a field with a number outside its range: the field shows the
// value it holds, the nearest end of its range, as a click elsewhere does.
TEST_F(TSpinEditTest, TabOutOfTheFieldShowsTheValueItHolds) {
  TSpinEdit* gold = MakeSpin("SpinEdit5", 8, 54, 0, 99999, 100, 5);
  TSpinEdit* chance = MakeSpin("SpinEdit3", 80, 40, 1, 50, 10, 2);
  auto* after = Make<TEdit>("Edit1", 140, 8, 80, 21);
  ShowMain();
  struct TCase {
    TSpinEdit* Field;
    const char* Typed;
    const char* Shown;
    int Value;
  };
  const TCase cases[] = {
      {gold, "-5", "0", 0},      // below the range
      {chance, "77", "50", 50},  // above
      {chance, "0", "1", 1},     // below
      {gold, "12345", "12345", 12345},
  };
  for (const TCase& c : cases) {
    c.Field->SetFocus();
    Driver->PressKey('A', "", {ssCtrl});
    Driver->PressKey(VK_DELETE);
    Controls->TypeText(c.Typed);
    ASSERT_EQ(Shown(c.Field), c.Typed);
    Driver->PressKey(VK_TAB);
    Driver->Pump(1);
    EXPECT_NE(Main->ActiveControl(), c.Field) << c.Typed << ": Tab moves the focus on";
    EXPECT_EQ(c.Field->Text(), c.Shown) << c.Typed;
    EXPECT_EQ(Shown(c.Field), c.Shown) << c.Typed;
    EXPECT_EQ(c.Field->Value(), c.Value) << c.Typed;
  }
  // Shift+Tab leaves the field the other way, with the same result.
  chance->SetFocus();
  Driver->PressKey('A', "", {ssCtrl});
  Controls->TypeText("99");
  Driver->PressKey(VK_TAB, "", {ssShift});
  Driver->Pump(1);
  EXPECT_EQ(Shown(chance), "50");
  (void)after;
}

// The largest number a field takes shows whole at the font in use: no digit
// lies under the arrows.
TEST_F(TSpinEditTest, TheLargestNumberShowsWhole) {
  struct TCase {
    int Width, Max, MaxLength;
  };
  // The editor's fields: resources, map size, landscape randomness, height.
  const TCase cases[] = {{54, 99999, 5}, {46, 999, 3}, {40, 50, 2}, {36, 9, 1}};
  int left = 4;
  std::vector<TSpinEdit*> fields;
  for (const TCase& c : cases) {
    fields.push_back(
        MakeSpin(("SpinEdit" + std::to_string(left)).c_str(), left, c.Width, 0, c.Max, c.Max, c.MaxLength));
    left += c.Width + 8;
  }
  ShowMain();
  for (TSpinEdit* s : fields) {
    QSpinBox* w = SpinWidget(s);
    QLineEdit* e = w->findChild<QLineEdit*>();
    QStyleOptionSpinBox opt;
    opt.initFrom(w);
    opt.rect = w->rect();
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    opt.buttonSymbols = w->buttonSymbols();
    opt.frame = w->hasFrame();
    const QRect up = w->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, w);
    const QString text = e->text();
    // The edit's text starts and ends 2 pixels inside it; the arrows start
    // where the edit box has to end.
    const int need = e->fontMetrics().horizontalAdvance(text) + 2 * 2;
    const QRect inner = e->contentsRect().marginsRemoved(e->textMargins());
    EXPECT_GE(inner.width(), need) << FromQString(text) << " in a field " << s->Width() << " px wide";
    EXPECT_LE(e->geometry().right(), up.left()) << FromQString(text) << ": the edit lies under the arrows";
  }
}

// A field typed into with a number outside its range and left without Tab, in
// each way a user leaves it: a click on a control that takes no keyboard (a
// drawing area), on another page's tab, into another field, a menu's
// shortcut, a dialog opening, another program taking the keyboard. Each time
// the field shows the value it holds, the end of its range, and what the
// program reads (in the shortcut's command, in the dialog) is that value too.
TEST_F(TSpinEditTest, LeavingTheFieldAnyWayShowsTheValueItHolds) {
  auto* pages = Make<TPageControl>("PageControl1", 0, 200, 400, 90);
  TTabSheet* sheets[2] = {};
  for (int i = 0; i < 2; ++i) {
    sheets[i] = new TTabSheet(Main);
    sheets[i]->SetPageControl(pages);
    sheets[i]->SetCaption(i == 0 ? "Dane" : "Teren");
  }
  TSpinEdit* rows = MakeSpin("SpinEdit1", 8, 46, 10, 250, 48, 3);
  rows->SetParent(sheets[0]);
  auto* view = Make<TPanel>("View", 8, 40, 200, 100);
  auto* name = Make<TEdit>("Edit1", 220, 40, 100, 21);
  // The command of Ctrl+S records what the field shows and holds when it runs.
  std::string seenShown, seenText;
  int seenValue = 0;
  auto* menu = new TMainMenu(Main);
  auto* plik = new TMenuItem(Main);
  plik->SetCaption("Plik");
  menu->Items()->Add(plik);
  auto* zapisz = new TMenuItem(Main);
  zapisz->SetCaption("Zapisz");
  zapisz->SetShortCut(ShortCut('S', {ssCtrl}));
  zapisz->OnClick = [&](TObject*) {
    seenShown = Shown(rows);
    seenText = rows->Text();
    seenValue = rows->Value();
  };
  plik->Add(zapisz);
  Main->SetMenu(menu);
  ShowMain();

  struct TWay {
    const char* What;
    std::function<void()> Leave;
    bool Records;  // the way runs something that reads the field meanwhile
  };
  const TWay ways[] = {
      {"a click on the drawing area", [&] { Driver->Click(view, 50, 50); }, false},
      {"a click on another page's tab", [&] { Controls->ClickTab(pages, 1); }, false},
      {"a click into another field", [&] { Driver->Click(name, 5, 5); }, false},
      {"Ctrl+S", [&] { Driver->PressKey('S', "", {ssCtrl}); }, true},
      {"a dialog",
       [&] {
         Driver->AnswerNext([&](TDialogEvent& d) {
           seenShown = Shown(rows);
           seenText = rows->Text();
           seenValue = rows->Value();
           d.ClickOk();
         });
         ShowMessage("Dialog");
       },
       true},
      {"another program taking the keyboard", [&] { Driver->OtherApplicationActivates(); }, false},
  };
  for (const TWay& way : ways) {
    for (const auto& [typed, held] : {std::pair<const char*, const char*>{"5", "10"}, {"300", "250"}}) {
      const std::string what = std::string(typed) + " left by " + way.What;
      Driver->OurApplicationActivates();
      Controls->ClickTab(pages, 0);
      rows->SetFocus();
      Driver->PressKey('A', "", {ssCtrl});
      Driver->PressKey(VK_DELETE);
      Controls->TypeText(typed);
      ASSERT_EQ(Shown(rows), typed) << what;
      seenShown = seenText = "";
      seenValue = 0;
      way.Leave();
      Driver->Pump(1);
      EXPECT_EQ(Shown(rows), held) << what;
      EXPECT_EQ(rows->Text(), held) << what;
      EXPECT_EQ(std::to_string(rows->Value()), held) << what;
      if (way.Records) {
        EXPECT_EQ(seenShown, held) << what << ": shown while the command runs";
        EXPECT_EQ(seenText, held) << what << ": the text while the command runs";
        EXPECT_EQ(std::to_string(seenValue), held) << what << ": held while the command runs";
      }
    }
  }
  // Back on its page, and back in our program, it still shows what it holds.
  Driver->OurApplicationActivates();
  Controls->ClickTab(pages, 0);
  EXPECT_EQ(Shown(rows), "250");
}

// While the user types the field shows what is typed, whatever the number:
// keys that edit, clicks inside the field and the program reading its value
// leave the text alone.
TEST_F(TSpinEditTest, TypingShowsWhatIsTyped) {
  TSpinEdit* rows = MakeSpin("SpinEdit1", 8, 46, 10, 250, 48, 3);
  ShowMain();
  rows->SetFocus();
  Driver->PressKey('A', "", {ssCtrl});
  Driver->PressKey(VK_DELETE);
  Controls->TypeText("3");
  EXPECT_EQ(rows->Value(), 10);
  Driver->Click(rows, 10, 5);
  Driver->PressKey(VK_END);
  Controls->TypeText("0");
  Driver->Pump(1);
  EXPECT_EQ(Shown(rows), "30");
  EXPECT_EQ(rows->Text(), "30");
  EXPECT_EQ(rows->Value(), 30);
  Driver->PressKey(VK_BACK);
  EXPECT_EQ(Shown(rows), "3");
}
