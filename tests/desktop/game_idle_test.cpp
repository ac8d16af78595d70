// The game while nothing is drawn, on a real X display: the open-map dialog
// at start-up waiting for a choice, and the window left after a failed
// start. The frame timer has nothing to do then, and the process sleeps
// between its ticks instead of taking a whole core.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/desktop/GameSession.h"

using namespace korvel;
using namespace game_desktop;

namespace {

// The share of a core the process takes over Seconds.
double CoreShare(TLiveRun& R, double Seconds) {
  const TProcessStats before = ReadProcessStats();
  R.Sleep(Seconds);
  const TProcessStats after = ReadProcessStats();
  return (after.CpuSeconds - before.CpuSeconds) / Seconds;
}

constexpr double kSeconds = 3;
// Well under a core (the loop took all of one), with room for the
// sanitizer build and a busy machine.
constexpr double kMostShare = 0.25;

}  // namespace

TEST(GameIdle, TheOpenMapDialogAtStartUpLetsTheProcessSleep) {
  TPlayFolder folder;
  TLiveRun::Run(RunGame, [&](TLiveRun& R) {
    WaitForOpenMapDialog(R);
    const double share = CoreShare(R, kSeconds);
    std::printf("  the open-map dialog at start-up: %.0f %% of a core\n", share * 100);
    R.Check(share < kMostShare,
            "the process takes " + std::to_string(share) + " of a core while the open-map dialog waits");
    // With a map open the game draws its frames again.
    OpenMapFromDialog(R, "dolina.map");
    const std::int32_t tick = R.OnMain([] { return Form1->State.Tick; });
    R.WaitFor("the game's ticks go on", [&] { return Form1->State.Tick > tick + 10; });
    CloseGame(R);
  });
}

TEST(GameIdle, TheWindowLeftAfterAFailedStartLetsTheProcessSleep) {
  TPlayFolder folder;
  folder.AddFile("data/units/zzz.unt", std::vector<std::uint8_t>(10, 1));
  TLiveRun::Run(RunGame, [&](TLiveRun& R) {
    WaitForPaintedBox(R, "the box at start-up");
    R.X().Key("Return");
    WaitForNoSystemDialog(R, "the box at start-up closes");
    R.WaitSteady("the main window stays, without a map",
                 [] { return FormUp(Form1) && !Form6->Visible() && Form1->State.GameRunning == 0; });
    const double share = CoreShare(R, kSeconds);
    std::printf("  the window after a failed start: %.0f %% of a core\n", share * 100);
    R.Check(share < kMostShare,
            "the process takes " + std::to_string(share) + " of a core in the window left after a failed start");
    CloseGame(R);
  });
}
