// The display library's window subclassing: a hook on the display's events
// that lets the library present, restore and let go of its surfaces as the
// window asks, before whoever polls the window sees the event.
#include "video/DirectDrawManager.h"

int DirectDrawManager::SubclassWindow(plat::IDisplay* window) {
  if (window == nullptr) return Fail(kErrorBadParameter, 1);
  if (m_subclassed != nullptr) UnsubclassWindow();
  m_savedHook = window->SetEventHook({&DirectDrawManager::WindowProc, this});
  m_subclassed = window;
  return 1;
}

int DirectDrawManager::UnsubclassWindow() {
  if (m_subclassed == nullptr) return 0;
  m_subclassed->SetEventHook(m_savedHook);
  m_subclassed = nullptr;
  m_savedHook = {};
  return 1;
}

void DirectDrawManager::WindowProc(void* manager, plat::DisplayEvent event) {
  auto* self = static_cast<DirectDrawManager*>(manager);
  // The saved hook is read first: the message may unsubclass the window.
  const plat::IDisplay::EventHook saved = self->m_savedHook;
  self->HandleWindowMessage(self->m_subclassed, event);
  if (saved.procedure != nullptr) saved.procedure(saved.userData, event);
}

// The display reports no moves or resizes of its window (only its owner
// reshapes it) and no changes of the desktop's mode, so those messages have
// nothing to answer here.
void DirectDrawManager::HandleWindowMessage(plat::IDisplay* window, plat::DisplayEvent event) {
  switch (event) {
    case plat::DisplayEvent::Exposed:
      if (!m_fullScreen && m_open) Present();
      break;
    case plat::DisplayEvent::CloseRequested:
      if (window == m_window) {
        ReleasePrimarySurfaces();
        m_window = nullptr;
      }
      break;
    case plat::DisplayEvent::Activated:
      m_active = true;
      RestoreAllSurfaces();
      break;
    case plat::DisplayEvent::Deactivated:
      m_active = false;
      break;
    case plat::DisplayEvent::Minimized:
    case plat::DisplayEvent::Restored:
      break;
  }
}
