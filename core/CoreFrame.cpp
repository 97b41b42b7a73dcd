// One frame of the engine: the deferred commands, the core's steps in their
// fixed order (a game core replaces single steps) and the page flip. Several
// steps end the frame early, which skips the flip: the screen keeps the last
// picture while a level is switched or a video presents its own frames.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/Processor.h"
#include "base/ScanCodes.h"
#include "core/Core.h"
#include "core/CoreCommandQueue.h"
#include "core/CoreDisplay.h"
#include "core/CoreLevels.h"
#include "core/CursorTable.h"
#include "core/FrameCounter.h"
#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "core/SceneSwitch.h"
#include "core/ZoneGoto.h"
#include "display/DirectDrawWindow.h"
#include "display/Draw.h"
#include "display/InputDispatch.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "save/SaveManager.h"
#include "scene/Decor.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/Level.h"
#include "scene/Menu.h"
#include "scene/MsgBox.h"
#include "scene/Scene.h"
#include "scene/TgaItem.h"
#include "scene/Transition.h"
#include "scene/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "video/VideoItem.h"

namespace {

// Engine key ids of the development keys.
constexpr int kKeyF10 = 68;
constexpr int kKeyF11 = 84;
constexpr int kKeyF12 = 85;
constexpr int kKeyAlt = 122;

const char* const kSequenceFile = "scp/sequence.rec";
const char* const kSequenceDiskFile = "cmn/cmn/scp/sequence.rec";

// Transitions the frame starts.
constexpr int kTransitionModuleLeaves = 10;
constexpr int kTransitionMenuEnds = 15;

}  // namespace

int CCore::ComputeGameTime() { return m_clock->ComputeGameTime(m_menuMode); }

int CCore::ComputeMenuTime() const { return m_clock->ComputeMenuTime(); }

int CCore::GetGameTimeMs() const { return m_clock->GetGameTimeMs(); }

uint64_t CCore::GetFrameCount() const { return m_frameCounter->GetFrameCount(); }

float CCore::GetFramesPerSecond() const { return m_frameCounter->GetFramesPerSecond(); }

void CCore::SetSkippedFlips(int count) { m_frameCounter->SetSkippedFlips(count); }

int CCore::GetSkippedFlips() const { return m_frameCounter->GetSkippedFlips(); }

void CCore::SetMenuMode(bool on) {
  // Repeated calls stop here, so the clock is told of the menu being shown and hidden strictly in
  // turn.
  if (on == m_menuMode) return;
  if (on) {
    m_clock->MenuShown();
  } else {
    m_clock->MenuHidden();
  }
  m_menuMode = on;
}

void CCore::OnActivate(bool active) {
  if (active) {
    m_clock->Activate();
  } else {
    m_clock->Deactivate();
  }
  m_display->SetActive(active);
  // A full-screen display lost to another program is rebuilt at the first
  // frame after it comes back, in the window that is still there.
  if (IsFullScreen() && !(GetWindow() != nullptr && GetWindow()->IsActive())) {
    // With the mark cleared, ResetDisplay skips CreateWindow and sets the mark again itself.
    // FrameTask does no work until the window is active, so the queued reset waits for that.
    m_display->SetWindowCreated(false);
    QueueResetDisplay();
  }
}

bool CCore::IsAnythingPending() const {
  return m_sceneSwitch->IsPending() || m_sceneSwitch->IsViewPending() || m_videoPlaying;
}

void CCore::EndFrameEarly() { PostRender(false); }

// Each step that returns 1 ends the frame through PostRender(false), without the regular flip or
// PostFrame. Nothing runs, not even the frame count, until the core is created and both the window
// and the display are active.
void CCore::FrameTask() {
  if (!m_created || GetWindow() == nullptr || !GetWindow()->IsActive() || !IsDisplayActive()) return;
  m_frameCounter->CountFrame();
  if (CSoundManagerEx* sounds = GetSoundManager()) sounds->Update(ComputeGameTime());
  // While the disc prompt runs, commands, input, video and scene switches stand still and script
  // events are not dispatched; DispatchStep then serves the message box alone.
  if (!m_discPromptRunning) {
    RunCommands();
    UpdateInput();
    CDecor* decor = GetCurDecorPtr();
    if (m_zoneGoto->IsRunning() && decor != nullptr) decor->UpdateSounds(ComputeGameTime());
    // The order matters: a playing video returns 1 first, so a waiting scene switch is left
    // untouched until the video is over.
    if (VideoStep() == 1 || MainLoop() == 1 || ZoneGotoStep() == 1) return EndFrameEarly();
  }
  if (m_devMode) RunRecorderKeys();
  m_cursorState.ClearChanged();
  if (m_inputRecorder) m_inputRecorder->Tick(GetGameTimeMs());
  if (m_curInterface != nullptr && !m_menuMode) m_curInterface->Update(ComputeGameTime());
  if (DispatchStep() == 1) return EndFrameEarly();
  if (!m_discPromptRunning && !IsTransitionRunning()) GetScriptManager()->DispatchEvents();
  // The thumbnail of the next save is the screen a module or a movie
  // replaces: taken here, before the cursor is drawn, in the frame that
  // queued the start; the frame that runs it finds the last one presented.
  if (m_saveManager != nullptr && IsLevelCurrent() && m_module == nullptr &&
      (m_commandQueue->IsPending(CCoreCommand::kStartModule) || m_commandQueue->IsPending(CCoreCommand::kPlayVideo))) {
    m_saveManager->CaptureThumbnailBeforeCursor(GetFrameCount());
  }
  if (CursorStep() == 1) return EndFrameEarly();
  if (m_curInterface != nullptr) m_curInterface->ShowHint();

  const double now = m_frameCounter->Measure();
  if (DrawDebugInfo(m_frameCounter->Record()) == 1) return EndFrameEarly();
  m_frameCounter->Restart(now);

  if (TransitionStep() == 1) return EndFrameEarly();
  PostRender(true);
  if (EndFrame() != 1) PostFrame();
}

void CCore::RunRecorderKeys() {
  if (!IsKeyDown(kKeyAlt) || !m_inputRecorder) return;
  if (IsKeyDown(kKeyF10)) m_inputRecorder->StartRecording(true);
  if (IsKeyDown(kKeyF12)) m_inputRecorder->PlaySequence(kSequenceFile);
  if (IsKeyDown(kKeyF11)) m_inputRecorder->WriteSequence((m_dataRoot + "/" + kSequenceDiskFile).c_str());
}

// Does one kind of work per frame, in a fixed priority: the level left behind, then the saved warp
// state, then a scene or view switch. If a deactivation and a switch both wait, one frame does the
// deactivation and a later one the switch. Returning 1 keeps a half-changed world off the screen;
// 0 means there was nothing to do.
int CCore::MainLoop() {
  if (CLevel* level = m_levels->GetLevelToDeactivate()) {
    level->UnActivate();
    m_levels->ClearLevelToDeactivate();
    return 1;
  }
  if (m_restoreWarpState) {
    RestoreWarpState();
    m_restoreWarpState = false;
    return 1;
  }
  if (m_sceneSwitch->IsPending()) {
    SetCurDecor(m_sceneSwitch->GetDecor());
    SetCurScene(m_sceneSwitch->GetScene());
    // A restored orientation wins over a named view: the waiting view is dropped, and a view's
    // name is used only when no orientation is to be restored.
    if (m_sceneSwitch->IsRestoreOrientation()) {
      RestoreOrientation();
      m_sceneSwitch->DropView();
      m_sceneSwitch->ApplyView(*m_levels);
    } else if (!m_sceneSwitch->GetView().empty()) {
      SetCameraView(m_sceneSwitch->GetView(), false);
    }
    m_sceneSwitch->SetRestoreOrientation(false);
    StartTransition(1);
    // The camera is placed last, once the new scene is current, since PlaceSceneCamera takes its
    // position from the current decor's warp frame.
    m_levels->PlaceSceneCamera();
  }
  if (m_sceneSwitch->IsViewPending()) {
    StartTransition(5);
    m_sceneSwitch->ApplyView(*m_levels);
  }
  if (!m_sceneSwitch->IsPending() && !m_sceneSwitch->IsViewPending()) return 0;
  m_sceneSwitch->Done();
  return 1;
}

int CCore::ZoneGotoStep() {
  m_zoneGoto->Step(*this);
  return 0;
}

int CCore::VideoStep() {
  if (m_videoItem != nullptr) {
    const int state = m_videoItem->GetStatus();
    if (state == CVideoItem::kPlaying) m_videoPlaying = true;
    if (state == CVideoItem::kFinished) m_videoEndRequested = true;
  }
  if (!m_videoPlaying) return 0;
  if (IsSkipRequested("", 1)) m_videoEndRequested = true;
  if (m_videoEndRequested) {
    // The end is only requested here; while the item exists m_videoPlaying stays set, and the
    // video is no longer updated or painted.
    QueueVideoEnd();
  } else if (m_videoItem != nullptr) {
    const int time = ComputeGameTime();
    CDecor* decor = GetCurDecorPtr();
    if (m_ambianceDuringVideo && decor != nullptr) decor->UpdateSounds(time);
    m_videoItem->Update(time);
    m_videoItem->OnPaint();
    // The update or the paint may have dropped the item, hence the second test. EndFrame is called
    // here because the 1 returned below skips the regular flip.
    if (m_videoItem != nullptr && m_videoItem->GetStatus() == CVideoItem::kPlaying) EndFrame();
  }
  // The mark goes with the item, yet this frame still returns 1; the normal steps resume in the
  // next frame.
  if (m_videoItem == nullptr) m_videoPlaying = false;
  return 1;
}

// The engine message box runs around the step, so that it also answers over
// the menu, where the interface is not updated.
int CCore::DispatchStep() {
  CMsgBox::Update(unsigned(ComputeGameTime()));
  if (!m_discPromptRunning) {
    int result = 0;
    // A running module comes before the menu, and the menu before the scene. A paused module lets
    // MenuStep or GameStep take over.
    if (m_moduleMode && m_module != nullptr && !m_modulePaused) {
      result = PuzzleStep();
    } else if (m_menuMode) {
      result = MenuStep();
    } else {
      result = GameStep();
    }
    if (result == 1) return 1;
  }
  CMsgBox::Draw();
  return 0;
}

int CCore::PuzzleStep() {
  const int time = ComputeGameTime();
  m_module->Update(time);
  m_module->Draw();
  // Checked after the update, which may have asked for a switch or a video; the interface is then
  // left undrawn.
  if (IsAnythingPending()) {
    StartTransition(kTransitionModuleLeaves);
    return 1;
  }
  OnBeforeInterfaceDraw();
  if (m_curInterface != nullptr) m_curInterface->Draw();
  OnInterfaceDrawn();
  return 0;
}

int CCore::MenuStep() {
  // The result is not used: the call lets the clock do its game time step before the menu's time
  // is read.
  ComputeGameTime();
  const int time = ComputeMenuTime();
  const bool boxOpen = m_curInterface != nullptr && m_curInterface->IsMessageBoxOpen();
  if (m_menu != nullptr && !boxOpen) m_menu->Update(time);
  // Tested again because the update may have removed the menu or started a video. In menu mode
  // without a menu the frame ends here each time.
  if (m_menu == nullptr || m_videoPlaying) return 1;
  m_menu->Draw();
  return IsAnythingPending() ? 1 : 0;
}

int CCore::GameStep() {
  CLevel* level = GetCurLevel();
  if (level == nullptr) {
    GetWindow()->Clear(0, false);
  } else {
    if (m_moduleMode) {
      // Reached when module mode is on but no unpaused module took the frame. The warp state and
      // the picture of the left screen are kept before the levels are destroyed, and
      // m_restoreWarpState makes MainLoop restore that state in a later frame.
      level->SaveWarpState();
      if (m_saveManager != nullptr) m_saveManager->CaptureLeftScreen(GetFrameCount());
      DestroyLevels();
      m_restoreWarpState = true;
      return 1;
    }
    CDecor* decor = level->GetCurDecor();
    // The decor is not updated during a transition, though its scene is still drawn below.
    if (!IsTransitionRunning() && decor != nullptr) decor->Update(ComputeGameTime());
    if (IsAnythingPending()) return 1;
    OnBeforeSceneDraw();
    // Read again, since the update may have changed the current decor.
    decor = level->GetCurDecor();
    CScene* scene = decor != nullptr ? decor->GetCurScene() : nullptr;
    if (level->IsActive() && scene != nullptr && scene->IsActive()) scene->Draw();
    OnSceneDrawn();
    if (m_mask != nullptr) m_mask->OnPaint();
  }
  OnBeforeInterfaceDraw();
  if (m_curInterface != nullptr) m_curInterface->Draw();
  OnInterfaceDrawn();
  return 0;
}

int CCore::CursorStep() {
  // Cursor positions are fractions of the screen: on an 800x600 screen the mouse at (400, 150)
  // gives (0.5, 0.25). A screen size of 0 gives 0 instead of a division by zero.
  float x = GetScreenWidth() > 0 ? float(MousePosition.x) / GetScreenWidth() : 0.0f;
  float y = GetScreenHeight() > 0 ? float(MousePosition.y) / GetScreenHeight() : 0.0f;
  CScene* scene = GetCurScenePtr();
  const bool centred = m_centerView && m_centerViewAllowed && scene != nullptr && scene->IsActive();
  CWarpItem::SetCenterViewActive(centred);
  if (centred) {
    x = y = 0.5f;
    m_centeredCursor = true;
  } else if (scene != nullptr) {
    m_centeredCursor = false;
  }
  CItem* cursor = GetCurCursor();
  if (cursor != nullptr) {
    cursor->SetPosition(x, y);
    // The position is set even for a cursor that is not drawn. A forced cursor is left out while
    // m_cursorReshown is set, which PostFrame clears.
    if (m_cursorState.IsVisible() && !(m_cursorTable->IsForced() && m_cursorReshown)) {
      cursor->Update(ComputeGameTime());
      cursor->OnPaint();
    }
  }
  CItem* attached = m_cursorTable->GetItem();
  if (attached != nullptr && m_cursorState.IsVisible()) {
    // The offsets are fractions of the screen too, and the item follows the centred position when
    // the view is centred.
    attached->SetPosition(x + m_cursorTable->GetItemX(), y + m_cursorTable->GetItemY());
    attached->OnPaint();
  }
  m_lastCursorItem = cursor;
  return 0;
}

int CCore::DrawDebugInfo(FrameRateRecord&) {
  if (!m_devMode || KeyState[kScanS] == 0 || !CDirectDrawWindow::BackSurface.IsCreated()) return 0;
  char text[32];
  std::snprintf(text, sizeof text, "fps %6.2f", GetFramesPerSecond());
  const unsigned black = 0xFF000000u, white = 0xFFFFFFFFu;
  CSurface& surface = CDirectDrawWindow::BackSurface;
  // The black copy goes first and the white one over it, a little up and to the left, which makes
  // a shadow. At 1024x768 the casts to int put them at (10, 9) and (8, 8).
  DrawString(surface, CPoint(int(GetScreenWidth() * 0.009765625), int(GetScreenHeight() * 0.013020833)), text, &black);
  DrawString(surface, CPoint(int(GetScreenWidth() * 0.0078125), int(GetScreenHeight() * 0.010416667)), text, &white);
  return 0;
}

int CCore::TransitionStep() {
  if (m_transition == nullptr) return 0;
  // The menu's transitions run on the menu's time.
  const int time = ComputeGameTime();
  m_transition->Update(m_menuMode ? ComputeMenuTime() : time);
  if (m_transition->Step()) EndTransition();
  return 0;
}

int CCore::EndFrame() {
  if (CSoundManagerEx* sounds = GetSoundManager()) sounds->Update(ComputeGameTime());
  if (!m_frameCounter->SkipFlip() && GetWindow() != nullptr) GetWindow()->Flip();
  return 0;
}

bool CCore::Flip() {
  EndFrame();
  return true;
}

int CCore::PostFrame() {
  if (m_menu != nullptr && m_menu->IsEndRequested()) {
    // The transition starts while the menu still exists and menu mode is still on.
    // SetMenuMode(false) comes last, so the clock leaves menu time only after the menu is deleted.
    StartTransition(kTransitionMenuEnds);
    m_menu->End();
    delete m_menu;
    m_menu = nullptr;
    SetMenuMode(false);
  }
  if (m_cursorReshown && m_curInterface == nullptr) {
    CZoneItem::EnableAll(true);
    CSpwItem::EnableAll(true);
  }
  // The mark holds for the frame the cursor was shown in: kept longer, it
  // would keep the forced cursor of the menu's pages from being drawn.
  m_cursorReshown = false;
  return 0;
}

