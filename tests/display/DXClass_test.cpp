/*
 * Checks the display code's shared helpers: integer min and max, the library loader that binds
 * named procedures from registered test modules, the result-checking DirectX base, and the chain
 * of window-procedure subclasses on a control. The loader fixture registers two modules before
 * each test and frees every bound library both before and after it, so no binding carries over
 * between tests. The subclass tests send one probe message through a control whose own procedure
 * and every handler append a name to a shared log. The returned log therefore spells out the order
 * in which the chain ran.
 */
#include "display/DXClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Modules.h"
#include "platform/win/testing/ModuleFaults.h"

namespace {

// Two distinct entry points whose addresses the registered modules export, so a bound address can
// be compared with the function it must be.
int EntryOne() { return 1; }
int EntryTwo() { return 2; }

// Casts a test function to the procedure-address type the registry stores and the loader returns,
// so expectations compare like with like.
FARPROC Addr(int (*f)()) { return reinterpret_cast<FARPROC>(f); }

class LibraryLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forgets whatever a previous test bound before registering, so the first bind in each test
    // loads afresh.
    FreeBoundLibraries();
    ModuleRegistry::Register("Fake.dll", {{"One", Addr(&EntryOne)}, {"Two", Addr(&EntryTwo)}});
    ModuleRegistry::Register("Other.dll", {{"One", Addr(&EntryOne)}});
    // Zeroes the load, free and reference counters so each test's counts start from zero.
    ModuleRegistry::ResetCounters();
  }
  void TearDown() override {
    FreeBoundLibraries();
    // Undoes any WithdrawModule a test made, so a withdrawn module is not missing for the next
    // test.
    RestoreModules();
    ModuleRegistry::ResetCounters();
  }
};

// Returns the message of the Exception a failed bind throws, or "no exception" when the bind
// succeeds, so the outcome can be compared as one string.
std::string MessageOf(const std::string& dll, const std::string& proc) {
  try {
    BindLibraryProc(dll, proc);
  } catch (const Exception& e) { return e.Message(); }
  return "no exception";
}

}  // namespace

// Covers both argument orders and the extreme 32-bit values, where the result has to come from a
// comparison alone.
TEST(IntMinMax, Clamp) {
  EXPECT_EQ(IntMax(3, -7), 3);
  EXPECT_EQ(IntMax(-7, 3), 3);
  EXPECT_EQ(IntMin(3, -7), -7);
  EXPECT_EQ(IntMax(INT32_MIN, INT32_MAX), INT32_MAX);
  EXPECT_EQ(IntMin(INT32_MIN, INT32_MAX), INT32_MIN);
}

// Names that differ only in letter case share one loaded module: three binds under three spellings
// leave a load count of 1 and a single reference.
TEST_F(LibraryLoader, OneLoadPerNameWhateverItsSpelling) {
  EXPECT_EQ(BindLibraryProc("Fake.dll", "One"), Addr(&EntryOne));
  EXPECT_EQ(BindLibraryProc("fake.dll", "Two"), Addr(&EntryTwo));
  EXPECT_EQ(BindLibraryProc("FAKE.DLL", "One"), Addr(&EntryOne));
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 1);
  EXPECT_EQ(ModuleRegistry::References("Fake.dll"), 1);
}

// A missing entry point throws the "not loaded" message naming the library, yet the library stays
// loaded: the later bind of Two finds it without a second load.
TEST_F(LibraryLoader, MissingEntryNamesTheLibraryAndKeepsItLoaded) {
  EXPECT_EQ(MessageOf("Fake.dll", "Three"), "Fake.dll not loaded");
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 1);
  EXPECT_EQ(BindLibraryProc("Fake.dll", "Two"), Addr(&EntryTwo));
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 1);
}

// A library that fails to load is not remembered. Each attempt tries again and the message uses
// the spelling the caller gave. Once the module is restored, the next bind loads it exactly once.
// An unregistered name fails the same way.
TEST_F(LibraryLoader, LibraryThatFailsToLoadIsTriedAgain) {
  WithdrawModule("Fake.dll");
  EXPECT_EQ(MessageOf("Fake.dll", "One"), "Fake.dll not loaded");
  EXPECT_EQ(MessageOf("fAKE.dll", "One"), "fAKE.dll not loaded");
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 0);
  RestoreModules();
  EXPECT_EQ(BindLibraryProc("Fake.dll", "One"), Addr(&EntryOne));
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 1);
  EXPECT_EQ(MessageOf("Unknown.dll", "One"), "Unknown.dll not loaded");
}

// Other.dll is bound once and Fake.dll twice under two spellings. One FreeBoundLibraries frees
// each once and drops its reference. A second call frees nothing more, and binding afterwards
// loads again, raising the load count to 2.
TEST_F(LibraryLoader, FreeBoundLibrariesFreesEachOnceAndForgetsThem) {
  BindLibraryProc("Other.dll", "One");
  BindLibraryProc("Fake.dll", "One");
  BindLibraryProc("fake.dll", "Two");
  FreeBoundLibraries();
  EXPECT_EQ(ModuleRegistry::FreeCount("Fake.dll"), 1);
  EXPECT_EQ(ModuleRegistry::FreeCount("Other.dll"), 1);
  EXPECT_EQ(ModuleRegistry::References("Fake.dll"), 0);
  FreeBoundLibraries();
  EXPECT_EQ(ModuleRegistry::FreeCount("Fake.dll"), 1);
  // A new bind loads the library again.
  BindLibraryProc("Fake.dll", "One");
  EXPECT_EQ(ModuleRegistry::LoadCount("Fake.dll"), 2);
}

namespace {
// Counts DoError calls, so the test can see which results Check treats as errors.
class TCountingDirectX : public TDirectX {
 public:
  int Errors = 0;

 protected:
  void DoError() override { ++Errors; }
};
}  // namespace

// Check stores every value as LastResult and calls DoError for each nonzero one, including the
// positive codes S_FALSE and 42. A zero neither counts nor resets the count, as the {0, 2} case
// shows.
TEST(DirectX, CheckRecordsEveryResultAndReportsNonZero) {
  TCountingDirectX dx;
  EXPECT_EQ(dx.LastResult(), 0);
  struct {
    HRESULT value;
    int errorsAfter;
  } cases[] = {{0, 0}, {S_FALSE, 1}, {E_FAIL, 2}, {0, 2}, {42, 3}};
  for (const auto& c : cases) {
    dx.Check(c.value);
    EXPECT_EQ(dx.LastResult(), c.value);
    EXPECT_EQ(dx.Errors, c.errorsAfter);
  }
}

// EDirectXError is caught through the Exception base and keeps the text it was made with.
TEST(DirectX, ErrorIsAnException) {
  try {
    throw EDirectXError("x");
  } catch (const Exception& e) { EXPECT_EQ(e.Message(), "x"); }
}

// Window-procedure subclasses

namespace {

// A message number used only as a marker: the logs record only this message, so other traffic
// through the chain does not disturb them.
constexpr UINT kProbe = 0x8123;

// A control that records the messages its own procedure sees.
class TProbeControl : public TControl {
 public:
  explicit TProbeControl() : TControl(nullptr) {}
  std::vector<std::string>* Log = nullptr;

 protected:
  // Logs "control" for the probe and then lets the base class handle it, so the control's own
  // procedure is the last entry a passed-on message reaches.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == kProbe && Log) Log->push_back("control");
    TControl::WndProc(Message);
  }
};

// A subclass whose handler logs its name and passes the message on.
struct TLoggingSubClass {
  std::string Name;
  // Refers to the caller's log, which must outlive this object.
  std::vector<std::string>& Log;
  // Owning the subclass lets a test take the handler out of the chain by resetting this pointer
  // alone, as RemovalInsideADispatch does.
  std::unique_ptr<TControlSubClass> Sub;
  std::function<void()> During;  // run inside the handler, before passing on
  // When false the handler swallows the message, so older handlers and the control never see it.
  bool PassOn = true;

  TLoggingSubClass(TControl* control, std::string name, std::vector<std::string>& log)
      : Name(std::move(name)), Log(log) {
    // Made last, after Name and Log are set, because from here on the control may route messages
    // to Handle.
    Sub = std::make_unique<TControlSubClass>(control, TSubClassHandler(this, &TLoggingSubClass::Handle));
  }
  // Logs the name for the probe, runs the test's hook, then hands the message on to the next
  // procedure in the chain unless PassOn is false.
  void Handle(TMessage& Message, const TWndMethod& DefWindowProc) {
    if (Message.Msg == kProbe) Log.push_back(Name);
    if (During) During();
    if (PassOn) DefWindowProc(Message);
  }
};

// Clears the log, sends one probe to the control and returns a copy of what was logged.
std::vector<std::string> Send(TProbeControl& control, std::vector<std::string>& log) {
  log.clear();
  control.Perform(kProbe);
  return log;
}

using Names = std::vector<std::string>;

}  // namespace

// Each new subclass goes in front: with a and then b installed, the probe reaches b, a, then the
// control. The first subclass remembers the control's original procedure. Removing the subclasses
// in reverse order puts exactly that procedure back.
TEST(ControlSubClass, HandlersRunNewestFirstAndLastInFirstOutRestoresExactly) {
  std::vector<std::string> log;
  TProbeControl control;
  control.Log = &log;
  const TWndMethod original = control.WindowProc;
  auto a = std::make_unique<TLoggingSubClass>(&control, "a", log);
  EXPECT_TRUE(a->Sub->PreviousWindowProc() == original);
  EXPECT_EQ(a->Sub->Control(), &control);
  auto b = std::make_unique<TLoggingSubClass>(&control, "b", log);
  EXPECT_EQ(Send(control, log), (Names{"b", "a", "control"}));
  b.reset();
  EXPECT_EQ(Send(control, log), (Names{"a", "control"}));
  a.reset();
  EXPECT_TRUE(control.WindowProc == original);
  EXPECT_EQ(Send(control, log), (Names{"control"}));
}

// b is the newest and does not pass the message on, so a and the control never see the probe.
TEST(ControlSubClass, HandlerDecidesWhetherToPassOn) {
  std::vector<std::string> log;
  TProbeControl control;
  control.Log = &log;
  TLoggingSubClass a(&control, "a", log);
  TLoggingSubClass b(&control, "b", log);
  b.PassOn = false;
  EXPECT_EQ(Send(control, log), (Names{"b"}));
}

// Each case installs a, b and c, destroys them in a given order and checks after every step that
// the survivors still run newest first. However they were removed, the original procedure is back
// at the end, and a fresh subclass chains straight onto the control.
TEST(ControlSubClass, OutOfOrderRemovalKeepsTheLiveHandlers) {
  struct {
    const char* what;
    std::vector<int> order;  // which of a, b, c to destroy, in turn
    std::vector<Names> after;
  } cases[] = {
      {"oldest first", {0, 1, 2}, {{"c", "b", "control"}, {"c", "control"}, {"control"}}},
      {"middle first", {1, 0, 2}, {{"c", "a", "control"}, {"c", "control"}, {"control"}}},
      {"middle, newest", {1, 2, 0}, {{"c", "a", "control"}, {"a", "control"}, {"control"}}},
      {"newest first", {2, 1, 0}, {{"b", "a", "control"}, {"a", "control"}, {"control"}}},
      {"oldest, newest", {0, 2, 1}, {{"c", "b", "control"}, {"b", "control"}, {"control"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    TProbeControl control;
    control.Log = &log;
    const TWndMethod original = control.WindowProc;
    std::unique_ptr<TLoggingSubClass> subs[3];
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) subs[i] = std::make_unique<TLoggingSubClass>(&control, names[i], log);
    for (std::size_t step = 0; step < c.order.size(); ++step) {
      // Resetting the owner takes that subclass out of wherever it sits in the chain.
      subs[c.order[step]].reset();
      EXPECT_EQ(Send(control, log), c.after[step]) << c.what << " step " << step;
    }
    EXPECT_TRUE(control.WindowProc == original) << c.what;
    // A new subclass after all that starts a fresh chain.
    TLoggingSubClass d(&control, "d", log);
    EXPECT_EQ(Send(control, log), (Names{"d", "control"})) << c.what;
  }
}

// Handlers are removed while a message is in flight. b removing itself still passes that message
// to a and the control. c removing a, which has not had its turn yet, skips a at once. c removing
// d, which has already run, only changes later messages.
TEST(ControlSubClass, RemovalInsideADispatch) {
  std::vector<std::string> log;
  TProbeControl control;
  control.Log = &log;
  const TWndMethod original = control.WindowProc;
  auto a = std::make_unique<TLoggingSubClass>(&control, "a", log);
  auto b = std::make_unique<TLoggingSubClass>(&control, "b", log);
  // b removes itself while it handles a message, then passes it on.
  b->During = [&] { b->Sub.reset(); };
  EXPECT_EQ(Send(control, log), (Names{"b", "a", "control"}));
  EXPECT_EQ(Send(control, log), (Names{"a", "control"}));  // b is out of the chain
  b->During = nullptr;
  // b's Sub is already gone, so destroying b removes nothing more and a stays in the chain.
  b.reset();
  EXPECT_EQ(Send(control, log), (Names{"a", "control"}));
  // A newer handler removes an older one during the message.
  auto c = std::make_unique<TLoggingSubClass>(&control, "c", log);
  c->During = [&] { a.reset(); };
  EXPECT_EQ(Send(control, log), (Names{"c", "control"}));
  c->During = nullptr;
  EXPECT_EQ(Send(control, log), (Names{"c", "control"}));
  // An older handler removes the newest during the message.
  auto d = std::make_unique<TLoggingSubClass>(&control, "d", log);
  c->During = [&] { d.reset(); };
  EXPECT_EQ(Send(control, log), (Names{"d", "c", "control"}));
  c->During = nullptr;
  EXPECT_EQ(Send(control, log), (Names{"c", "control"}));
  c.reset();
  // With the last subclass gone after removals out of order, the control's original procedure is
  // back.
  EXPECT_TRUE(control.WindowProc == original);
}

// Another party's procedure sits on top of the subclass. Destroying the subclass does not
// overwrite it: the outer procedure still runs and still reaches the control, with a spliced out
// of the path.
TEST(ControlSubClass, AProcedureInstalledOnTopByOthersIsKept) {
  std::vector<std::string> log;
  TProbeControl control;
  control.Log = &log;
  auto a = std::make_unique<TLoggingSubClass>(&control, "a", log);
  const TWndMethod saved = control.WindowProc;
  control.WindowProc = TWndMethod([&](TMessage& m) {
    if (m.Msg == kProbe) log.push_back("other");
    saved(m);
  });
  a.reset();
  EXPECT_EQ(Send(control, log), (Names{"other", "control"}));
}
