/*
 * Ties a game window to a system-memory back buffer and carries finished frames to the display.
 * Open creates the window and its input devices, then rebuilds the buffer; drawing goes into the
 * static BackSurface, and Flip hands the same memory to the display backend. Window events reach
 * WindowProc, which turns them into activation, minimising, repainting or closing. The back buffer
 * belongs to the program rather than to one window object, and m_primary tells whether Open has
 * finished building it.
 */
#include "display/DirectDrawWindow.h"

#include <algorithm>

#include "display/DirectDraw.h"
#include "display/DirectInput.h"
#include "display/Exception.h"
#include "display/InputDispatch.h"

namespace {

// The window constructed last; a destructor clears it only while it still names that window, so an
// older one going away leaves the newer registered.
CDirectDrawWindow* g_instance = nullptr;
// The back buffer's memory; BackSurface shows it, so it is defined first and
// outlives it at exit.
CMipmapSurface g_backBuffer;

}  // namespace

CDirectDrawSurface CDirectDrawWindow::BackSurface;
CDirectDrawSurface CDirectDrawWindow::ZBufferSurface;

namespace {
// A lost target that stays lost after this many restores skips the frame.
constexpr int kRestoreAttempts = 3;

// Compares size and depth only; the colour masks play no part in the match.
bool IsListedMode(int width, int height, const CPixelFormat& format) {
  return std::any_of(CDirectDraw::Modes().begin(), CDirectDraw::Modes().end(), [&](const auto& mode) {
    return static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height &&
           mode.format.bitsPerPixel == format.bitsPerPixel;
  });
}

CPixelFormat DesktopFormat() {
  return CPixelFormat(DisplayBackend().DesktopMode().bitsPerPixel == 16 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8);
}

// The 32-bit case tests the RGB flag and the colour masks rather than the whole format, so formats
// that differ elsewhere pass too. On false, Flip shows nothing.
bool LayoutOf(const CPixelFormat& format, plat::FrameLayout& layout) {
  if (format == CPixelFormat(PIXEL_R5G6B5)) {
    layout = plat::FrameLayout::R5G6B5;
  } else if (format == CPixelFormat(PIXEL_R5G5B5)) {
    layout = plat::FrameLayout::R5G5B5;
  } else if (format.bitsPerPixel == 32 && (format.flags & PF_RGB) && format.redMask == 0x00FF0000 &&
             format.greenMask == 0x0000FF00 && format.blueMask == 0x000000FF) {
    layout = plat::FrameLayout::X8R8G8B8;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CDirectDrawWindow::CDirectDrawWindow() { g_instance = this; }

CDirectDrawWindow::~CDirectDrawWindow() {
  ReleaseAllDirectX();
  if (g_instance == this) g_instance = nullptr;
}

CDirectDrawWindow* CDirectDrawWindow::Instance() { return g_instance; }

void CDirectDrawWindow::Open(int width, int height, const CPixelFormat& screenFormat, unsigned displayFlags,
                             const CPixelFormat* /*zFormat*/, const char* title) {
  // Opening ends however Open ends, or input would never be read again.
  struct OpeningScope {
    bool& opening;
    explicit OpeningScope(bool& flag) : opening(flag) { opening = true; }
    ~OpeningScope() { opening = false; }
  } openingScope(m_opening);
  const CDirectDraw::DriverInfo* driver = CDirectDraw::GetDriver();
  // Both corrections come before the flags reach the window and the input devices: a driver that
  // cannot draw in a window forces full screen, and without a 3D device the 3D bit is dropped.
  if (driver != nullptr && !driver->canRenderWindowed) displayFlags |= DISPLAY_FULL_SCREEN;
  if (CDirect3D::GetDevice() == nullptr) displayFlags &= ~DISPLAY_3D;
  CMSWindowBase::Open(width, height, screenFormat, displayFlags, &WindowProc, &DXDispatch, title);
  CreateKeyboard(displayFlags);
  CreateMouse(displayFlags);
  // Edges are inclusive: 640 by 480 clamps the mouse to 0..639 and 0..479.
  MouseClamp = CRect(0, 0, width - 1, height - 1);

  CPixelFormat backFormat = DesktopFormat();
  // Full screen must match a listed mode and takes the requested format. With DISPLAY_SYSTEM_BACK
  // the assignment replaces all of m_flags, the full-screen bit included, so the window is then
  // repainted on exposure and not cleared on activation.
  if (displayFlags & DISPLAY_FULL_SCREEN) {
    if (!IsListedMode(width, height, screenFormat)) {
      ThrowDirectDrawError("CDirectDrawWindow::Open", DDERR_INVALIDMODE);
    }
    // A system-memory back buffer is presented by copying, as in a window.
    if (displayFlags & DISPLAY_SYSTEM_BACK) m_flags = DISPLAY_SYSTEM_BACK;
    backFormat = screenFormat;
  }
  // BackSurface must let go of the old memory before Create replaces it. m_primary stays false
  // until the new memory exists, so after a throw here Flip does nothing.
  ReleaseSurfaces();
  if (!g_backBuffer.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), backFormat, 0, 1)) {
    ThrowDirectDrawError("CDirectDrawWindow::Open", DDERR_OUTOFMEMORY);
  }
  m_primary = true;
  BackSurface.Initialize(&g_backBuffer);
  Clear(0, false);
}

void CDirectDrawWindow::Flip() {
  plat::FrameLayout layout{};
  if (m_minimized || !m_primary || !BackSurface.IsCreated() || !LayoutOf(g_backBuffer.format, layout)) return;
  const plat::Frame frame{g_backBuffer.pixels, static_cast<int>(g_backBuffer.width),
                          static_cast<int>(g_backBuffer.height), static_cast<int>(g_backBuffer.RowBytes()),
                          layout};
  // Three restores allow four presents; if the fourth still finds the target lost, the frame is
  // dropped without throwing.
  for (int restores = 0;; ++restores) {
    const plat::PresentResult result = DisplayBackend().Present(frame);
    if (result == plat::PresentResult::Shown) return;
    if (result == plat::PresentResult::Failed) ThrowDirectDrawError("CDirectDrawWindow::Flip", DDERR_GENERIC);
    if (restores == kRestoreAttempts) return;
    RestoreAll();
  }
}

void CDirectDrawWindow::Clear(unsigned argb, bool /*zOnly*/) {
  if (BackSurface.IsCreated()) ::Clear(BackSurface, &argb);
}

bool CDirectDrawWindow::IsActive() const { return m_active && m_primary && DisplayBackend().IsOpen(); }

void CDirectDrawWindow::RestoreAll() { DisplayBackend().Restore(); }

void CDirectDrawWindow::ReleaseSurfaces() {
  BackSurface.Release();
  ZBufferSurface.Release();
  g_backBuffer.Release();
  m_primary = false;
}

void CDirectDrawWindow::SetActivationHandler(const CWindowCallback* handler) {
  m_activationHandler.reset(CloneHook(handler));
}

IColorFilterScreen& CDirectDrawWindow::ColorFilterScreen() { return m_filterScreen; }

CSurface* CDirectDrawWindow::CFilterScreen::BackSurface() {
  return CDirectDrawWindow::BackSurface.IsCreated() ? &CDirectDrawWindow::BackSurface : nullptr;
}

// Repeated events change nothing. While Open runs, or without a window, only the new state is
// recorded.
void CDirectDrawWindow::Activate(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (!m_window || m_opening) return;
  CDirectInputDevice* devices[] = {KeyboardDevice(), MouseDevice()};
  for (CDirectInputDevice* device : devices) {
    if (device == nullptr) continue;
    if (active) {
      device->Acquire();
    } else {
      device->Unacquire();
    }
  }
  if (active) RestoreAll();
  // Runs after the devices and the display have been dealt with; m_active is already set, so
  // IsActive answers for the new state.
  if (m_activationHandler) m_activationHandler->Invoke(this);
  if (active && (m_flags & DISPLAY_FULL_SCREEN)) Clear(0, false);
}

void CDirectDrawWindow::WindowProc(CMSWindowBase& base, plat::DisplayEvent event) {
  // Open registers this procedure for a CDirectDrawWindow, which is what makes the downcast valid.
  auto& window = static_cast<CDirectDrawWindow&>(base);
  switch (event) {
    case plat::DisplayEvent::Activated: window.Activate(true); break;
    case plat::DisplayEvent::Deactivated: window.Activate(false); break;
    case plat::DisplayEvent::Minimized: window.m_minimized = true; break;
    case plat::DisplayEvent::Restored: window.m_minimized = false; break;
    case plat::DisplayEvent::Exposed:
      if ((window.m_flags & DISPLAY_FULL_SCREEN) == 0) window.Flip();
      break;
    case plat::DisplayEvent::CloseRequested: window.Close(); break;
  }
}
