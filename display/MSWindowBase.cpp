/*
 * Opens, reshapes and closes the window through the display backend, starts the dispatch task and
 * passes window events to the procedure given to Open.
 */
#include "display/MSWindowBase.h"

#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/Exception.h"
#include "platform/system/Messages.h"

// A pure virtual destructor still needs a body, since derived destructors call it.
CMSWindowBase::~CMSWindowBase() { Close(); }

CTask& InputDispatchTask() {
  static CTask task;
  return task;
}

void CMSWindowBase::Open(int width, int height, const CPixelFormat& /*screenFormat*/, unsigned displayFlags,
                         WindowProcedure procedure, DispatchFunction dispatch, const char* name) {
  m_name = name;
  m_flags = displayFlags;
  m_procedure = procedure;
  const plat::WindowShape shape{width, height, (displayFlags & DISPLAY_FULL_SCREEN) != 0, name ? name : ""};
  if (!DisplayBackend().Open(shape)) throw Talmor::CException("CMSWindowBase::Open, cannot create window");
  m_window = true;
  // m_opened survives Close, so the task is started only once and a dispatch passed to a later
  // Open is ignored.
  if (!m_opened) {
    const CTaskFunction step(dispatch);
    InputDispatchTask().SetStep(&step);
    InputDispatchTask().StartNow();
  }
  m_opened = true;
}

void CMSWindowBase::Close() {
  // A repeated Close, such as the destructor's, posts no second quit message.
  if (!m_window) return;
  DisplayBackend().Close();
  m_window = false;
  plat::PostQuitMessage(0, "the window was closed");
}

void CMSWindowBase::SetTitle(const std::string& title) {
  if (m_window) DisplayBackend().SetTitle(title);
}

void CMSWindowBase::HandleEvents() {
  // Tested again for each event, because the procedure may close the window.
  while (m_window && m_procedure != nullptr) {
    const std::optional<plat::DisplayEvent> event = DisplayBackend().PollEvent();
    if (!event) break;
    m_procedure(*this, *event);
  }
}
