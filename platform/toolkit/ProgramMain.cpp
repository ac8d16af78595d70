#include "platform/toolkit/ProgramMain.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QThreadPool>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/InputDispatch.h"
#include "platform/win/Window.h"

namespace {

// The socket file of a local X display named ":N" or ":N.S" (also with
// "unix" before the colon), or empty for any other name.
std::string LocalXSocket(const std::string& Name) {
  std::string rest = Name;
  if (rest.rfind("unix:", 0) == 0) rest = rest.substr(4);
  if (rest.size() < 2 || rest[0] != ':') return "";
  std::size_t digits = 1;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits == 1 || (digits < rest.size() && rest[digits] != '.')) return "";
  return "/tmp/.X11-unix/X" + rest.substr(1, digits - 1);
}

// Whether something listens on the local socket at Path (with Abstract, on
// the socket of that name outside the file system, where X servers listen
// too).
bool SocketAnswers(const std::string& Path, bool Abstract = false) {
  sockaddr_un address{};
  const std::size_t start = Abstract ? 1 : 0;
  if (Path.empty() || start + Path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + start, Path.c_str(), Path.size());
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + Path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return answered;
}

// Why the X display Name cannot be opened, or empty: a connection is made
// and closed at once, so that a display that is not there or refuses us is
// told before the window system's own start-up, which ends the process on it.
std::string XDisplayFault(const std::string& Name) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(Name.c_str(), &screen);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (!error) return "";
  const std::string shown = "cannot open the display \"" + Name + "\"";
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR: return shown + " (not a display name)";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return shown + " (it has no such screen)";
    default: break;
  }
  const std::string socket = LocalXSocket(Name);
  if (!socket.empty() && (SocketAnswers(socket) || SocketAnswers(socket, true)))
    return shown + " (its server refused the connection)";
  if (!socket.empty()) return shown + " (no display server runs there)";
  return shown + " (no display server answers there, or it refused the connection)";
}

// Why the Wayland display Name cannot be opened, or empty.
std::string WaylandDisplayFault(const std::string& Name) {
  std::string path = Name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "cannot open the display \"" + Name + "\" (XDG_RUNTIME_DIR is not set)";
    path = std::string(runtime) + "/" + Name;
  }
  if (SocketAnswers(path)) return "";
  return "cannot open the display \"" + Name + "\" (no display server answers there)";
}

std::string Setting(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

}  // namespace

std::string MissingDisplay() {
  const std::string platform = Setting("QT_QPA_PLATFORM");
  const std::string x = Setting("DISPLAY");
  const std::string wayland = Setting("WAYLAND_DISPLAY");
  if (platform.rfind("xcb", 0) == 0)
    return x.empty() ? "no display to open the windows on (DISPLAY is not set)" : XDisplayFault(x);
  if (platform.rfind("wayland", 0) == 0)
    return wayland.empty() ? "no display to open the windows on (WAYLAND_DISPLAY is not set)"
                           : WaylandDisplayFault(wayland);
  if (!platform.empty()) return "";
  // The window system's own choice: either kind of display serves.
  if (x.empty() && wayland.empty()) return "no display to open the windows on (DISPLAY is not set)";
  const std::string waylandFault = wayland.empty() ? "" : WaylandDisplayFault(wayland);
  if (!wayland.empty() && waylandFault.empty()) return "";
  return x.empty() ? waylandFault : XDisplayFault(x);
}

int GuardedStart(const std::string& Title, const std::function<int()>& Start) {
  // Every thread that allocates would get a heap arena of its own, each
  // reserving 64 MB of address space; the program's dozen threads (painting
  // workers, sound, window system) allocate little, and two arenas serve
  // them. Without the cap the reservations alone pass a modest limit on the
  // address space, and a thread the system then refuses stops the painting.
  mallopt(M_ARENA_MAX, 2);
  const std::string display = MissingDisplay();
  if (!display.empty()) {
    std::fprintf(stderr, "%s: cannot start: %s\n", Title.c_str(), display.c_str());
    return 1;
  }
  try {
    return Start();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: cannot start: out of memory\n", Title.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: cannot start: %s\n", Title.c_str(), e.what());
  } catch (...) { std::fprintf(stderr, "%s: cannot start\n", Title.c_str()); }
  return 1;
}

namespace {

// Whether Size bytes of address space are still free to take: reserved and
// given back at once, without touching memory, so that only the limit on the
// process's address space (ulimit -v) and the map count decide.
bool AddressSpaceFree(std::size_t Size) {
  void* p = mmap(nullptr, Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, Size);
  return true;
}

// Starts every thread of the shared worker pool that the painting splits
// large image conversions over, and keeps them: a pool thread that the system
// refuses later loses its share of the work, and the paint that waits for it
// never ends. Each task waits until all have come, so each needs a thread of
// its own; whether they all come within a few seconds tells whether the
// threads could be made.
bool WorkerThreadsStarted() {
  static int started = -1;
  if (started >= 0) return started == 1;
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  struct TMeeting {
    std::mutex Mutex;
    std::condition_variable Changed;
    int Arrived = 0;
    bool Released = false;
  };
  auto meeting = std::make_shared<TMeeting>();
  const int wanted = pool->maxThreadCount();
  for (int i = 0; i < wanted; ++i)
    pool->start([meeting] {
      std::unique_lock<std::mutex> lock(meeting->Mutex);
      ++meeting->Arrived;
      meeting->Changed.notify_all();
      meeting->Changed.wait(lock, [&] { return meeting->Released; });
    });
  std::unique_lock<std::mutex> lock(meeting->Mutex);
  const bool all =
      meeting->Changed.wait_for(lock, std::chrono::seconds(10), [&] { return meeting->Arrived == wanted; });
  meeting->Released = true;
  meeting->Changed.notify_all();
  started = all ? 1 : 0;
  return all;
}

}  // namespace

std::string StartShortage(std::size_t Headroom) {
  if (!AddressSpaceFree(Headroom))
    return "not enough memory (the program needs " + std::to_string(Headroom >> 20) +
           " MB more address space than its limit leaves)";
  if (!WorkerThreadsStarted()) return "the system refused the threads the program needs";
  return "";
}

bool StartResourcesReady(const std::string& Title) {
  const std::string why = StartShortage(StartHeadroom);
  if (why.empty()) return true;
  std::fprintf(stderr, "%s: cannot start: %s\n", Title.c_str(), why.c_str());
  if (!IsOffscreenPlatform())
    MessageBoxA(nullptr, ("Cannot start: " + why + ".").c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
  return false;
}

int RunProgram(const std::string& Title, const std::function<void()>& CreateForms) {
  return GuardedStart(Title, [&] {
    TApplication app;
    app.SetTitle(Title);
    if (!StartResourcesReady(Title)) return 1;
    return RunForms(CreateForms);
  });
}

int RunForms(const std::function<void()>& CreateForms) {
  try {
    CreateForms();
  } catch (...) {
    Application->HandleException(Application);
    return 1;
  }
  Application->Run();
  return 0;
}
