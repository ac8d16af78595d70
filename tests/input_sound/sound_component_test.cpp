// The sound component: initialisation and its order of notifications and
// events, options and the cooperative level, the failures it swallows and
// those it lets pass (up to the loading of a window), its listener list and
// its following of the form's window.
#include <type_traits>

#include "tests/input_sound/sound_fixture.h"

namespace {

// EDXSoundError must stay outside the EDirectSoundError hierarchy. The tests below catch
// EDirectSoundError before Exception, and only then can a component or loader error be told apart
// from a device failure.
static_assert(!std::is_base_of_v<EDirectSoundError, EDXSoundError>);
static_assert(std::is_base_of_v<Exception, EDXSoundError>);

// Looks the name up by the numeric value of Code, so the array has to list the names in the order
// of TSoundNotifyCode's values.
const char* CodeName(TSoundNotifyCode Code) {
  static const char* const names[] = {"snDestroying", "snInitializing", "snInitialize", "snFinalize", "snRestore"};
  return names[Code];
}

class SoundComponentTest : public SoundFixture {
 protected:
  // A listener that writes "Name:code" into Events.
  TSoundNotifyHandler Listener(const std::string& Name) {
    // Each listener gets its own heap int, whose address goes to the handler next to the lambda.
    // Keys keeps these ints alive for the whole test, so two listeners made with the same Name
    // still carry different addresses.
    Keys.push_back(std::make_unique<int>(0));
    return TSoundNotifyHandler(
        [this, Name](TCustomDXSound*, TSoundNotifyCode Code) { Events.push_back(Name + ":" + CodeName(Code)); },
        Keys.back().get());
  }
  // Hooks the four published events into the same Events log that the listeners write to. The
  // tests can then check where each event falls relative to the listener notification of the same
  // step.
  void WatchEvents(TCustomDXSound* Sound) {
    Sound->OnInitializing = TNotifyEvent([this](TObject*) { Events.push_back("OnInitializing"); });
    Sound->OnInitialize = TNotifyEvent([this](TObject*) { Events.push_back("OnInitialize"); });
    Sound->OnFinalize = TNotifyEvent([this](TObject*) { Events.push_back("OnFinalize"); });
    Sound->OnRestore = TNotifyEvent([this](TObject*) { Events.push_back("OnRestore"); });
  }
  // One log shared by listeners and events, cleared by the tests between phases so each
  // expectation sees only one step.
  std::vector<std::string> Events;
  std::vector<std::unique_ptr<int>> Keys;
};

using Strings = std::vector<std::string>;

TEST_F(SoundComponentTest, LoadingInitializesInOrderAndInitializingAgainFinalizesFirst) {
  auto* sound = new TDXSound(Main);
  // BeginLoading holds initialisation back until Loaded, so the watchers and the listener added
  // next are in place before anything is announced. Without a device, AddListener sends nothing.
  sound->BeginLoading();
  WatchEvents(sound);
  sound->AddListener(Listener("L"));
  EXPECT_TRUE(Events.empty());
  sound->Loaded();
  // Listeners hear each step of the start before the matching published event: initializing,
  // initialize, then restore.
  EXPECT_EQ(Events, (Strings{"L:snInitializing", "OnInitializing", "L:snInitialize", "OnInitialize", "L:snRestore",
                             "OnRestore"}));
  ASSERT_TRUE(sound->Initialized());
  EXPECT_EQ(sound->Form(), Main);
  ASSERT_NE(sound->SoundObject(), nullptr);
  EXPECT_EQ(sound->SoundObject()->DXSound(), sound);
  ASSERT_NE(sound->PrimaryBuffer(), nullptr);
  EXPECT_TRUE(sound->PrimaryBuffer()->Caps().dwFlags & DSBCAPS_PRIMARYBUFFER);
  // Without soExclusive in the options, the device gets the normal level, set on the owning form's
  // window.
  EXPECT_EQ(DSoundTest::CooperativeLevel(sound->SoundObject()->IDSound()), DSSCL_NORMAL);
  EXPECT_EQ(DSoundTest::CooperativeWindow(sound->SoundObject()->IDSound()), Main->Handle());

  Events.clear();
  sound->Initialize();
  // Initializing an initialised component first finalizes it. On the way down the published event
  // comes before the listener, the reverse of the way up. A device count of one shows the old
  // device went before the new one was made.
  EXPECT_EQ(Events, (Strings{"OnFinalize", "L:snFinalize", "L:snInitializing", "OnInitializing", "L:snInitialize",
                             "OnInitialize", "L:snRestore", "OnRestore"}));
  EXPECT_EQ(DSoundTest::DeviceCount(), 1);

  Events.clear();
  sound->Finalize();
  EXPECT_EQ(Events, (Strings{"OnFinalize", "L:snFinalize"}));
  EXPECT_FALSE(sound->Initialized());
  EXPECT_EQ(sound->SoundObject(), nullptr);
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);
  // Restore and a second Finalize do nothing now.
  Events.clear();
  sound->Restore();
  sound->Finalize();
  EXPECT_TRUE(Events.empty());
  // Deleting an uninitialised component gives its listeners only snDestroying, with no finalize
  // step.
  delete sound;
  EXPECT_EQ(Events, (Strings{"L:snDestroying"}));
}

TEST_F(SoundComponentTest, FinalizeReleasesTheDeviceEvenWhenOnFinalizeRaises) {
  auto* sound = MakeSound(Main, {soExclusive});
  auto* list = MakeList(Main, sound, {"a"});
  // Playing makes a duplicate voice, so the release checked below covers duplicates as well as the
  // static buffer.
  list->Items()->Items(0)->Play(false);
  sound->AddListener(Listener("L"));
  Events.clear();
  sound->OnFinalize = TNotifyEvent([](TObject*) { throw EDXSoundError("handler failed"); });
  // Clearing the options while initialised leaves soExclusive in the effective options (see the
  // options test). Finalize must still bring the effective options back to the stored empty set,
  // even when the handler raises.
  sound->SetOptions({});
  EXPECT_THROW(sound->Finalize(), EDXSoundError);
  // OnFinalize was replaced by a raising handler and so logs nothing. The listener is still told,
  // and the device and voices are still released before the error comes out.
  EXPECT_EQ(Events, (Strings{"L:snFinalize"}));
  EXPECT_FALSE(sound->Initialized());
  EXPECT_FALSE(list->Items()->Items(0)->Attached());
  EXPECT_TRUE(sound->EffectiveOptions() == TDXSoundOptions());
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);
  EXPECT_EQ(DSoundTest::VoiceCount(), 0);
  // The component still goes quietly.
  delete sound;
  EXPECT_EQ(list->DXSound(), nullptr);
}

TEST_F(SoundComponentTest, NoAutoInitializeOrDesigningLeavesTheDeviceAlone) {
  // AutoInitialize false: Loaded on this component must not make a device.
  MakeSound(Main, {}, false);
  auto* designed = new TDXSound(Main);
  // A component in design state does not initialise in Loaded either. The device count afterwards
  // covers both components.
  designed->SetDesigning(true);
  designed->BeginLoading();
  designed->Loaded();
  EXPECT_FALSE(designed->Initialized());
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);
}

TEST_F(SoundComponentTest, OptionsAndTheCooperativeLevel) {
  auto* sound = MakeSound(Main, {soExclusive, soGlobalFocus});
  ASSERT_TRUE(sound->Initialized());
  EXPECT_EQ(DSoundTest::CooperativeLevel(sound->SoundObject()->IDSound()), DSSCL_EXCLUSIVE);
  EXPECT_TRUE(sound->SoundObject()->GlobalFocus());

  // soExclusive stays as it was while initialised; the focus flags follow.
  sound->SetOptions({soStickyFocus});
  EXPECT_TRUE(sound->Options() == TDXSoundOptions({soStickyFocus}));
  EXPECT_TRUE(sound->EffectiveOptions() == TDXSoundOptions({soStickyFocus, soExclusive}));
  EXPECT_TRUE(sound->SoundObject()->StickyFocus());
  EXPECT_FALSE(sound->SoundObject()->GlobalFocus());
  sound->SetOptions({});
  EXPECT_TRUE(sound->EffectiveOptions() == TDXSoundOptions({soExclusive}));
  EXPECT_EQ(DSoundTest::CooperativeLevel(sound->SoundObject()->IDSound()), DSSCL_EXCLUSIVE);

  // Once finalised, the effective options are the stored ones again. The next Initialize therefore
  // drops the exclusive level that the old set kept.
  sound->Finalize();
  EXPECT_TRUE(sound->EffectiveOptions() == sound->Options());
  sound->Initialize();
  EXPECT_EQ(DSoundTest::CooperativeLevel(sound->SoundObject()->IDSound()), DSSCL_NORMAL);
}

TEST_F(SoundComponentTest, StoredStickyFocusReachesTheBuffers) {
  for (TDXSoundOptions options : {TDXSoundOptions{soStickyFocus}, TDXSoundOptions{soGlobalFocus}}) {
    auto* sound = MakeSound(Main, options);
    auto* list = MakeList(Main, sound, {"a"});
    TDirectSoundBuffer* buffer = list->Items()->Items(0)->StaticBuffer();
    ASSERT_NE(buffer, nullptr);
    // Each pass stores a single focus option, and the static buffer must carry exactly the
    // matching focus flag and not the other one.
    const DWORD expected = options.Contains(soStickyFocus) ? DSBCAPS_STICKYFOCUS : DSBCAPS_GLOBALFOCUS;
    EXPECT_EQ(buffer->Caps().dwFlags & (DSBCAPS_STICKYFOCUS | DSBCAPS_GLOBALFOCUS), expected);
    delete list;
    delete sound;
  }
}

TEST_F(SoundComponentTest, WithoutADeviceTheWindowRunsSilent) {
  // The next device creation fails with no driver. Loaded swallows this, and the component stays
  // uninitialised.
  DSoundTest::InjectFault(DSoundTest::TFault::Create, DSERR_NODRIVER);
  auto* sound = new TDXSound(Main);
  sound->BeginLoading();
  WatchEvents(sound);
  sound->AddListener(Listener("L"));
  EXPECT_NO_THROW(sound->Loaded());
  EXPECT_FALSE(sound->Initialized());
  EXPECT_EQ(sound->SoundObject(), nullptr);
  // Only the start is announced, then the listener's snFinalize. OnInitialize, OnRestore and
  // OnFinalize do not appear here.
  EXPECT_EQ(Events, (Strings{"L:snInitializing", "OnInitializing", "L:snFinalize"}));
  // Called directly, the device's error is passed on.
  DSoundTest::InjectFault(DSoundTest::TFault::Create, DSERR_NODRIVER);
  // Outside loading the same device failure is not swallowed: Initialize raises EDirectSoundError
  // and leaves no device behind.
  EXPECT_THROW(sound->Initialize(), EDirectSoundError);
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);
}

TEST_F(SoundComponentTest, FailuresThatLoadingPassesOn) {
  // No form up the owner chain.
  TComponent plainOwner(nullptr);
  // The owner is a plain component, so the search for a form up the owner chain fails in Loaded
  // before any device is made.
  auto* orphan = new TDXSound(&plainOwner);
  orphan->BeginLoading();
  try {
    orphan->Loaded();
    ADD_FAILURE() << "no exception";
  } catch (const EDXSoundError& e) { EXPECT_EQ(e.Message(), "Form not found"); }
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);

  // No primary buffer: finalised, device released, error passed on.
  auto* sound = new TDXSound(Main);
  sound->BeginLoading();
  sound->AddListener(Listener("L"));
  // The device is made, but its primary buffer is not. Unlike a missing device, this reaches the
  // caller from Loaded after the component has finalized and released the device.
  DSoundTest::InjectFault(DSoundTest::TFault::CreateBuffer, DSERR_ALLOCATED);
  try {
    sound->Loaded();
    ADD_FAILURE() << "no exception";
  } catch (const EDXSoundError& e) { EXPECT_EQ(e.Message(), "Primary Buffer cannot be made"); }
  EXPECT_FALSE(sound->Initialized());
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);
  // No watchers were set on this component, so the log holds only the listener's start and
  // finalize.
  EXPECT_EQ(Events, (Strings{"L:snInitializing", "L:snFinalize"}));

  // No library: the loader's error.
  FreeBoundLibraries();
  // With the bound library freed and the module withdrawn, the next load of "DSound.dll" fails.
  // The loader error is an Exception but not an EDirectSoundError, so it comes out of Initialize.
  WithdrawModule("DSound.dll");
  try {
    sound->Initialize();
    ADD_FAILURE() << "no exception";
  } catch (const EDirectSoundError&) { ADD_FAILURE() << "taken for a device failure"; } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "DSound.dll not loaded");
  }
}

// The game's main window as its stored data makes it: the wave list first,
// bound to the sound component, then the sound component; Loaded on each.
class TSoundForm : public TForm {
 public:
  // Follows the order a stored window is read in: both components enter loading, the list's items
  // and its binding are set, then Loaded runs on the list before the sound component.
  explicit TSoundForm(TComponent* AOwner) : TForm(AOwner) {
    DXWaveList1 = new TDXWaveList(this);
    DXWaveList1->SetName("DXWaveList1");
    DXSound1 = new TDXSound(this);
    DXSound1->SetName("DXSound1");
    DXWaveList1->BeginLoading();
    DXSound1->BeginLoading();
    for (const char* name : {"position", "warrior", "archer"}) {
      auto* item = static_cast<TWaveCollectionItem*>(DXWaveList1->Items()->Add());
      item->SetName(name);
      SoundFixture::FillWave(*item->Wave(), 1, 11025, 8, 900);
    }
    // The binding is made while both are still loading. The waves can only be attached once
    // DXSound1's Loaded has initialised the device, which the test checks after CreateForm.
    DXWaveList1->SetDXSound(DXSound1);
    DXWaveList1->Loaded();
    DXSound1->Loaded();
  }
  TDXWaveList* DXWaveList1;
  TDXSound* DXSound1;
};

TEST_F(SoundComponentTest, WindowLoadingAttachesTheWavesOrFailsWithoutTheLibrary) {
  TSoundForm* form = nullptr;
  App->CreateForm(form);
  ASSERT_TRUE(form->DXSound1->Initialized());
  TWaveCollection* items = form->DXWaveList1->Items();
  for (int i = 0; i < items->Count(); ++i) {
    EXPECT_TRUE(items->Items(i)->Attached());
    ASSERT_NE(items->Items(i)->StaticBuffer(), nullptr);
    EXPECT_NE(items->Items(i)->StaticBuffer()->IBuffer(), nullptr);
  }
  // One static buffer per item: three voices. The primary buffer does not count as a voice.
  EXPECT_EQ(DSoundTest::VoiceCount(), 3);
  items->Items(1)->Play(false);
  // Playing a static buffer adds one duplicate voice to the item.
  EXPECT_EQ(items->Items(1)->DuplicateCount(), 1);
  form->Free();
  // Freeing the form releases the duplicate, the static buffers and the device.
  EXPECT_EQ(DSoundTest::VoiceCount(), 0);
  EXPECT_EQ(DSoundTest::DeviceCount(), 0);

  // Without a device the window loads and plays nothing.
  DSoundTest::InjectFault(DSoundTest::TFault::Create, DSERR_NODRIVER);
  App->CreateForm(form);
  EXPECT_FALSE(form->DXSound1->Initialized());
  // With no device, Play raises nothing and attaches nothing.
  form->DXWaveList1->Items()->Items(0)->Play(false);
  EXPECT_FALSE(form->DXWaveList1->Items()->Items(0)->Attached());
  EXPECT_EQ(DSoundTest::VoiceCount(), 0);
  form->Free();

  // Without the library the window does not load.
  FreeBoundLibraries();
  WithdrawModule("DSound.dll");
  try {
    // A missing library is not swallowed by loading, unlike a missing device: CreateForm raises
    // the loader error.
    App->CreateForm(form);
    ADD_FAILURE() << "the window loaded";
  } catch (const EDirectSoundError&) { ADD_FAILURE() << "taken for a device failure"; } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "DSound.dll not loaded");
  }
}

TEST_F(SoundComponentTest, Listeners) {
  auto* sound = MakeSound(Main, {}, false);
  const TSoundNotifyHandler a = Listener("A"), b = Listener("B");
  sound->AddListener(a);
  sound->AddListener(b);
  sound->AddListener(a);  // moves to the end: one record
  EXPECT_EQ(sound->ListenerCount(), 2);
  EXPECT_TRUE(Events.empty());
  // Listeners are called from the most recently added back to the first. Adding a again moved it
  // behind b, so a is called first.
  sound->NotifyListeners(snRestore);
  EXPECT_EQ(Events, (Strings{"A:snRestore", "B:snRestore"}));

  sound->Initialize();
  Events.clear();
  // Adding a listener that is already present while initialised takes only that listener down and
  // up again (finalize, initialize, restore). The list still has two records.
  sound->AddListener(b);
  EXPECT_EQ(Events, (Strings{"B:snFinalize", "B:snInitialize", "B:snRestore"}));
  EXPECT_EQ(sound->ListenerCount(), 2);
  Events.clear();
  sound->RemoveListener(a);
  // Removing a while initialised sends it snFinalize. The second removal finds nothing and sends
  // nothing.
  sound->RemoveListener(a);
  EXPECT_EQ(Events, (Strings{"A:snFinalize"}));
  EXPECT_EQ(sound->ListenerCount(), 1);
}

TEST_F(SoundComponentTest, ListenersLeavingWhileCalledAreNotCalledAgain) {
  auto* sound = MakeSound(Main, {}, false);
  const TSoundNotifyHandler a = Listener("A"), b = Listener("B");
  int key = 0;
  TSoundNotifyHandler self;
  // The last registered listener takes itself and the one before it out.
  self = TSoundNotifyHandler(
      [&, sound](TCustomDXSound*, TSoundNotifyCode Code) {
        Events.push_back(std::string("C:") + CodeName(Code));
        // Removal during a notification must not disturb the walk. C, called first as the last
        // added, removes itself and b, so b is skipped and a is still called.
        sound->RemoveListener(self);
        sound->RemoveListener(b);
      },
      &key);
  sound->AddListener(a);
  sound->AddListener(b);
  sound->AddListener(self);
  sound->NotifyListeners(snRestore);
  EXPECT_EQ(Events, (Strings{"C:snRestore", "A:snRestore"}));
  // Only a is left in the list.
  EXPECT_EQ(sound->ListenerCount(), 1);
}

// A form whose window can be made again, as when its style changes.
class TRecreatableForm : public TForm {
 public:
  using TForm::TForm;
  // Destroying the handle and asking for one again gives the form a new window with the same form
  // object.
  void Recreate() {
    DestroyHandle();
    HandleNeeded();
  }
};

TEST_F(SoundComponentTest, NewWindowOfTheFormGetsTheCooperativeLevelWithoutANewHook) {
  UseSpy();
  TRecreatableForm* form = nullptr;
  App->CreateForm(form);
  // Kept so the test can check that Finalize hands the form back its own window procedure.
  const TWndMethod original = form->WindowProc;
  auto* sound = MakeSound(form, {soExclusive});
  ASSERT_TRUE(sound->Initialized());
  SoundSpy::Log().clear();
  form->Recreate();
  // The spy logs one cooperative-level call on the device, made for the new window.
  EXPECT_EQ(SoundSpy::Log(), (Strings{"SetCooperativeLevel#0(3)"}));
  EXPECT_NE(form->Handle(), nullptr);
  // Once more: still one call per window.
  SoundSpy::Log().clear();
  form->Recreate();
  // A second new window still brings a single call, so the window hook was not installed twice.
  EXPECT_EQ(SoundSpy::Log().size(), 1u);
  // Finalizing takes the one hook out and gives back the form's own procedure.
  sound->Finalize();
  EXPECT_TRUE(form->WindowProc == original);
  form->Free();
}

TEST_F(SoundComponentTest, SoundComponentGoingFirstUnbindsTheWaveList) {
  auto* sound = MakeSound(Main);
  auto* list = MakeList(Main, sound, {"a", "b"});
  list->Items()->Items(0)->Play(false);
  // Two static buffers plus the duplicate made by the play.
  EXPECT_EQ(DSoundTest::VoiceCount(), 3);
  // The sound component goes before the list, and the list must drop its binding, its items'
  // buffers and their duplicates.
  delete sound;
  EXPECT_EQ(list->DXSound(), nullptr);
  EXPECT_EQ(list->Items()->DXSound(), nullptr);
  EXPECT_FALSE(list->Items()->Items(0)->Attached());
  EXPECT_EQ(list->Items()->Items(0)->StaticBuffer(), nullptr);
  EXPECT_EQ(list->Items()->Items(0)->DuplicateCount(), 0);
  EXPECT_EQ(DSoundTest::VoiceCount(), 0);
}

TEST_F(SoundComponentTest, StoredProperties) {
  auto* sound = new TDXSound(Main);
  sound->SetAutoInitialize(false);
  sound->SetOptions({soStickyFocus, soExclusive});
  sound->SetTag(7);
  TMemoryStream stream;
  // Writes the stored properties and reads them into a fresh component. AutoInitialize, Options
  // and Tag must survive the round trip.
  WritePersistentProperties(&stream, sound);
  stream.SetPosition(0);
  auto* read = new TDXSound(Main);
  ReadPersistentProperties(&stream, read);
  EXPECT_FALSE(read->AutoInitialize());
  EXPECT_TRUE(read->Options() == TDXSoundOptions({soStickyFocus, soExclusive}));
  EXPECT_EQ(read->Tag(), 7);
}

}  // namespace
