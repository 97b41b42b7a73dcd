/*
 * Takes a DirectDrawManager through its life using only the flat functions: create, open, open a
 * device in a window, work with surfaces, destroy. Yes and no travel as the ints 1 and 0.
 */
#include "video/DirectDrawApi.h"

#include <gtest/gtest.h>

#include "tests/video/DirectDrawFixture.h"

namespace {

TEST_F(DirectDrawManagerTest, TheFlatFunctionsDriveTheManager) {
  DirectDrawManager* manager = DDManager_Create();
  ASSERT_EQ(DDManager_Open(manager, DirectDrawManager::kVersion, 0), 1);
  // No device is current until OpenDevice succeeds; after that the index is 0.
  EXPECT_EQ(DDManager_GetCurrentDevice(manager), -1);
  // This has to precede OpenDevice, so that the window is opened without a hook. SetEventHook
  // returns the hook it replaces, which is how the check below sees that none was installed.
  DDManager_SetWindowSubclassing(manager, 0);
  ASSERT_EQ(DDManager_OpenDevice(manager, m_display, DDManager_GetDevice(manager, 0), DirectDrawManager::kWindowed, 0),
            1);
  EXPECT_EQ(DDManager_GetCurrentDevice(manager), 0);
  EXPECT_EQ(DDManager_IsOpen(manager), 1);
  EXPECT_EQ(DDManager_GetWindow(manager), m_display);
  EXPECT_EQ(m_display->SetEventHook({}).procedure, nullptr) << "subclassing was turned off";
  DDManager_SetVerticalSync(manager, 0);
  EXPECT_EQ(DDManager_GetVerticalSync(manager), 0);
  EXPECT_EQ(DDManager_GetWidth(manager), 640);
  CDDSURFACE* record = DDManager_CreateSurfaceObject(manager, 2, 2, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(DDManager_GetRecordSurface(record), record->surface);
  CDDSURFACE stranger;
  stranger.size = 36;
  // The surface is a real one, so only the size can be the reason for the refusal.
  stranger.surface = record->surface;
  EXPECT_EQ(DDManager_GetRecordSurface(&stranger), nullptr) << "a record of another size";
  DDSurfaceDescription description;
  ASSERT_EQ(DDManager_GetSurfaceDescription(manager, record->surface, &description), 1);
  EXPECT_EQ(description.width, 2);
  EXPECT_EQ(description.bitsPerPixel, 16);
  EXPECT_EQ(description.caps, DirectDrawManager::kCapsOffscreenPlain | DirectDrawManager::kCapsSystemMemory);
  EXPECT_EQ(DDManager_DrawSurface(manager, record->surface, 1, 0, 0), 1);
  // The null surface makes the call return 0, and the message ends with the error's detail in
  // brackets.
  EXPECT_EQ(DDManager_SetColorKeyRGB(manager, nullptr, DirectDrawManager::kColorKeySourceBlit, 0, 0, 0, 0), 0);
  EXPECT_STREQ(DDManager_GetLastErrorText(manager), "Direct Draw Manager Error -2360\tBad parameter. (1)");
  DDManager_Destroy(manager);
  EXPECT_EQ(m_display->SetEventHook({}).procedure, nullptr);
}

}  // namespace
