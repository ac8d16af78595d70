#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/toolkit/ControlRef.h"
#include "platform/toolkit/Controls.h"
#include "platform/win/Messages.h"

namespace {

std::vector<std::string> gLog;

// A control without a window that says what reaches it. The storage is fixed
// so that a test can free one and make the next at the very same address.
class TProbe : public TControl {
 public:
  explicit TProbe(const std::string& Tag, bool ReplaceOnClick = false)
      : TControl(nullptr), FTag(Tag), FReplaceOnClick(ReplaceOnClick) {}

 protected:
  void Click() override {
    gLog.push_back(FTag + " click");
    if (FReplaceOnClick) {
      // The handler frees its control and another one takes its place.
      void* place = this;
      this->~TProbe();
      new (place) TProbe("second");
    }
  }
  void MouseUp(TMouseButton, TShiftState, int, int) override { gLog.push_back(FTag + " up"); }

 private:
  std::string FTag;
  bool FReplaceOnClick;
};

struct TSlot {
  alignas(TProbe) unsigned char Bytes[sizeof(TProbe)];
  TProbe* Make(const std::string& Tag, bool ReplaceOnClick = false) { return new (Bytes) TProbe(Tag, ReplaceOnClick); }
};

}  // namespace

TEST(ControlRef, AControlMadeWhereAFreedOneWasIsAnotherControl) {
  TSlot slot;
  TProbe* first = slot.Make("first");
  const TControlRef<TProbe> firstRef(first);
  const TControlRef<TControl> asBase(firstRef);
  EXPECT_TRUE(firstRef.Alive());
  EXPECT_EQ(firstRef.Get(), first);
  EXPECT_TRUE(asBase.Alive());

  first->~TProbe();
  EXPECT_FALSE(firstRef.Alive());
  EXPECT_EQ(firstRef.Get(), nullptr);

  TProbe* second = slot.Make("second");
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_FALSE(firstRef.Alive());
  EXPECT_FALSE(asBase.Alive());
  EXPECT_EQ(static_cast<TProbe*>(firstRef), nullptr);
  const TControlRef<TProbe> secondRef(second);
  EXPECT_TRUE(secondRef.Alive());
  second->~TProbe();
  EXPECT_FALSE(secondRef.Alive());

  EXPECT_FALSE(TControlRef<TControl>().Alive());
  EXPECT_FALSE(TControlRef<TControl>(nullptr).Alive());
}

TEST(ControlRef, AClickThatFreesItsControlEndsTheMessageEvenWhenAnotherTakesItsPlace) {
  gLog.clear();
  TSlot slot;
  TProbe* probe = slot.Make("first", true);
  probe->SetBounds(0, 0, 10, 10);
  probe->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  probe->Perform(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  // The release belonged to the freed control: the one made in its place
  // hears nothing of it.
  EXPECT_EQ(gLog, (std::vector<std::string>{"first click"}));
  reinterpret_cast<TProbe*>(slot.Bytes)->~TProbe();
}

TEST(ControlRef, RefsOfAListSeeTheControlsFreedWhileGoingThroughIt) {
  TSlot a, b;
  std::vector<TControl*> controls{a.Make("a"), b.Make("b")};
  std::vector<TControl*> seen;
  for (TControl* c : RefsOf(controls)) {
    seen.push_back(c);
    if (c == controls[0]) {
      controls[1]->~TControl();
      b.Make("b again");
    }
  }
  EXPECT_EQ(seen, (std::vector<TControl*>{controls[0], nullptr}));
  controls[0]->~TControl();
  controls[1]->~TControl();
}
