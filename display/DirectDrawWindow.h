#pragma once

#include <cstdint>
#include <memory>

#include "base/Application.h"
#include "display/ColorFilter.h"
#include "display/DirectDrawSurface.h"
#include "display/MSWindowBase.h"

class CDirectDrawWindow;

// Display flags of CDirectDrawWindow::Open beside the full-screen bit.
constexpr uint32_t DISPLAY_3D = 0x2;            // Direct3D render targets, z-buffer, device, viewport
constexpr uint32_t DISPLAY_SHARED_MOUSE = 0x4;  // the mouse is not exclusive
constexpr uint32_t DISPLAY_SYSTEM_BACK = 0x20;  // back buffer in system memory, presented by copy

// Called with the window when the program is activated or deactivated.
using CWindowCallback = CHookFunction<CDirectDrawWindow*>;

// The game's window with its presentation: a back buffer (BackSurface) that
// every drawing routine and renderer finishes its frame in, and Flip, which
// shows it. Windowed, the back buffer takes the desktop's depth; full
// screen, the requested format. One instance at a time.
class CDirectDrawWindow : public CMSWindowBase {
 public:
  CDirectDrawWindow();
  ~CDirectDrawWindow() override;

  static CDirectDrawWindow* Instance();

  // Opens or reshapes the window and builds the back buffer. Throws
  // "CDirectDrawWindow::Open" for a full-screen mode the display lacks.
  void Open(int width, int height, const CPixelFormat& screenFormat, unsigned displayFlags,
            const CPixelFormat* zFormat, const char* title);
  // Shows the back buffer; a lost present target is restored and the frame
  // shown again (a few times at most; otherwise the next frame tries).
  void Flip();
  // Fills the back buffer with the colour (no viewport exists without a
  // Direct3D device, so the z-only flag has nothing to clear).
  void Clear(unsigned argb, bool zOnly);
  // The window is active and the display can be drawn on.
  bool IsActive() const;
  void RestoreAll();
  void ReleaseSurfaces();
  bool IsOpening() const { return m_opening; }

  void SetActivationHandler(const CWindowCallback* handler);

  // The screen colour filter's view of this window: its software path tints
  // the back buffer.
  IColorFilterScreen& ColorFilterScreen();

  static void WindowProc(CMSWindowBase& window, plat::DisplayEvent event);

  static CDirectDrawSurface BackSurface;
  static CDirectDrawSurface ZBufferSurface;

 private:
  class CFilterScreen : public IColorFilterScreen {
   public:
    CSurface* BackSurface() override;
    bool IsHardware() const override { return false; }
    void DrawAdditiveQuad(uint32_t) override {}
  };

  void Activate(bool active);

  bool m_opening = false;
  bool m_primary = false;
  std::unique_ptr<CWindowCallback> m_activationHandler;
  CFilterScreen m_filterScreen;
};
