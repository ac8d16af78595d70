// The toolkit's input and message boxes, the system's message box and the
// file dialogs, each opened and closed a few hundred times in the real loop
// (no test driver): a use keeps no memory once its dialog has closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Cp1250.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/win/Window.h"
#include "tests/support/HeapInUse.h"

namespace {

// Closes the next dialog that comes up (a toolkit form or a system dialog),
// from inside its loop, as Close does it.
void CloseNextDialog(const std::function<void(QWidget*)>& Close) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, Close] {
    QWidget* up = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isActiveWindow() && w->windowTitle() != QStringLiteral("Main")) up = w;
    if (!up) return;
    poll->stop();
    poll->deleteLater();
    // After the pass that showed it, so that it has painted.
    QTimer::singleShot(0, up, [up, Close] { Close(up); });
  });
  poll->start(1);
}

void CloseWindow(QWidget* W) { W->close(); }
void Reject(QWidget* W) { static_cast<QDialog*>(W)->reject(); }

class TDialogMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    App = std::make_unique<TApplication>();
    App->SetTitle("Brask Engine");
    App->CreateForm(Main);
    Main->SetCaption("Main");
    Main->SetBounds(10, 20, 300, 200);
    Main->Show();
  }
  void TearDown() override { App.reset(); }

  // The bytes the heap grew by over Uses uses of Use, after some to warm up
  // what fills once.
  long KeptOver(int Uses, const std::function<void()>& Use) {
    auto once = [&] {
      Use();
      // Widgets of freed windows go between messages of the application's loop.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (int i = 0; i < 20; ++i) once();
    const long before = static_cast<long>(HeapInUse());
    for (int i = 0; i < Uses; ++i) once();
    return static_cast<long>(HeapInUse()) - before;
  }

  std::unique_ptr<TApplication> App;
  TForm* Main = nullptr;
};

}  // namespace

TEST_F(TDialogMemory, NoDialogKeepsMemoryOnceClosed) {
  TOpenDialog open(nullptr);
  open.SetFilter("Pliki map|*.map");
  open.SetTitle(Utf8ToCp1250("Otwórz mapę"));
  TSaveDialog save(nullptr);
  save.SetFilter("Pliki map|*.map");
  struct TKind {
    const char* Name;
    std::function<void()> Use;
  };
  const TKind kinds[] = {
      {"InputBox",
       [] {
         CloseNextDialog(CloseWindow),
             InputBox(Utf8ToCp1250("Podaj liczbę"), Utf8ToCp1250("Wpisz liczbę od 1 do 9"), "3");
       }},
      {"ShowMessage", [] { CloseNextDialog(CloseWindow), ShowMessage(Utf8ToCp1250("Za dużo jednostek!")); }},
      {"MessageBox",
       [this] {
         CloseNextDialog(CloseWindow),
             App->MessageBox(Utf8ToCp1250("Podałeś niewłaściwe wartości!"), Utf8ToCp1250("Błąd"), MB_OK);
       }},
      {"the open dialog", [&] { CloseNextDialog(Reject), open.Execute(); }},
      {"the save dialog", [&] { CloseNextDialog(Reject), save.Execute(); }},
  };
  constexpr int Uses = 200;
  // Each of these kept 8-17 kB a use in this loop once.
  constexpr long Bound = Uses * 1024;
  for (const TKind& k : kinds) {
    const long kept = KeptOver(Uses, k.Use);
    std::printf("  %s: %+ld bytes over %d uses\n", k.Name, kept, Uses);
    EXPECT_LT(kept, Bound) << k.Name;
  }
}
