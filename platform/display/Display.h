#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game's one window and what it shows: opened windowed or full screen,
// reshaped later, fed one finished frame at a time. Two backends implement it
// side by side: SDL2 (a real window) and a headless frame store.
namespace plat {

// Pixel layouts a frame can be shown in, bit for bit the engine's r5g6b5,
// r5g5b5, r8g8b8 (bytes blue, green, red) and x8r8g8b8 formats.
enum class FrameLayout { R5G6B5, R5G5B5, B8G8R8, X8R8G8B8 };

int BitsPerPixel(FrameLayout layout);

// A finished frame in the caller's memory; the pitch is in bytes.
struct Frame {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  FrameLayout layout = FrameLayout::X8R8G8B8;
};

// Converts a frame to 0x00RRGGBB pixels, `width` per row. 5- and 6-bit
// channels repeat their top bits into the new low ones, so full intensity
// stays full.
void ConvertFrameToXrgb(const Frame& frame, uint32_t* out);

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;

  bool operator==(const DisplayMode&) const = default;
};

struct WindowShape {
  int width = 0;
  int height = 0;
  bool fullScreen = false;
  std::string title;
};

enum class DisplayEvent {
  Activated,    // the window got the focus
  Deactivated,  // it lost it
  Minimized,
  Restored,
  Exposed,          // part of the window must be shown again
  CloseRequested,   // the player closed the window
};

enum class PresentResult { Shown, Lost, Failed };

// A frame read back from what the display shows, as 0x00RRGGBB pixels.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

class IDisplay {
 public:
  virtual ~IDisplay() = default;

  virtual bool IsHeadless() const = 0;
  // The desktop's size: a full-screen window covers it.
  virtual DisplayMode DesktopMode() const = 0;
  // The modes a full-screen window can show.
  virtual std::vector<DisplayMode> Modes() const = 0;

  // Creates the window on the first call and reshapes it on later ones; a
  // full-screen window is desktop-sized and scales each frame to fill it,
  // keeping its proportions (the desktop's own mode never changes). False
  // when the window cannot be made.
  virtual bool Open(const WindowShape& shape) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Whether a present waits for the display's next refresh (on at first).
  // A display that cannot wait for it spaces presents by its refresh
  // period instead; a headless one only keeps the choice.
  virtual void SetVSync(bool vsync) = 0;

  // Shows a frame at the window's top-left corner, one frame pixel per
  // pixel of the window's size (a full-screen window scales the whole).
  // Lost: the present target must be restored first.
  virtual PresentResult Present(const Frame& frame) = 0;
  virtual bool Restore() = 0;

  // Waits for the display's next refresh, on the beat the presents keep; a
  // headless display only counts the waits.
  virtual void WaitForRefresh() = 0;

  // The next window event, or none. An installed hook sees it first.
  std::optional<DisplayEvent> PollEvent();

  // A procedure put in front of the window's events, as a window procedure
  // is subclassed on Windows: it gets each event as it is polled, with its
  // own data, and the poller still gets the event after it.
  struct EventHook {
    void (*procedure)(void* userData, DisplayEvent event) = nullptr;
    void* userData = nullptr;
  };
  // Installs `hook` (an empty one removes it) and gives back the hook it
  // replaced, which the new one passes each event on to.
  EventHook SetEventHook(const EventHook& hook);

  // What the window shows now, at the size of the last frame; false when
  // nothing was shown.
  virtual bool ReadFrame(FrameImage& image) = 0;

 protected:
  // The backend's next event, before any hook.
  virtual std::optional<DisplayEvent> NextEvent() = 0;

 private:
  EventHook m_hook;
};

// The SDL2 backend when a window system can be reached (SDL's video starts on
// a real driver), else the headless one.
std::unique_ptr<IDisplay> CreateDisplay();

}  // namespace plat
