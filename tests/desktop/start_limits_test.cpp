// Both programs started for real, as a user starts them, where they cannot
// go on. With a limit on their address space too small for what they need:
// each shows a box titled with its own title that says why, on the screen,
// writes the same on stderr, and ends with 1 once the box is closed, instead
// of ending with another library's message or painting nothing. On a
// display that cannot be opened: each says so on stderr and ends with 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/rtl/ScopeExit.h"
#include "tests/desktop/support/XServer.h"
#include "tests/support/AddressSpaceLimit.h"

namespace fs = std::filesystem;

namespace {

// Well above what the programs hold when they check, well below what they
// need to go on.
constexpr rlim_t TightLimit = rlim_t(300) << 20;

struct TStarted {
  pid_t Pid = -1;
  fs::path Stderr;
};

TStarted StartLimited(const std::string& Program, const fs::path& Folder) {
  TStarted s;
  s.Stderr = Folder / "stderr.txt";
  s.Pid = fork();
  if (s.Pid == 0) {
    const int err = open(s.Stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    const rlimit limit{TightLimit, TightLimit};
    setrlimit(RLIMIT_AS, &limit);
    if (chdir(Folder.c_str()) != 0) _exit(126);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return s;
}

// The child's exit status within Seconds (-1: still running, then killed).
int WaitForExit(pid_t Pid, double Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(Pid, &status, WNOHANG) == Pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
  return -1;
}

bool Running(pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) == 0; }

}  // namespace

TEST(StartLimits, TooLittleMemoryIsSaidInABoxAndEndsWithOne) {
  if (!AddressSpaceLimitsWork) GTEST_SKIP() << "address-space limits mean nothing under the address sanitizer";
  struct TProgram {
    const char* Path;
    const char* Title;
  };
  const TProgram programs[] = {{BRASK_KORVEL, "Brask Engine"}, {BRASK_SANDRETH, "Brask Mapmaker"}};
  TXServer x;
  for (const TProgram& p : programs) {
    SCOPED_TRACE(p.Title);
    const fs::path folder = fs::temp_directory_path() / ("start_limits_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const TStarted started = StartLimited(p.Path, folder);
    ASSERT_GT(started.Pid, 0);
    unsigned long box = 0;
    for (int i = 0; i < 600 && !box && Running(started.Pid); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      box = x.WindowTitled(p.Title);
    }
    ASSERT_NE(box, 0u) << "no window titled \"" << p.Title << "\" came up";
    // The box paints its text (a moment for the first paint).
    double ink = 0;
    for (int i = 0; i < 50 && ink < 0.01; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const QRect r = x.Geometry(box);
      ink = InkShare(x.Grab(box, QRect(0, 0, r.width(), r.height())));
    }
    EXPECT_GE(ink, 0.01) << "the box shows no text";
    EXPECT_TRUE(Running(started.Pid)) << "the program ended while its box was up";
    // Closed as its title bar's button closes it.
    x.CloseWindow(box);
    const int code = WaitForExit(started.Pid, 30);
    EXPECT_EQ(code, 1) << "the program's exit status once the box closed (-1: it did not end)";
    std::ifstream in(started.Stderr);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find(std::string(p.Title) + ": cannot start: not enough memory"), std::string::npos) << err;
    fs::remove_all(folder);
  }
}

namespace {

// A display number nobody uses: no server's lock file and no socket.
int FreeDisplayNumber() {
  for (int n = 9100; n < 9900; ++n)
    if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      return n;
  return -1;
}

// An authority file that admits the holders of one cookie to display
// Number (the server then refuses every client without it).
void WriteAuthority(const fs::path& File, int Number) {
  std::string bytes;
  auto counted = [&](const std::string& Field) {
    bytes += static_cast<char>(Field.size() >> 8);
    bytes += static_cast<char>(Field.size() & 0xFF);
    bytes += Field;
  };
  bytes += '\x01';  // FamilyLocal, high byte 0x01 0x00 = 256
  bytes += '\x00';
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  counted(host);
  counted(std::to_string(Number));
  counted("MIT-MAGIC-COOKIE-1");
  counted(std::string("0123456789abcdef", 16));
  std::ofstream(File, std::ios::binary) << bytes;
}

struct TRun {
  int Code = -1;
  std::string Stderr;
};

// Program started with Display as its DISPLAY and Authority as its
// XAUTHORITY, on the X platform, from Folder.
TRun StartOn(const std::string& Program, const std::string& Display, const fs::path& Authority,
             const fs::path& Folder) {
  const fs::path err = Folder / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    setenv("DISPLAY", Display.c_str(), 1);
    setenv("XAUTHORITY", Authority.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (chdir(Folder.c_str()) != 0) _exit(126);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  TRun r;
  r.Code = WaitForExit(pid, 60);
  std::ifstream in(err);
  r.Stderr.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace

// A display that cannot be opened, because no server runs there or because
// its server refuses us: both programs say so, naming it, and end with 1,
// as when no display is named at all, instead of aborting in the window
// system's start-up.
TEST(StartLimits, ADisplayThatCannotBeOpenedIsRefusedWithOne) {
  // The copies of this test that run side by side (one a window manager)
  // take their turns: each looks for free display numbers and starts a
  // server on one, and another copy's server must not stand on the number
  // this one takes for a display where nothing runs.
  const int turn = open("/tmp/brask_start_display.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(turn, 0);
  ASSERT_EQ(flock(turn, LOCK_EX), 0);
  const TScopeExit release([turn] { close(turn); });
  const fs::path folder = fs::temp_directory_path() / ("start_display_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path noAuthority = folder / "empty.auth", authority = folder / "server.auth";
  std::ofstream(noAuthority).close();

  // A server that admits only the holders of its cookie.
  const int refusing = FreeDisplayNumber();
  ASSERT_GT(refusing, 0);
  WriteAuthority(authority, refusing);
  const pid_t server = fork();
  if (server == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", (":" + std::to_string(refusing)).c_str(), "-auth", authority.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(server, 0);
  const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(refusing);
  for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(socket)) << "the refusing server did not start";
  const int absent = FreeDisplayNumber();
  ASSERT_GT(absent, 0);

  struct TProgram {
    const char* Path;
    const char* Title;
  };
  const TProgram programs[] = {{BRASK_KORVEL, "Brask Engine"}, {BRASK_SANDRETH, "Brask Mapmaker"}};
  struct TCase {
    std::string Display;
    std::string Why;
  };
  const TCase cases[] = {
      {":" + std::to_string(absent), "(no display server runs there)"},
      {":" + std::to_string(refusing), "(its server refused the connection)"},
  };
  for (const TProgram& p : programs)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(p.Title) + " on " + c.Display);
      const TRun run = StartOn(p.Path, c.Display, noAuthority, folder);
      EXPECT_EQ(run.Code, 1) << "the exit status (-1: still running after a minute; above 128: a signal)";
      const std::string said =
          std::string(p.Title) + ": cannot start: cannot open the display \"" + c.Display + "\" " + c.Why;
      EXPECT_NE(run.Stderr.find(said), std::string::npos) << run.Stderr;
    }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(folder);
}
