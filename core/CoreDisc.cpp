// The disc prompt: the file manager asks for a disc whose drive is not known
// yet. In the window it is a message box over frames that keep running (the
// cursor moves, quit is seen); before the window, a system message box.
#include "base/Task.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"

namespace {

// A request made from inside the prompt's own frames only changes the disc
// the prompt waits for.
bool s_promptRunning = false;
int s_wantedDisc = 0;

}  // namespace

void CCore::SetDiscFolder(int drive, const std::filesystem::path& folder) { m_discFolders[drive] = folder; }

void CCore::StoreDiscDrive(int disc, int drive) {
  const auto found = m_discFolders.find(drive);
  m_fileManager.SetDiscDrive(uint8_t(disc), uint8_t(drive),
                             found != m_discFolders.end() ? found->second : std::filesystem::path());
}

bool CCore::RequestDisc(int discIndex) {
  if (m_devMode) return false;
  const int disc = discIndex + 1;
  const int drive = FindDiscDrive(disc);
  if (drive != 0) {
    StoreDiscDrive(disc, drive);
    return true;
  }
  if (s_promptRunning) {
    s_wantedDisc = disc;
    return true;
  }
  s_promptRunning = true;
  s_wantedDisc = disc;
  m_cursorState.SetHidden(false);
  ShowCursor(true);
  SetCursor(kWaitCursor);
  m_cursorReshown = false;
  const bool found = GetWindow() != nullptr ? WaitForDiscInWindow() : WaitForDiscBeforeWindow();
  s_promptRunning = false;
  return found;
}

bool CCore::WaitForDiscInWindow() {
  GetWindow()->Clear(0, false);
  EndFrame();
  ShowMessageTBox(nullptr, GetInsertDiscMessage(s_wantedDisc), false, false, -1);
  m_discPromptRunning = true;
  const bool cursorVisible = m_cursorState.IsVisible();
  ShowCursor(false);
  int drive = 0;
  CTask dispatch;
  while (drive == 0) {
    DXDispatch(dispatch);
    FrameTask();
    drive = FindDiscDrive(s_wantedDisc);
  }
  plat::Sleep(1000);
  CloseMessageBox();
  m_discPromptRunning = false;
  ShowCursor(cursorVisible);
  StoreDiscDrive(s_wantedDisc, drive);
  return true;
}

bool CCore::WaitForDiscBeforeWindow() {
  const std::string text = GetInsertDiscMessage(s_wantedDisc);
  const std::string caption = GetAppTitle();
  for (;;) {
    if (plat::ShowMessageBox(text, caption, plat::MessageButtons::OkCancel) == plat::MessageAnswer::Cancel) {
      PostQuitMessage("the disc prompt was cancelled");
      return false;
    }
    const int drive = FindDiscDrive(s_wantedDisc);
    if (drive != 0) {
      StoreDiscDrive(s_wantedDisc, drive);
      return true;
    }
  }
}
