#pragma once

#include <cstdint>
#include <string>

#include "display/PixelFormat.h"
#include "platform/display/Display.h"

class CTask;

// Display flags of CMSWindowBase::Open; the others belong to the display window.
constexpr uint32_t DISPLAY_FULL_SCREEN = 0x1;

// The game's single top-level window: made once, shaped full screen or
// windowed (and reshaped by later opens), with the input dispatch task
// started on the scheduler when the window first opens. The display window
// derives from it and supplies the window procedure and the dispatch.
class CMSWindowBase {
 public:
  using WindowProcedure = void (*)(CMSWindowBase& window, plat::DisplayEvent event);
  using DispatchFunction = void (*)(CTask& task);

  CMSWindowBase() = default;
  virtual ~CMSWindowBase() = 0;
  CMSWindowBase(const CMSWindowBase&) = delete;
  CMSWindowBase& operator=(const CMSWindowBase&) = delete;

  // Creates the window on the first call (throwing Talmor::CException when
  // it cannot) and starts the dispatch task; later calls only reshape it.
  // The screen format is the display window's business.
  void Open(int width, int height, const CPixelFormat& screenFormat, unsigned displayFlags,
            WindowProcedure procedure, DispatchFunction dispatch, const char* name);
  // Destroys the window, which asks the program to quit.
  void Close();
  void SetTitle(const std::string& title);
  // Hands every pending window event to the window procedure.
  void HandleEvents();

  bool IsActiveFlag() const { return m_active; }
  bool HasWindow() const { return m_window; }
  uint32_t GetFlags() const { return m_flags; }

 protected:
  const char* m_name = nullptr;
  bool m_opened = false;
  bool m_minimized = false;
  bool m_active = false;
  uint32_t m_flags = 0;
  bool m_window = false;
  WindowProcedure m_procedure = nullptr;
};

// The scheduler task the first open starts; it runs until the program ends.
CTask& InputDispatchTask();
