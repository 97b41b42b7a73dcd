/*
 * Feeds events through the display and watches how an opened manager reacts: whether it presents,
 * counts itself active, keeps its back surface, and passes events on to a hook installed before
 * it. The hook is read back with SetEventHook, which returns the hook it replaces.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/video/DirectDrawFixture.h"

namespace {

using Event = plat::DisplayEvent;

// The hook's user data must point to a vector of events that outlives the hook.
void NoteEvent(void* events, Event event) { static_cast<std::vector<Event>*>(events)->push_back(event); }

class DirectDrawWindowHookTest : public DirectDrawManagerTest {
 protected:
  // Lets the display deliver `event` to whoever polls it, as the game's
  // window does each frame.
  void Deliver(Event event) {
    m_display->InjectEvent(event);
    while (m_display->PollEvent()) {
    }
  }
};

TEST_F(DirectDrawWindowHookTest, TheSubclassedWindowsEventsReachTheManagerAndTheHookBeforeIt) {
  std::vector<Event> earlier;
  // Installed before the device is opened, so that the manager finds a hook to pass events on to
  // and to put back later.
  m_display->SetEventHook({&NoteEvent, &earlier});
  DirectDrawManager manager;
  OpenDevice(manager);
  Deliver(Event::Deactivated);
  struct Case {
    Event event;
    int presents;
    bool active, hasBack;
  };
  // The order matters: the last Exposed comes after CloseRequested has taken the back surface
  // away, so it presents nothing.
  const Case cases[] = {
      {Event::Exposed, 1, false, true},   // a window shows its back surface again
      {Event::Activated, 0, true, true},  // restores its surfaces
      {Event::Deactivated, 0, false, true},     {Event::Minimized, 0, false, true},
      {Event::CloseRequested, 0, false, false},  // lets go of its surfaces and the window
      {Event::Exposed, 0, false, false},
  };
  for (const Case& c : cases) {
    // Flips are compared as a difference, because opening the device and earlier rows may have
    // flipped already.
    const int flips = m_display->FlipCount();
    Deliver(c.event);
    EXPECT_EQ(m_display->FlipCount() - flips, c.presents) << int(c.event);
    EXPECT_EQ(manager.IsAppActive(), c.active) << int(c.event);
    EXPECT_EQ(manager.GetBackSurface() != nullptr, c.hasBack) << int(c.event);
  }
  EXPECT_EQ(manager.GetWindow(), nullptr);
  // The total is 8, although the test has delivered only 7 events up to here.
  EXPECT_EQ(earlier.size(), 1u + std::size(cases) + 1u) << "the hook that was there sees every event";
  manager.Close();
  Deliver(Event::Exposed);
  const plat::IDisplay::EventHook back = m_display->SetEventHook({});
  EXPECT_EQ(back.procedure, &NoteEvent) << "Close puts the earlier hook back";
  EXPECT_EQ(back.userData, &earlier);
}

TEST_F(DirectDrawWindowHookTest, NothingIsHookedWhenSubclassingIsOffOrInFullScreen) {
  DirectDrawManager unhooked;
  unhooked.SetWindowSubclassing(false);
  OpenDevice(unhooked);
  int flips = m_display->FlipCount();
  Deliver(Event::Exposed);
  EXPECT_EQ(m_display->FlipCount(), flips);
  EXPECT_EQ(m_display->SetEventHook({}).procedure, nullptr);
  unhooked.Close();

  DirectDrawManager fullScreen;
  OpenDevice(fullScreen, DirectDrawManager::kFullScreen);
  flips = m_display->FlipCount();
  Deliver(Event::Exposed);
  EXPECT_EQ(m_display->FlipCount(), flips) << "only a window presents when exposed";
  EXPECT_EQ(fullScreen.UnsubclassWindow(), 1);
  EXPECT_EQ(fullScreen.UnsubclassWindow(), 0) << "nothing left to unsubclass";
}

}  // namespace
