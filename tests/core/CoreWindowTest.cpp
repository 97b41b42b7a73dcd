/*
 * Tests how the core opens its display from the options in config.ini, and how a display driver
 * and device are selected. Each test writes a configuration, makes a new core from it and looks at
 * the result in the headless display, the log or the file written back. The display backends,
 * input state, scheduler and message queue are global, so the fixture sets them up and clears them
 * around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "CoreFakes.h"
#include "base/Task.h"
#include "core/DisplaySelection.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "platform/system/Messages.h"

namespace coretest {
namespace {

// The core's display over headless backends.
class CoreWindowTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto display = std::make_unique<plat::HeadlessDisplay>();
    // The raw pointer is kept before ownership moves to the installed backends; it is valid until
    // TearDown replaces them.
    m_display = display.get();
    InstallDisplayBackends(std::move(display), std::make_unique<plat::HeadlessInput>());
    ResetInputState();
  }
  void TearDown() override {
    // The base teardown comes first, while the backends are still installed, and the global state
    // is cleared after it.
    CoreTest::TearDown();
    ResetInputState();
    InstallDisplayBackends(nullptr, nullptr);
    CTask::ResetScheduler();
    plat::ClearMessages();
  }

  // Reads the file afresh from disk, so it shows what the core wrote back.
  std::string Config() const {
    std::ifstream in(m_folder / "config.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Looks for the text anywhere in a line, so a test can give just part of a message.
  bool Logged(const std::string& text) const {
    return std::any_of(LogLines().begin(), LogLines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  plat::HeadlessDisplay* m_display = nullptr;
};

TEST_F(CoreWindowTest, TheDisplayOptionsChooseSizeDepthAndFullScreen) {
  // Resolution 2 stands for 1024x768, as the width and height checks show.
  WriteConfig("[OPTION]\nbFullScreen=1\nbScreenResolution=2\nbUse32BitsScreen=1\n");
  ASSERT_TRUE(MakeCore().CreateWindow());
  EXPECT_TRUE(Core().IsDisplayActive());
  EXPECT_TRUE(m_display->Shape().fullScreen);
  EXPECT_EQ(m_display->Shape().width, 1024);
  EXPECT_EQ(CDirectDrawWindow::BackSurface.height, 768u);
  EXPECT_EQ(Core().GetScreenFormatId(), PIXEL_X8R8G8B8);
  EXPECT_EQ(Config().find("bUse32BitsScreen=0"), std::string::npos) << "full screen writes nothing back";
}

TEST_F(CoreWindowTest, TheVSyncOptionReachesTheDisplayAndIsOnUnlessZero) {
  struct Case {
    const char* option;
    bool vsync;
  };
  const Case cases[] = {{"", true}, {"bVSync=1\n", true}, {"bVSync=0\n", false}};
  for (const Case& c : cases) {
    // The display starts at the opposite setting, so a match proves that the option was applied
    // and not merely left over.
    m_display->SetVSync(!c.vsync);
    WriteConfig("[OPTION]\n" + std::string(c.option));
    ASSERT_TRUE(MakeCore().CreateWindow());
    EXPECT_EQ(Core().UseVSync(), c.vsync) << c.option;
    EXPECT_EQ(m_display->IsVSync(), c.vsync) << c.option;
  }
}

TEST_F(CoreWindowTest, AWindowWritesTheDesktopDepthBack) {
  struct Case {
    int desktopBits;
    const char* asked;
    const char* written;
    int formatId;
  };
  // Each case asks for the depth the desktop does not have. On a 16-bit desktop a request for 32
  // bits is rewritten as 0, and the other way round.
  const Case cases[] = {{16, "1", "bUse32BitsScreen=0", PIXEL_R5G6B5}, {32, "0", "bUse32BitsScreen=1", PIXEL_X8R8G8B8}};
  for (const Case& c : cases) {
    m_display->SetDesktopMode({1280, 1024, c.desktopBits});
    WriteConfig(std::string("[OPTION]\nbUse32BitsScreen=") + c.asked + "\n");
    ASSERT_TRUE(MakeCore().CreateWindow());
    EXPECT_FALSE(m_display->Shape().fullScreen);
    EXPECT_NE(Config().find(c.written), std::string::npos) << Config();
    EXPECT_EQ(Core().GetScreenFormatId(), c.formatId);
  }
}

TEST_F(CoreWindowTest, AModeTheDisplayCannotGiveFallsBackTo1024x768) {
  // Resolution 3 asks for 1280x1024, which this list lacks, so the core has to take the fallback.
  m_display->SetModes({{640, 480, 16}, {1024, 768, 16}, {1024, 768, 32}});
  WriteConfig("[OPTION]\nbFullScreen=1\nbScreenResolution=3\n");
  ASSERT_TRUE(MakeCore().CreateWindow());
  EXPECT_EQ(Core().GetScreenWidth(), 1024);
  EXPECT_EQ(Core().GetScreenHeight(), 768);
  EXPECT_EQ(m_display->Shape().width, 1024);
  EXPECT_TRUE(Logged("Mode 1280x1024 en 16 bits indisponible, passage en 1024x768")) << LogLines().size();
}

TEST_F(CoreWindowTest, DriverSelectionLogsTheSixteenBitModesOfTheScreenSize) {
  MakeCore().ReadDisplayOptions();
  ASSERT_TRUE(SelectDisplayDriver("display"));
  EXPECT_TRUE(Logged("Resolution : 640 480"));
  EXPECT_TRUE(Logged("Pixel format rgb565"));
  // Counts the lines because the mode list may hold the same size in several depths, and just one
  // of them may be logged.
  EXPECT_EQ(std::count_if(LogLines().begin(), LogLines().end(),
                          [](const std::string& line) { return line.find("Resolution") != std::string::npos; }),
            1) << "the 32-bit mode of that size logs nothing";
  EXPECT_FALSE(SelectDisplayDriver("Display")) << "names are compared exactly";
  EXPECT_TRUE(SelectDisplayDevice("display", "Direct3D HAL")) << "the software 3D device is offered as the hardware one";
}

TEST_F(CoreWindowTest, BelowDirectX7NothingIsSelected) {
  // The version is global. The checks use EXPECT, which lets the test go on after a failure, so
  // the old value is put back either way.
  const uint32_t saved = DirectXVersion;
  DirectXVersion = 0x601;
  EXPECT_FALSE(SelectDisplayDriver("display"));
  EXPECT_FALSE(SelectDisplayDevice("display", "Direct3D HAL"));
  DirectXVersion = saved;
  EXPECT_EQ(DirectXVersion, 0x700u) << "the layer stands for DirectX 7";
}

}  // namespace
}  // namespace coretest
