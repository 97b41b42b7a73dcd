#pragma once

#include <cstdint>
#include <memory>

class CCore;
class CDirectDrawWindow;

// The core's display: the window and the display options it was opened
// with (screen size and depth, the renderer mode chosen from the option and
// the devices on offer, the sprite and filtering options), and whether the
// display is usable.
class CCoreDisplay {
 public:
  CCoreDisplay();
  ~CCoreDisplay();
  CCoreDisplay(const CCoreDisplay&) = delete;
  CCoreDisplay& operator=(const CCoreDisplay&) = delete;

  // bScreenResolution, bUseHardware, bSoftBilinear, bUse32BitsSprites,
  // bUse32BitsScreen and bVSync from the core's config.ini.
  void ReadOptions(const CCore& core);
  // Reads the options and opens the window with them (or reshapes it). A
  // size or depth the display cannot give becomes 1024x768 (logged). In a
  // window the back buffer takes the desktop's depth, which is written back
  // to bUse32BitsScreen. A display below DirectX 7 ends the program.
  bool Open(CCore& core);
  CDirectDrawWindow* GetWindow() const { return m_window.get(); }

  void SetFullScreen(bool on) { m_fullScreen = on; }
  bool IsFullScreen() const { return m_fullScreen; }
  void SetActive(bool on) { m_active = on; }
  bool IsActive() const { return m_active; }
  // False until the first display reset, and after a full-screen display was
  // lost: the reset then keeps the window.
  void SetWindowCreated(bool on) { m_windowCreated = on; }
  bool IsWindowCreated() const { return m_windowCreated; }

  bool UseHardware() const { return m_useHardware; }
  bool IsHardwareAsked() const { return m_hardwareAsked; }
  bool UseSoftBilinear() const { return m_softBilinear; }
  bool Use32BitsSprites() const { return m_use32BitsSprites; }
  bool Use32BitsScreen() const { return m_use32BitsScreen; }
  bool UseVSync() const { return m_vsync; }
  bool IsHighResolution() const { return m_highResolution; }
  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  int GetFormatId() const { return m_formatId; }

 private:
  // What every hardware draw starts from: perspective-correct texturing, no
  // culling, the texture's colour, linear filtering.
  void SetDeviceDefaults() const;

  std::unique_ptr<CDirectDrawWindow> m_window;
  bool m_fullScreen = false;
  bool m_active = false;
  bool m_windowCreated = false;
  bool m_hardwareAsked = false;
  bool m_useHardware = false;
  bool m_softBilinear = false;
  bool m_use32BitsSprites = false;
  bool m_use32BitsScreen = false;
  bool m_vsync = true;
  bool m_highResolution = false;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  // The pixel format id of the screen: r5g6b5 or x8r8g8b8.
  int m_formatId = 0;
};
