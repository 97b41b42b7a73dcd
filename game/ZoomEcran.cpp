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

void SetVisible(CMainInterface& main, const char* name, bool visible) {
  if (CWidget* widget = main.FindWidget(name)) widget->SetVisible(visible);
}

}  // namespace

CZoomEcranInterface::~CZoomEcranInterface() { CZoomEcranInterface::End(); }

bool CZoomEcranInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  m_scrollSuspended = true;
  if (!CMediaViewerInterface::Create(scriptFile)) return false;
  BorrowMainInterface();
  m_soundManager->CreateSound(kSlideSound, "WAV\\N_Projecteur.wav", 0, false, true);
  AddHalo();
  return true;
}

void CZoomEcranInterface::BorrowMainInterface() {
  m_pMainInterface = dynamic_cast<CMainInterface*>(GetCore()->GetMainInterface());
  if (m_pMainInterface == nullptr) return;
  m_pMainInterface->AttachToModuleScreen(GetRoot(), m_widgetState);
  m_attached = true;
  for (const char* name : {"TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"}) SetVisible(*m_pMainInterface, name, false);
  m_pMainInterface->DisplayBackToGame(true);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(true);
  SetVisible(*m_pMainInterface, "Bonus", false);
  SetVisible(*m_pMainInterface, "FondDuTexte", true);
  m_pMainInterface->SelectTextArea(0);
}

// Added last, so that it is drawn over the slide; it takes no mouse events.
void CZoomEcranInterface::AddHalo() {
  m_pHalo = new CWidget("WHalo", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  auto* halo = CSprItem::Make();
  if (halo->Create("HaloSpr", "Spr\\RH_lum.SPR", kHaloFramePeriod, 0, 0, GetCore()->GetScreenWidth(),
                   GetCore()->GetScreenHeight(), false, true)) {
    m_pHalo->SetItem(halo);
    m_pHalo->SetAlignment(0);
  } else {
    delete halo;
  }
  m_pHalo->SetEnabled(false);
  GetRoot()->AddChild(m_pHalo);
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
  CMediaViewerInterface::RebuildView();
  if (m_soundManager != nullptr) m_soundManager->PlaySound(kSlideSound, 1, false);
  const MediaEntry* slide = m_browser.Current();
  if (slide != nullptr && m_pMainInterface != nullptr) {
    m_pMainInterface->DisplayTextById(slide->textId, &kCaptionColour, kCaptionMode);
  }
}

void CZoomEcranInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  CMediaViewerInterface::Notify(widget, kind, value);
  if (m_pMainInterface == nullptr || widget == nullptr || value != 1) return;
  if (widget != m_pMainInterface->FindWidget("BackToGame")) return;
  if (kind == kWidgetPress) m_pMainInterface->PlayBackSound();
  if (kind == kWidgetRelease) GetCore()->StopPuzzle();
}

void CZoomEcranInterface::End() {
  if (m_attached && m_pMainInterface != nullptr) {
    m_pMainInterface->DetachFromModuleScreen(GetRoot(), m_widgetState, true);
    m_attached = false;
  }
  if (m_scrollSuspended) {
    m_scrollSuspended = false;
    if (m_soundManager != nullptr) m_soundManager->DestroySound(kSlideSound);
    GetCore()->CenterMouse();
    CWarpItem::ResumeMouseScroll();
  }
  CMediaViewerInterface::End();
}
