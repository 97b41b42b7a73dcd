// The core's display: the window opened from the display options.
#include <algorithm>

#include "base/Application.h"
#include "base/Log.h"
#include "core/Core.h"
#include "core/DisplaySelection.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "text/FontSet.h"

namespace {

constexpr uint16_t kFallbackWidth = 1024;
constexpr uint16_t kFallbackHeight = 768;
// The window's first caption; the game sets its own once it has started.
const char* const kInitialCaption = "Game";

bool IsAvailable(int width, int height, const CPixelFormat& format) {
  const CDirectDraw::ModeList& modes = CDirectDraw::Modes();
  return std::any_of(modes.begin(), modes.end(), [&](const CDirectDraw::ModeInfo& mode) {
    return static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height &&
           mode.format.bitsPerPixel == format.bitsPerPixel;
  });
}

}  // namespace

bool CCore::CreateWindow() {
  m_displayActive = false;
  ReadDisplayOptions();
  CPixelFormat screenFormat(m_use32BitsScreen ? PIXEL_X8R8G8B8 : PIXEL_R5G6B5);
  m_useHardware = m_hardwareAsked && SelectDisplayDevice("display", "Direct3D HAL");
  if (!m_useHardware && !SelectDisplayDriver("display")) {
    LogMessage("Erreur( CCore \\ CreateWindow ) : Erreur initialisation Direct Draw.\n");
    ExitApplication(nullptr, 0);
    return false;
  }

  // A mode the display cannot give (a window larger than the desktop, a
  // size no full-screen mode has) would leave the player without a picture.
  if (!IsAvailable(m_screenWidth, m_screenHeight, screenFormat)) {
    LogMessage("Erreur( CCore \\ CreateWindow ) : Mode %dx%d en %u bits indisponible, passage en %dx%d.\n",
               m_screenWidth, m_screenHeight, screenFormat.bitsPerPixel, kFallbackWidth, kFallbackHeight);
    m_screenWidth = kFallbackWidth;
    m_screenHeight = kFallbackHeight;
    m_highResolution = true;
    if (!IsAvailable(m_screenWidth, m_screenHeight, screenFormat)) screenFormat = CPixelFormat(PIXEL_R5G6B5);
  }

  if (!m_window) m_window = std::make_unique<CDirectDrawWindow>();
  DisplayBackend().SetVSync(m_vsync);
  if (m_useHardware) {
    const CPixelFormat zFormat(PIXEL_D16);
    m_window->Open(m_screenWidth, m_screenHeight, screenFormat, m_fullScreen ? 0x3 : 0x2, &zFormat,
                   kInitialCaption);
    SetDeviceDefaults();
  } else {
    m_window->Open(m_screenWidth, m_screenHeight, screenFormat, m_fullScreen ? 0x21 : 0x0, nullptr,
                   kInitialCaption);
  }
  if (m_useHardware || !m_fullScreen) screenFormat = CDirectDrawWindow::BackSurface.format;

  m_window->Clear(0, false);
  m_displayActive = true;
  m_use32BitsScreen = screenFormat.bitsPerPixel == 32;
  if (!m_fullScreen) SetMemoVar("bUse32BitsScreen", m_use32BitsScreen ? "1" : "0");
  m_screenFormatId = screenFormat.GetId();
  if (m_fontSet) m_fontSet->SetScreenSize(m_screenWidth, m_screenHeight);
  return true;
}
