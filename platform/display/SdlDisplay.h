#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include "platform/display/Display.h"
#include "platform/display/ShownFrame.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace plat {

// The window through SDL2. Frames go to a streaming texture of their own
// layout, copied onto the renderer with logical scaling, so a full-screen
// window is a borderless display-sized window that shows the whole frame
// letterboxed, and the desktop's mode never changes.
// Window events arrive through the application's event pump. A frame equal
// to the one shown is not sent again: its present only waits for the
// refresh, so a still screen costs the comparison and nothing more.
class SdlDisplay : public IDisplay {
 public:
  // Null when SDL's video cannot start or runs on a driver without a screen
  // ("dummy", "offscreen").
  static std::unique_ptr<SdlDisplay> Create();
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  bool IsHeadless() const override { return false; }
  DisplayMode DesktopMode() const override;
  std::vector<DisplayMode> Modes() const override;
  bool Open(const WindowShape& shape) override;
  void Close() override;
  bool IsOpen() const override { return m_window != nullptr; }
  void SetTitle(const std::string& title) override;
  void SetVSync(bool vsync) override;
  PresentResult Present(const Frame& frame) override;
  bool Restore() override;
  bool ReadFrame(FrameImage& image) override;
  void WaitForRefresh() override;

  SDL_Window* Window() const { return m_window; }
  // Presents that reached the window system, and those that showed the
  // frame already shown and only waited.
  int PresentedCount() const { return m_presented.load(); }
  int SkippedCount() const { return m_skipped.load(); }

 protected:
  std::optional<DisplayEvent> NextEvent() override;

 private:
  SdlDisplay();
  void OnEvent(const SDL_Event& event);
  void Queue(DisplayEvent event);
  bool MakeRenderer();
  void DestroyTexture();
  bool EnsureTexture(const Frame& frame);
  void Place(const WindowShape& shape);
  void KeepInsideUsableBounds();
  void DrawTexture();
  bool RendererWaitsForRefresh() const;
  std::chrono::steady_clock::duration RefreshPeriod() const;
  void SpacePresents();

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0;
  int m_textureHeight = 0;
  FrameLayout m_textureLayout = FrameLayout::X8R8G8B8;
  bool m_lost = false;
  bool m_vsync = true;
  std::chrono::steady_clock::time_point m_nextPresent;
  ShownFrame m_shown;
  // Set by the events that spoil the window's picture (exposed, resized,
  // restored), which may come from any thread.
  std::atomic<bool> m_redraw{true};
  std::atomic<int> m_presented{0};  // a movie player may present from its own thread
  std::atomic<int> m_skipped{0};
  int m_listener = 0;
  std::mutex m_mutex;  // the event queue: the pump may run on any thread
  std::deque<DisplayEvent> m_events;
};

}  // namespace plat
