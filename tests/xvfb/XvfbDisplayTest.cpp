// The SDL2 display under a real X server. The test starts a copy of this
// program inside `xvfb-run`; the copy opens the engine's window, shows a
// frame windowed and full screen, reads each back from the window, takes a
// key through SDL, then closes the window and lets the program end through
// its exit path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/Application.h"
#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "display/PixelAccess.h"
#include "platform/display/GraphicsDevice.h"
#include "platform/display/SdlDisplay.h"

namespace {

const char* const kChildVariable = "ENGINE_XVFB_CHILD";
const char* const kStarted = "xvfb-child: started";
const char* const kExited = "xvfb-child: exit hook ran";

bool IsChild() { return std::getenv(kChildVariable) != nullptr; }

// ---------------------------------------------------------------- the copy inside the X server

[[noreturn]] void Fail(const std::string& why) {
  std::printf("xvfb-child: FAIL %s\n", why.c_str());
  std::fflush(stdout);
  std::_Exit(3);
}

CDirectDrawWindow* g_window = nullptr;

// A pattern every layout holds exactly: channels at 0 or full intensity,
// changing every 8 pixels across and down.
uint32_t PatternColour(int x, int y) {
  const int cell = (x / 8 + 3 * (y / 8)) % 8;
  return 0xFF000000 | ((cell & 1) ? 0xFF0000 : 0) | ((cell & 2) ? 0x00FF00 : 0) | ((cell & 4) ? 0x0000FF : 0);
}

void DrawPattern(CSurface& surface) {
  CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
  for (int y = 0; y < static_cast<int>(surface.height); ++y) {
    for (int x = 0; x < static_cast<int>(surface.width); ++x) {
      const uint32_t colour = PatternColour(x, y);
      const uint32_t pixel = ColorToPixel(surface.format, &colour);
      uint8_t* at = surface.Row(y) + x * surface.BytesPerPixel();
      if (surface.BytesPerPixel() == 2) {
        *reinterpret_cast<uint16_t*>(at) = static_cast<uint16_t>(pixel);
      } else {
        *reinterpret_cast<uint32_t*>(at) = pixel;
      }
    }
  }
}

// Renderers widen 5- and 6-bit channels their own way (0x3F may come out
// 0xFE); the 16-bit frame is compared with that much leeway.
bool CloseEnough(uint32_t shown, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((shown >> shift) & 0xFF);
    const int b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

void ShowAndCheck(const char* what, unsigned flags, const CPixelFormat& format, int tolerance) {
  g_window->Open(1024, 768, format, flags, nullptr, "xvfb");
  DrawPattern(CDirectDrawWindow::BackSurface);
  g_window->Flip();
  plat::FrameImage image;
  if (!DisplayBackend().ReadFrame(image)) Fail(std::string(what) + ": nothing to read back");
  if (image.width != 1024 || image.height != 768) {
    Fail(std::string(what) + ": read back " + std::to_string(image.width) + "x" + std::to_string(image.height));
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t shown = image.pixels[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)];
      if (!CloseEnough(shown, PatternColour(x, y) & 0xFFFFFF, tolerance)) {
        char text[128];
        std::snprintf(text, sizeof text, "%s: pixel (%d, %d) is %06X", what, x, y, shown);
        Fail(text);
      }
    }
  }
  std::printf("xvfb-child: %s frame matches\n", what);
}

// The colour the X server shows at a point of the screen, through the
// window tests' X helper; nullopt when it cannot be read.
std::optional<uint32_t> ScreenPixel(int x, int y) {
  const std::string command = "python3 '" + std::string(ENGINE_TEST_DATA) + "/../xvfb/XWindow.py' pixel root " +
                              std::to_string(x) + " " + std::to_string(y);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  unsigned red = 0, green = 0, blue = 0;
  const bool read = std::fscanf(pipe, "%u %u %u", &red, &green, &blue) == 3;
  pclose(pipe);
  if (!read) return std::nullopt;
  return red << 16 | green << 8 | blue;
}

// A window smaller than the screen, made full screen, fills the whole
// screen (the 1024 x 768 screen and a 640 x 480 frame share their
// proportions, so no band is left): the corners and the middle of the
// screen show the frame's corners and middle, read from the X server
// itself, whatever SDL believes of the window's size.
void CheckSmallFrameFillsTheScreen() {
  g_window->Open(640, 480, CPixelFormat(PIXEL_X8R8G8B8), 0, nullptr, "xvfb");
  g_window->Open(640, 480, CPixelFormat(PIXEL_X8R8G8B8), 0x21, nullptr, "xvfb");
  DrawPattern(CDirectDrawWindow::BackSurface);
  g_window->Flip();
  SDL_Delay(300);
  const double scale = 1024.0 / 640.0;
  const std::pair<int, int> screenPoints[] = {{6, 6}, {1017, 6}, {6, 761}, {1017, 761}, {520, 390}};
  for (const auto& [x, y] : screenPoints) {
    const std::optional<uint32_t> shown = ScreenPixel(x, y);
    if (!shown) Fail("the screen cannot be read through XWindow.py");
    const uint32_t expected = PatternColour(static_cast<int>(x / scale), static_cast<int>(y / scale)) & 0xFFFFFF;
    if (!CloseEnough(*shown, expected, 4)) {
      char text[160];
      std::snprintf(text, sizeof text, "a 640x480 frame full screen: screen (%d, %d) is %06X, not %06X", x, y,
                    *shown, expected);
      Fail(text);
    }
  }
  std::printf("xvfb-child: a smaller frame full screen fills the screen\n");
}

// A window given a new size is centred on the screen again, as a new window
// is (the X server runs no window manager, so the window stands where SDL
// puts it): kept at the full-screen window's corner, it was off-centre.
void CheckANewSizeIsCentred() {
  g_window->Open(800, 600, CPixelFormat(PIXEL_X8R8G8B8), 0, nullptr, "xvfb");
  SDL_Window* window = static_cast<plat::SdlDisplay&>(DisplayBackend()).Window();
  int x = -1;
  int y = -1;
  for (int tries = 0; tries < 20 && (x != 112 || y != 84); ++tries) {
    SDL_PumpEvents();
    SDL_GetWindowPosition(window, &x, &y);
    if (x != 112 || y != 84) SDL_Delay(50);
  }
  if (x != 112 || y != 84) {
    Fail("an 800x600 window stands at (" + std::to_string(x) + ", " + std::to_string(y) + "), not at (112, 84)");
  }
  std::printf("xvfb-child: a window of a new size is centred\n");
}

void PushWindowEvent(Uint32 window, SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.windowID = window;
  SDL_PushEvent(&event);
}

// A still screen is not sent to the X server again, yet each present still
// takes a refresh (the engine's frame is paced by them); a changed pixel is
// shown at once, and so is the same frame after the window was exposed.
// Without a graphics device the window is shown by SDL's software renderer
// and OpenGL is never loaded: Mesa's shader compiler alone would add tens of
// megabytes to the game.
void CheckNoOpenGlWithoutADevice() {
  if (plat::HasGraphicsDevice()) return;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const char* library : {"libLLVM", "libgallium", "libGLX_mesa", "swrast_dri"}) {
      if (line.find(library) != std::string::npos) Fail("OpenGL was loaded without a graphics device: " + line);
    }
  }
}

void CheckStillFramesAreNotShownAgain(plat::SdlDisplay& display, Uint32 window) {
  g_window->Open(640, 480, CPixelFormat(PIXEL_R5G6B5), 0, nullptr, "xvfb");
  DrawPattern(CDirectDrawWindow::BackSurface);
  // The X server's own events of the new window (shown, resized, exposed)
  // are taken first, so that only the exposure pushed below asks for a redraw.
  CTask pass;
  for (int i = 0; i < 5; ++i) {
    DXDispatch(pass);
    g_window->Flip();
    SDL_Delay(50);
  }
  DXDispatch(pass);
  g_window->Flip();
  const int presented = display.PresentedCount();
  const int skipped = display.SkippedCount();
  constexpr int kStill = 12;
  const Uint64 start = SDL_GetTicks64();
  for (int i = 0; i < kStill; ++i) g_window->Flip();
  const Uint64 elapsed = SDL_GetTicks64() - start;
  if (display.PresentedCount() != presented || display.SkippedCount() != skipped + kStill) {
    Fail("still frames: " + std::to_string(display.PresentedCount() - presented) + " presented, " +
         std::to_string(display.SkippedCount() - skipped) + " skipped");
  }
  // Twelve refreshes of a display of at most 120 Hz.
  if (elapsed < 80) Fail("twelve still frames took " + std::to_string(elapsed) + " ms: no refresh waited for");
  {
    CSurfaceLock lock(CDirectDrawWindow::BackSurface, SURFACE_LOCK_WRITE);
    CSurface& back = CDirectDrawWindow::BackSurface;
    back.Row(479)[back.BytesPerPixel() * 639] ^= 0xFF;  // the last pixel's first byte
  }
  g_window->Flip();
  if (display.PresentedCount() != presented + 1) Fail("a changed last pixel was not shown");
  PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
  DXDispatch(pass);
  g_window->Flip();
  if (display.PresentedCount() != presented + 2) Fail("an exposed window did not show its frame again");
  std::printf("xvfb-child: still frames wait for the refresh and are not shown again\n");
}

// The key Q pressed with the layout typing "q", as SDL reports it, goes
// through the input task like any key.
void TypeAKey(Uint32 window) {
  CTask pass;
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  DXDispatch(pass);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_Q;
  SDL_PushEvent(&key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = window;
  std::snprintf(text.text.text, sizeof text.text.text, "q");
  SDL_PushEvent(&text);
  DXDispatch(pass);  // the events reach the input buffer
  DXDispatch(pass);  // and are dispatched
  if (LastKey != 0x10 || KeyState[0x10] != 1 || GetKeyAscii() != 'q') {
    Fail("key Q arrived as " + std::to_string(LastKey) + " with character " + std::to_string(GetKeyAscii()));
  }
  std::printf("xvfb-child: key Q arrived with its character\n");
}

void Start(void*) {
  if (DisplayBackend().IsHeadless()) Fail("SDL could not reach the X server");
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  g_window = new CDirectDrawWindow;
  ShowAndCheck("windowed", 0, CPixelFormat(PIXEL_X8R8G8B8), 0);
  ShowAndCheck("full screen", 0x21, CPixelFormat(PIXEL_R5G6B5), 4);
  CheckNoOpenGlWithoutADevice();
  CheckSmallFrameFillsTheScreen();
  CheckANewSizeIsCentred();
  auto& display = static_cast<plat::SdlDisplay&>(DisplayBackend());
  const Uint32 window = SDL_GetWindowID(display.Window());
  CheckStillFramesAreNotShownAgain(display, window);
  TypeAKey(window);
  // What the window manager sends when the player closes the window.
  PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
}

void Exit(void*) {
  delete g_window;
  g_window = nullptr;
  std::printf("%s\n", kExited);
  std::fflush(stdout);
}

TEST(XvfbChild, ProgramShowsFramesAndEndsWhenTheWindowCloses) {
  if (!IsChild()) GTEST_SKIP() << "runs inside the X server that XvfbDisplay starts";
  std::printf("%s\n", kStarted);
  const CApplicationHook start(Start);
  const CApplicationHook exit(Exit);
  SetStartHook(&start);
  SetExitHook(&exit);
  RunApplication({"engine"});
  Fail("the main loop returned");
}

// ---------------------------------------------------------------- the test itself

struct CommandRun {
  int status = -1;
  std::string output;
};

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  size_t read = 0;
  while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), read);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool OnPath(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null 2>&1").status == 0;
}

TEST(XvfbDisplay, TheWindowShowsFlippedFramesAndQuitsCleanlyWhenClosed) {
  if (IsChild()) GTEST_SKIP() << "the copy inside the X server runs only its own test";
  if (!OnPath("xvfb-run") || !OnPath("Xvfb")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The X client libraries (D-Bus, the GL driver SDL loads) keep a little
  // memory to the end, which a sanitizer build would report as our leak.
  const std::string command =
      "timeout 90 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' env -u SDL_VIDEODRIVER "
      "ASAN_OPTIONS=detect_leaks=0 " +
      std::string(kChildVariable) + "=1 '" + self + "' --gtest_filter=XvfbChild.* 2>&1";
  const CommandRun run = RunCommand(command);
  if (run.output.find(kStarted) == std::string::npos) {
    GTEST_SKIP() << "no X server could be started here:\n" << run.output;
  }
  EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xvfb-child: windowed frame matches"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xvfb-child: full screen frame matches"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xvfb-child: a smaller frame full screen fills the screen"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("xvfb-child: a window of a new size is centred"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xvfb-child: still frames wait for the refresh and are not shown again"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("xvfb-child: key Q arrived with its character"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(kExited), std::string::npos) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
