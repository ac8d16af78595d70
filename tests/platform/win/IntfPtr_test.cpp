#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Unknown.h"

namespace {

// Counts its references; the test owns it, so a count going wrong shows as a
// number instead of a double free.
struct TCounted : IUnknown {
  int Refs = 1;
  int Releases = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return static_cast<ULONG>(++Refs); }
  ULONG Release() override {
    ++Releases;
    return static_cast<ULONG>(--Refs);
  }
};

// A function that makes an interface the way the stand-ins do: through an
// out-parameter, with one reference for the caller.
HRESULT Make(TCounted* Source, IUnknown** Out) {
  *Out = Source;
  return S_OK;
}

bool EarlyReturn(TCounted& Intf, bool Leave) {
  TIntfPtr<IUnknown> held(&Intf);
  if (Leave) return false;
  return held != nullptr;
}

}  // namespace

TEST(IntfPtr, ReleasesOnceOnEveryWayOut) {
  struct TCase {
    std::string Name;
    std::function<void(TCounted&)> Run;
  };
  const std::vector<TCase> cases = {
      {"end of scope", [](TCounted& c) { TIntfPtr<IUnknown> held(&c); }},
      {"early return", [](TCounted& c) { EarlyReturn(c, true); }},
      {"exception",
       [](TCounted& c) {
         try {
           TIntfPtr<IUnknown> held(&c);
           throw std::runtime_error("fails");
         } catch (const std::runtime_error&) {}
       }},
      {"moved into another holder",
       [](TCounted& c) {
         TIntfPtr<IUnknown> first(&c);
         TIntfPtr<IUnknown> second(std::move(first));
         EXPECT_EQ(first.Get(), nullptr);
         EXPECT_EQ(c.Releases, 0);
       }},
      {"move-assigned over an empty holder",
       [](TCounted& c) {
         TIntfPtr<IUnknown> first(&c);
         TIntfPtr<IUnknown> second;
         second = std::move(first);
         EXPECT_EQ(c.Releases, 0);
       }},
      {"reset, then the holder goes",
       [](TCounted& c) {
         TIntfPtr<IUnknown> held(&c);
         held.Reset();
         EXPECT_EQ(c.Releases, 1);
       }},
      {"filled through Put",
       [](TCounted& c) {
         TIntfPtr<IUnknown> held;
         ASSERT_EQ(Make(&c, held.Put()), S_OK);
         EXPECT_EQ(held.Get(), &c);
       }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TCounted counted;
    test.Run(counted);
    EXPECT_EQ(counted.Releases, 1);
    EXPECT_EQ(counted.Refs, 0);
  }
}

TEST(IntfPtr, GivingAnotherOrDetachingLetsGoOfTheRightOne) {
  TCounted a, b;
  {
    TIntfPtr<IUnknown> held(&a);
    held.Reset(&b);
    EXPECT_EQ(a.Releases, 1);
    EXPECT_EQ(b.Releases, 0);
    TIntfPtr<IUnknown> other(&a);
    held = std::move(other);  // b goes, a is held again
    EXPECT_EQ(b.Releases, 1);
    EXPECT_EQ(held.Detach(), &a);
    EXPECT_EQ(held.Put(), held.Put());  // nothing held: nothing released
  }
  EXPECT_EQ(a.Releases, 1);
  EXPECT_EQ(b.Releases, 1);
}

TEST(IntfPtr, ReleaseSeesTheHolderAlreadyEmpty) {
  // A Release that reaches back into the holder (an object that drops its
  // owner's references as it goes) finds nothing left to release twice.
  struct TReentrant : TCounted {
    TIntfPtr<IUnknown>* Holder = nullptr;
    IUnknown* SeenInRelease = reinterpret_cast<IUnknown*>(1);
    ULONG Release() override {
      SeenInRelease = Holder->Get();
      return TCounted::Release();
    }
  } intf;
  TIntfPtr<IUnknown> held(&intf);
  intf.Holder = &held;
  held.Reset();
  EXPECT_EQ(intf.SeenInRelease, nullptr);
  EXPECT_EQ(intf.Releases, 1);
}
