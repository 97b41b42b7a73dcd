/*
 * Runs the slide projector's screen on top of the media viewer, borrowing the main interface's bar
 * and text area while it is open. Create suspends panorama scrolling, takes over the bar and lays
 * the halo over the view, and RebuildView plays the slide sound and shows the caption. End gives
 * the bar back and resumes the scrolling; the destructor runs it as well.
 */
#include "game/ZoomEcran.h"

#include "core/Core.h"
#include "game/GameModule.h"
#include "game/MainInterfaceWidgets.h"
#include "panorama/WarpItem.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "sound/SoundManagerEx.h"

namespace {

const char* const kSlideSound = "DiapoSuivante";
constexpr int kHaloFramePeriod = 12;
constexpr uint32_t kCaptionColour = 0xFFFFFFFFu;
constexpr int kCaptionMode = 2;

}  // namespace

CZoomEcranInterface::~CZoomEcranInterface() { CZoomEcranInterface::End(); }

bool CZoomEcranInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  // Set before anything can fail, so that End resumes the scrolling after a failed Create too.
  m_scrollSuspended = true;
  if (!CMediaViewerInterface::Create(scriptFile)) return false;
  BorrowMainInterface();
  m_soundManager->CreateSound(kSlideSound, "WAV\\N_Projecteur.wav", 0, false, true);
  AddHalo();
  return true;
}

void CZoomEcranInterface::BorrowMainInterface() {
  if (m_pMainInterface == nullptr) return;
  BorrowBar();
  ShowMainWidgets({"TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"}, false);
  m_pMainInterface->DisplayBackToGame(true);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(true);
  ShowMainWidgets({"Bonus"}, false);
  ShowMainWidgets({"FondDuTexte"}, true);
  m_pMainInterface->SelectTextArea(0);
}

// Added last, so that it is drawn over the slide; it takes no mouse events.
void CZoomEcranInterface::AddHalo() {
  auto widget = std::make_unique<CWidget>("WHalo", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  // If the sprite cannot be made, the widget is still added, without a picture.
  if (std::unique_ptr<CSprItem> halo =
          CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), "HaloSpr", "Spr\\RH_lum.SPR", kHaloFramePeriod, 0,
                      0, GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight(), false, true)) {
    widget->SetItem(std::move(halo));
    widget->SetAlignment(0);
  }
  widget->SetEnabled(false);
  m_pHalo = GetRoot()->AddChild(std::move(widget));
}

void CZoomEcranInterface::Update(int gameTimeMs) {
  CMediaViewerInterface::Update(gameTimeMs);
  UpdatePlaceSounds(gameTimeMs);
  if (m_pMainInterface == nullptr) return;
  m_pMainInterface->UpdateTimedText();
  m_pMainInterface->AnimateBackToGame();
  m_pMainInterface->UpdateBonusCounter();
}

void CZoomEcranInterface::RebuildView() {
  // The base class rebuilds first, then the caption follows the browser's current slide. With no
  // current slide the sound still plays, but no caption is sent.
  CMediaViewerInterface::RebuildView();
  if (m_soundManager != nullptr) m_soundManager->PlaySound(kSlideSound, 1, false);
  const MediaEntry* slide = m_browser.Current();
  if (slide != nullptr && m_pMainInterface != nullptr) {
    m_pMainInterface->DisplayTextById(slide->textId, &kCaptionColour, kCaptionMode);
  }
}

void CZoomEcranInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  CMediaViewerInterface::Notify(widget, kind, value);
  OnBackButton(widget, kind, value);
}

void CZoomEcranInterface::End() {
  GiveBarBack();
  // The flag lets End run twice, as when the destructor follows an explicit call: the second run
  // skips these steps and does not resume the scrolling again.
  if (m_scrollSuspended) {
    m_scrollSuspended = false;
    if (m_soundManager != nullptr) m_soundManager->DestroySound(kSlideSound);
    GetCore()->CenterMouse();
    CWarpItem::ResumeMouseScroll();
  }
  CMediaViewerInterface::End();
}
