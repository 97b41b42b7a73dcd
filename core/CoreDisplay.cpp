/*
 * Turns the stored options into an open window and records what was really obtained. Open reads
 * the options, settles on hardware or software rendering, checks the size and depth against the
 * mode list, opens or reshapes the window and then corrects the depth from the result. The active
 * flag is cleared first and set last, so a failed start leaves the display inactive.
 */
#include "core/CoreDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/Application.h"
#include "base/Log.h"
#include "core/Core.h"
#include "core/DisplaySelection.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"

namespace {

constexpr uint16_t kFallbackWidth = 1024;
constexpr uint16_t kFallbackHeight = 768;
// The window's first caption; the game sets its own once it has started.
const char* const kInitialCaption = "Game";

// The depth is compared by bits per pixel alone, so two 16-bit layouts count as the same mode.
bool IsAvailable(int width, int height, const CPixelFormat& format) {
  const CDirectDraw::ModeList& modes = CDirectDraw::Modes();
  return std::any_of(modes.begin(), modes.end(), [&](const CDirectDraw::ModeInfo& mode) {
    return static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height &&
           mode.format.bitsPerPixel == format.bitsPerPixel;
  });
}

}  // namespace

CCoreDisplay::CCoreDisplay() = default;

CCoreDisplay::~CCoreDisplay() = default;

void CCoreDisplay::ReadOptions(const CCore& core) {
  struct ScreenMode {
    uint16_t width, height;
  };
  static const ScreenMode kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  std::string value;
  core.GetMemoVar("bScreenResolution", value);
  // Read as the C runtime's atoi does: "2" is 2, "yes" and an empty value are 0.
  const int resolution = std::atoi(value.c_str());
  // Only 1 to 3 count as a choice: "2" gives 1024x768, while 0, -1 or 7 take entry 0, 640x480.
  // This also keeps the index inside the table.
  m_highResolution = resolution >= 1 && resolution <= 3;
  const ScreenMode& mode = kModes[m_highResolution ? resolution : 0];
  m_width = mode.width;
  m_height = mode.height;

  core.GetMemoVar("bUseHardware", value);
  m_hardwareAsked = value == "1";
  core.GetMemoVar("bSoftBilinear", value);
  m_softBilinear = value == "1";
  core.GetMemoVar("bUse32BitsSprites", value);
  m_use32BitsSprites = value == "1";
  core.GetMemoVar("bUse32BitsScreen", value);
  m_use32BitsScreen = value == "1";
  // A still screen would otherwise be drawn as often as the processor can;
  // benchmarks turn the wait off.
  core.GetMemoVar("bVSync", value);
  m_vsync = value != "0";
}

bool CCoreDisplay::Open(CCore& core) {
  m_active = false;
  ReadOptions(core);
  CPixelFormat screenFormat(m_use32BitsScreen ? PIXEL_X8R8G8B8 : PIXEL_R5G6B5);
  // The software driver is tried when hardware was not asked for or its device could not be
  // selected; the program ends only when that fails too.
  m_useHardware = m_hardwareAsked && SelectDisplayDevice("display", "Direct3D HAL");
  if (!m_useHardware && !SelectDisplayDriver("display")) {
    LogMessage("Erreur( CCore \\ CreateWindow ) : Erreur initialisation Direct Draw.\n");
    ExitApplication(nullptr, 0);
    return false;
  }

  // A mode the display cannot give (a window larger than the desktop, a
  // size no full-screen mode has) would leave the player without a picture.
  if (!IsAvailable(m_width, m_height, screenFormat)) {
    LogMessage("Erreur( CCore \\ CreateWindow ) : Mode %dx%d en %u bits indisponible, passage en %dx%d.\n", m_width,
               m_height, screenFormat.bitsPerPixel, kFallbackWidth, kFallbackHeight);
    m_width = kFallbackWidth;
    m_height = kFallbackHeight;
    // The flag has to follow the new size, even when the option asked for 640x480.
    m_highResolution = true;
    if (!IsAvailable(m_width, m_height, screenFormat)) screenFormat = CPixelFormat(PIXEL_R5G6B5);
  }

  if (!m_window) m_window = std::make_unique<CDirectDrawWindow>();
  DisplayBackend().SetVSync(m_vsync);
  if (m_useHardware) {
    const CPixelFormat zFormat(PIXEL_D16);
    m_window->Open(m_width, m_height, screenFormat, m_fullScreen ? 0x3 : 0x2, &zFormat, kInitialCaption);
    SetDeviceDefaults();
  } else {
    m_window->Open(m_width, m_height, screenFormat, m_fullScreen ? 0x21 : 0x0, nullptr, kInitialCaption);
  }
  // In full screen without hardware the requested format stands. Otherwise the back buffer's real
  // format replaces it, so a 32-bit request that got a 16-bit back buffer ends with
  // m_use32BitsScreen false.
  if (m_useHardware || !m_fullScreen) screenFormat = CDirectDrawWindow::BackSurface.format;

  m_window->Clear(0, false);
  m_active = true;
  m_use32BitsScreen = screenFormat.bitsPerPixel == 32;
  if (!m_fullScreen) core.SetMemoVar("bUse32BitsScreen", m_use32BitsScreen ? "1" : "0");
  m_formatId = screenFormat.GetId();
  return true;
}

void CCoreDisplay::SetDeviceDefaults() const {
  plat::IDevice3D* device = CDirect3D::Device();
  if (!m_useHardware || device == nullptr) return;
  device->SetRenderState(plat::D3DRS_TEXTUREPERSPECTIVE, 1);
  device->SetRenderState(plat::D3DRS_CULLMODE, plat::D3DCULL_NONE);
  // SELECTARG1 passes the texture's colour through unchanged, so the diffuse argument set below
  // has no effect until a draw picks another operation.
  device->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
  device->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
  device->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, plat::D3DTFG_LINEAR);
  device->SetTextureStageState(0, plat::D3DTSS_MINFILTER, plat::D3DTFG_LINEAR);
}
