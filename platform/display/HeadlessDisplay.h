#pragma once

#include <atomic>
#include <deque>

#include "platform/display/Display.h"

namespace plat {

// A display without a screen: it keeps the window's shape, counts the frames
// presented and stores the last one (as 0x00RRGGBB pixels), and takes window
// events injected by tests. Opening it makes it active, as a real window is
// when it appears.
class HeadlessDisplay : public IDisplay {
 public:
  HeadlessDisplay();

  bool IsHeadless() const override { return true; }
  DisplayMode DesktopMode() const override { return m_desktop; }
  std::vector<DisplayMode> Modes() const override { return m_modes; }
  bool Open(const WindowShape& shape) override;
  void Close() override;
  bool IsOpen() const override { return m_open; }
  void SetTitle(const std::string& title) override { m_shape.title = title; }
  void SetVSync(bool vsync) override { m_vsync = vsync; }
  PresentResult Present(const Frame& frame) override;
  bool Restore() override;
  bool ReadFrame(FrameImage& image) override;
  void WaitForRefresh() override;

  // ---- Test controls ----
  void SetDesktopMode(const DisplayMode& mode) { m_desktop = mode; }
  void SetModes(std::vector<DisplayMode> modes) { m_modes = std::move(modes); }
  void InjectEvent(DisplayEvent event) { m_events.push_back(event); }
  // The present target is lost: presents answer Lost until Restore.
  void LoseTarget() { m_lost = true; }

  const WindowShape& Shape() const { return m_shape; }
  bool IsVSync() const { return m_vsync; }
  int OpenCount() const { return m_openCount; }
  int FlipCount() const { return m_flips; }
  int RestoreCount() const { return m_restores; }
  int RefreshWaitCount() const { return m_refreshWaits; }
  const FrameImage& LastFrame() const { return m_last; }

 protected:
  std::optional<DisplayEvent> NextEvent() override;

 private:
  DisplayMode m_desktop{1280, 1024, 32};
  std::vector<DisplayMode> m_modes;
  WindowShape m_shape;
  bool m_open = false;
  bool m_lost = false;
  bool m_vsync = true;
  int m_openCount = 0;
  std::atomic<int> m_flips{0};  // a movie player may present from its own thread
  int m_restores = 0;
  int m_refreshWaits = 0;
  FrameImage m_last;
  std::deque<DisplayEvent> m_events;
};

}  // namespace plat
