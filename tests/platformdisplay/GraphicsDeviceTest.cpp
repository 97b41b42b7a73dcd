/*
 * Builds a throwaway devices folder for each case and checks that a card node, a render node or
 * nvidiactl counts as a graphics device, while bare folders and other nodes do not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/display/GraphicsDevice.h"
#include "tests/TestFolder.h"

namespace {

// The nodes a devices folder holds, and whether OpenGL could draw with a
// device there.
TEST(GraphicsDeviceTest, OnlyADisplayNodeOrNvidiasControlDeviceCounts) {
  struct Case {
    const char* what;
    std::vector<const char*> nodes;
    bool device;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"an empty dri folder", {"dri/"}, false},
      {"only the dri folder's by-path links", {"dri/by-path/"}, false},
      {"a card node", {"dri/card0"}, true},
      {"a render node", {"dri/renderD128"}, true},
      {"NVIDIA's control device", {"nvidiactl"}, true},
      {"an unrelated device", {"null", "fb0"}, false},
  };
  for (const Case& c : cases) {
    TestFolder devices;
    for (const char* node : c.nodes) {
      const std::filesystem::path path = devices / node;
      std::filesystem::create_directories(path.parent_path());
      // "dri/by-path/" has an empty filename, so only its folders are made; "dri/card0" goes on to
      // become a file.
      if (path.filename().empty()) continue;
      // An ordinary one-byte file plays the node, so no real device is needed.
      std::ofstream(path).put('\0');
    }
    EXPECT_EQ(plat::HasGraphicsDevice(devices.Path().string()), c.device) << c.what;
  }
}

}  // namespace
