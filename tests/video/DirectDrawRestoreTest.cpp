/*
 * Covers what the manager does with surfaces when the display's depth changes, and the display
 * calls around that. A change of depth remakes surfaces that belong to a record, from their file
 * or through the record's own callback, and hands the others to the manager's restore callback
 * with flags saying what they need. The callbacks are plain functions, so they leave what they saw
 * in globals that the fixture clears before each test. The other tests check the default
 * callback's trace, mode records, waiting for the refresh and fitting the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/DebugOutput.h"
#include "tests/video/DirectDrawFixture.h"

namespace {

using M = DirectDrawManager;

// One call of the restore callback. The surface is kept only to compare its address.
struct Restored {
  const CMemorySurface* surface;
  int flags;
  bool operator==(const Restored&) const = default;
};
std::vector<Restored> g_restored;
int g_surfacesCreated = 0;
std::vector<std::string> g_trace;

int NoteRestore(DirectDrawManager*, CMemorySurface* surface, int flags) {
  g_restored.push_back({surface, flags});
  return 1;
}
void CountSurfacesCreated(DirectDrawManager*) { ++g_surfacesCreated; }
// A record's own callback: a new blue surface of 3 x 3.
CMemorySurface* RemakeBlue(void* manager, CDDSURFACE* record, const char*, int flags, uint32_t caps) {
  // Accepts just the call expected for a depth change, with no record passed and the recreate flag
  // alone. Anything else yields no surface.
  if (record != nullptr || flags != M::kRestoreRecreate) return nullptr;
  CMemorySurface* surface = static_cast<M*>(manager)->CreateOffscreenSurface(3, 3, caps);
  // Writes 32-bit pixels, so it relies on the new depth being in force before the callback runs.
  // Nine values fill 3 x 3 pixels with no gap between the rows.
  for (uint32_t i = 0; i < 9; ++i) static_cast<uint32_t*>(surface->pixels)[i] = 0xFF;
  return surface;
}
void KeepTrace(const char* text) { g_trace.emplace_back(text); }

class DirectDrawRestoreTest : public DirectDrawManagerTest {
 protected:
  // The globals outlive a test, so counts and notes from an earlier one have to go first.
  void SetUp() override {
    DirectDrawManagerTest::SetUp();
    g_restored.clear();
    g_surfacesCreated = 0;
    g_trace.clear();
  }
};

TEST_F(DirectDrawRestoreTest, ADepthChangeRebuildsRecordsAndTellsTheCallbackOfTheRest) {
  TestFolder folder;
  const std::string file = WriteBitmap(folder, "red.bmp", BitmapBytes(1, 24, {{0xFF0000}}));
  DirectDrawManager manager;
  // Both callbacks are set before the device opens, because opening it already creates surfaces
  // and is counted once.
  manager.SetRestoreCallback(&NoteRestore);
  manager.SetSurfacesCreatedCallback(&CountSurfacesCreated);
  // Full screen lets the later request for 32 bits take effect; in a window the desktop's 16 bits
  // would win.
  OpenDevice(manager, M::kFullScreen);
  EXPECT_EQ(g_surfacesCreated, 1);
  CDDSURFACE* fromFile = manager.LoadBitmapSurface(nullptr, file.c_str(), 0);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_EQ(manager.SetColorKeyRGB(fromFile->surface, M::kColorKeySourceBlit, 255, 0, 0, 0), 1);
  CDDSURFACE* withCallback = manager.CreateSurfaceObject(2, 2, 0);
  // The surface starts as 2 x 2 and the callback makes 3 x 3, so the width shows later which one
  // the record holds.
  withCallback->restore = &RemakeBlue;
  CMemorySurface* keyed = manager.CreateOffscreenSurface(2, 2, 0);
  const DDColorKey key{};
  ASSERT_EQ(manager.SetColorKey(keyed, M::kColorKeySourceBlit, &key), 1);
  CMemorySurface* plain = manager.CreateOffscreenSurface(2, 2, 0);

  ASSERT_EQ(manager.SetDisplayMode(640, 480, 16, 0), 1);
  EXPECT_TRUE(g_restored.empty()) << "the same depth spoils nothing";
  // This is the display's one 32-bit mode. The count is 2 after both changes, so the move to 640 x
  // 480 at the same depth created no new surfaces.
  ASSERT_EQ(manager.SetDisplayMode(800, 600, 32, 0), 1);
  EXPECT_EQ(g_surfacesCreated, 2);
  // Only the two surfaces without a record arrive, in the order they were created, and the colour
  // key flag is set just for the one that had a key.
  EXPECT_EQ(g_restored,
            (std::vector<Restored>{{keyed, M::kRestoreRecreate | M::kRestoreColorKey}, {plain, M::kRestoreRecreate}}));
  ASSERT_EQ(fromFile->surface->format.bitsPerPixel, 32u) << "reloaded from its file in the new depth";
  EXPECT_EQ(static_cast<const uint32_t*>(fromFile->surface->pixels)[0] & 0xFFFFFF, 0xFF0000u);
  DDColorKey read;
  ASSERT_EQ(manager.GetColorKey(fromFile->surface, &read), 1) << "the key comes back";
  // The key was set on a 16-bit surface, where red is 0xF800. It comes back as the same colour in
  // the new format, not as the old number.
  EXPECT_EQ(read.low & 0xFFFFFF, 0xFF0000u);
  ASSERT_EQ(withCallback->surface->width, 3u) << "the record's callback made its new surface";
  // The record keeps its address and only its surface is exchanged, so a lookup by the new surface
  // finds it.
  EXPECT_EQ(manager.FindSurfaceObject(withCallback->surface), withCallback);
  EXPECT_EQ(manager.GetBackSurface()->format.bitsPerPixel, 32u);
}

TEST_F(DirectDrawRestoreTest, TheDefaultCallbackTracesWhatEachFlagAsks) {
  DirectDrawManager manager;
  manager.SetDebugOutput(true);
  // The sink is shared by the whole process, so the previous one is kept and put back at the end.
  const plat::DebugSink previous = plat::SetDebugSink(&KeepTrace);
  struct Case {
    int flags;
    std::vector<std::string> lines;
  };
  const std::string cannot = "\tCannot restore surface 0x10 and no user function defined...";
  // The general line comes first in each case, followed by one line for each flag, so two flags
  // give three lines.
  const Case cases[] = {
      {M::kRestoreReload, {cannot, "\tSurface only need to be reloaded in surface"}},
      {M::kRestoreRecreate | M::kRestoreColorKey,
       {cannot, "\tSurface need to be deleted, recreated and bitmap reloaded",
        "\tSurface need color key to be redefined"}},
      {M::kRestoreColorKeyIfAny, {cannot, "\tSurface need color key to be redefined if any was defined before"}},
  };
  for (const Case& c : cases) {
    g_trace.clear();
    // 0x10 is no real surface. The callback may only print the address and must not read through
    // it.
    M::DefaultRestoreCallback(&manager, reinterpret_cast<CMemorySurface*>(0x10), c.flags);
    std::vector<std::string> lines;
    for (const std::string& text : g_trace) {
      // Line ends reach the sink as texts of their own and are left out of the comparison.
      if (text != "\n") lines.push_back(text);
    }
    EXPECT_EQ(lines, c.lines) << c.flags;
  }
  plat::SetDebugSink(previous);
}

TEST_F(DirectDrawRestoreTest, DisplayOperationsWithoutAWindowsCounterpartAnswerAsDocumented) {
  DirectDrawManager manager;
  EXPECT_EQ(manager.WaitForVerticalBlank(), 0);
  EXPECT_EQ(manager.GetLastErrorCode(), M::kErrorNotOpen);
  EXPECT_EQ(manager.ReadDirectDrawVersion(), 0) << "no system DirectDraw to read a version from";
  EXPECT_EQ(manager.GetLastErrorCode(), M::kErrorNotInstalled);
  OpenDevice(manager);
  DDModeRecord mode;
  // A record is accepted only with the right size in its first field: 16 is refused as argument 1,
  // while the 20 set below passes.
  mode.size = 16;
  EXPECT_EQ(manager.SetDisplayModeFromRecord(&mode), 0);
  EXPECT_EQ(manager.GetLastErrorDetail(), 1);
  mode = {20, 800, 600, 16, 60};
  ASSERT_EQ(manager.SetDisplayModeFromRecord(&mode), 1);
  EXPECT_EQ(manager.GetRefreshRate(), 60);
  EXPECT_EQ(m_display->Shape().width, 800);
  EXPECT_EQ(manager.GetClipList(), (std::array<int, 4>{0, 0, 800, 600}));

  struct Case {
    const char* what;
    bool vsync, fullScreen;
    int waits;
  };
  // Present waits for one refresh in a window with vertical sync on, and for none in the other two
  // cases. Full screen comes last because the display stays that way.
  for (const Case& c : {Case{"in a window", true, false, 1}, Case{"without vertical sync", false, false, 0},
                        Case{"full screen", true, true, 0}}) {
    manager.SetVerticalSync(c.vsync);
    if (c.fullScreen) {
      ASSERT_EQ(manager.SetFullScreen(), 1);
    }
    // The display counts waits from its start, so only the difference belongs to this Present.
    const int waits = m_display->RefreshWaitCount();
    ASSERT_EQ(manager.Present(), 1) << c.what;
    EXPECT_EQ(m_display->RefreshWaitCount() - waits, c.waits) << c.what;
  }
  const int waits = m_display->RefreshWaitCount();
  // Asked for directly, the wait happens in full screen too, where Present did not wait.
  EXPECT_EQ(manager.WaitForVerticalBlank(), 1);
  EXPECT_EQ(m_display->RefreshWaitCount(), waits + 1);

  // The display is still in full screen here, and fitting the client area takes it back to a
  // window. A width of 0 is refused.
  EXPECT_EQ(manager.FitWindowClient(m_display, 300, 200), 1);
  EXPECT_EQ(m_display->Shape().width, 300);
  EXPECT_FALSE(m_display->Shape().fullScreen);
  EXPECT_EQ(manager.FitWindowClient(m_display, 0, 200), 0);
  manager.FreeDeviceTables();
  EXPECT_EQ(manager.GetDeviceCount(), 0);
}

}  // namespace
