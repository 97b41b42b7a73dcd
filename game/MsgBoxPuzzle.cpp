/*
 * Shows a message box with up to three buttons over the screen that was current before it. The
 * module keeps the text numbers and hands them, with that earlier screen, to the box's interface,
 * whose Create builds a panel from them. Update plays the buttons' opening and then sets m_ready,
 * before which Notify ignores clicks. An answer is not handled here: it goes as an event to the
 * earlier screen's script.
 */
#include "game/MsgBoxPuzzle.h"

#include "base/Rect.h"
#include "core/Core.h"
#include "game/GameModule.h"
#include "display/DirectDrawWindow.h"
#include "display/TranslucentRect.h"
#include "platform/system/Time.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kMsgBoxRow{"MsgBox", "scp\\MsgBox.scp", "scp\\MsgboxInterface.scp",
                           /*designSized=*/false, /*currentBeforeCreate=*/false, /*clearsScreen=*/false,
                           /*forwardsDisplayHooks=*/true};

constexpr int kMessage = 3;
// A widget made with this size takes its item's, as a fraction of the panel.
constexpr float kItemSize = -1;
constexpr int kFont = 9;
constexpr uint32_t kCaptionNormal = 0xFF191919u;
constexpr uint32_t kCaptionFocus = 0xFFC4544Bu;
constexpr uint32_t kCaptionDisabled = 0xFF808080u;
constexpr uint32_t kMessageColour = 0xFFFFFFFFu;
constexpr uint32_t kDimming = 0x78000000u;
constexpr int kCaptionOverSprite = 4;
constexpr int kCentred = 2;
constexpr int kFirstOpeningFrame = 4;
constexpr int kOpeningFrames = 11;
constexpr uint32_t kClosingWaitMs = 100;
// Each button's x in the panel, by its right or middle.
constexpr float kButtonX[3] = {0.28f, 0.5f, 0.9f};
const char* const kButtonSprites[3] = {"Spr\\I_popup_oui.SPR", "Spr\\I_popup_oui.SPR", "Spr\\I_popup_non.SPR"};

CButtonItem2* ButtonOf(const CWidget* widget) { return dynamic_cast<CButtonItem2*>(widget->GetItem()); }

}  // namespace

CMsgBoxPuzzle::CMsgBoxPuzzle() : CGameModule(kMsgBoxRow) {}

void CMsgBoxPuzzle::SetTexts(int messageId, int button1, int button2, int button3) {
  // The message goes last, at index kMessage, so that the buttons keep indices 0 to 2; -1 in a
  // place means that nothing is made for it.
  m_texts = {button1, button2, button3, messageId};
}

void CMsgBoxPuzzle::PrepareInterface(CInterface& screen) {
  // The cast is unchecked, so the screen must be a CMsgBoxInterface. The texts are passed as they
  // stand now, so SetTexts has to come first.
  static_cast<CMsgBoxInterface&>(screen).SetContext(m_pSavedInterface, m_texts);
}

void CMsgBoxPuzzle::Draw() {
  if (m_pSavedInterface != nullptr) m_pSavedInterface->Draw();
}

CMsgBoxInterface::~CMsgBoxInterface() { CMsgBoxInterface::End(); }

bool CMsgBoxInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  m_created = true;
  auto panel = std::make_unique<CWidgetContainer>("MessageBox", 0, 0, 0, 0, 0, CWidget::kNoText, true, false);
  // The raw pointer stays good after the panel is moved into the root, which owns it from then on.
  m_panel = panel.get();
  if (std::unique_ptr<CSprItem> background =
          MakeItem<CSprItem>("SPR_MsgBox", "Spr\\I_popup_fond.SPR", 0, 0, 0, GetWidth(), GetHeight(), false, false)) {
    const float width = background->GetWidth(), height = background->GetHeight();
    m_panel->SetItem(std::move(background));
    // The panel takes the background's size; if that sprite cannot be made, it stays at size 0.
    m_panel->SetSize(width, height);
  }
  // Centres the panel, so it must follow the sizing: a width of 0.4 gives x = 0.3.
  m_panel->SetPosition(0.5f - m_panel->GetWidth() / 2, 0.5f - m_panel->GetHeight() / 2);
  m_panel->SetEnabled(false);
  for (int index = 0; index < 3; ++index) {
    if (m_texts[static_cast<size_t>(index)] != -1) AddButton(index);
  }
  if (m_texts[kMessage] != -1) AddMessage();
  GetRoot()->AddChild(std::move(panel));
  m_countdown = kOpeningMs;
  m_lastTime = GetCore()->GetGameTimeMs();
  m_ready = false;
  m_openingPlayed = false;
  GetCore()->SetForcedCursor(true);
  GetCore()->ShowCursor(true);
  m_soundManager->CreateSound("Ouverture", "WAV\\ouverturemenu.wav", 0, false, true);
  m_soundManager->CreateSound("Choix", "WAV\\choixmenu.wav", 0, false, true);
  // A failed script makes Create fail with m_created already set, so End still releases the sounds
  // and the cursor.
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

// Buttons are numbered from 1 in their names, so index 0 makes "MsgBox_Button1", the name its
// click event carries. A text number with no string gives an empty caption.
void CMsgBoxInterface::AddButton(int index) {
  const std::string number = std::to_string(index + 1);
  const char* caption = GetCore()->GetTextTable().GetString(m_texts[static_cast<size_t>(index)]);
  std::unique_ptr<CButtonItem2> item =
      MakeItem<CButtonItem2>("Button" + number, 0, 0, kButtonSprites[index], caption != nullptr ? caption : "", kFont,
                             -1, kCaptionOverSprite, 0, 0, false);
  if (item == nullptr) return;
  CButtonItem2* button = item.get();
  auto made = std::make_unique<CWidget>("MsgBox_Button" + number, 0, 0, kItemSize, kItemSize, 0, CWidget::kNoText,
                                        true, false);
  made->SetItem(std::move(item));
  made->SetEnabled(true);
  CWidget* widget = m_panel->AddChild(std::move(made));
  button->SetTextColors(kCaptionNormal, kCaptionFocus, kCaptionDisabled);
  // Updated once before the width is read, because the widget was made with kItemSize and not with
  // a real size.
  widget->Update(0);
  const float width = widget->GetWidth();
  // The third button is placed by its right edge, the others by their middle: with a width of 0.2,
  // the x values are 0.18, 0.4 and 0.7.
  const float x = index == 2 ? kButtonX[index] - width : kButtonX[index] - width / 2;
  // A third of the button hangs below the panel: a height of 0.3 gives y = 0.8 and a bottom at
  // 1.1.
  widget->SetPosition(x, 1 - 2.0f / 3 * widget->GetHeight());
  if (CTxtItem* text = button->GetTxtItem()) text->SetPosition(text->GetX(), text->GetY() + 0.002f);
}

void CMsgBoxInterface::AddMessage() {
  const char* message = GetCore()->GetTextTable().GetString(m_texts[kMessage]);
  std::unique_ptr<CTxtItem> text = MakeItem<CTxtItem>("TXT_MsgBox", message != nullptr ? message : "", kFont,
                                                      &kMessageColour, 0, 0, kCentred, kCentred, -1, -1);
  if (text == nullptr) return;
  auto made = std::make_unique<CWidget>("MsgBox_Txt", 0, 0, kItemSize, kItemSize, 0, CWidget::kNoText, true, false);
  made->SetItem(std::move(text));
  made->SetEnabled(false);
  CWidget* widget = m_panel->AddChild(std::move(made));
  widget->Update(0);
  widget->SetSize(0.8f, 0.4f);
  widget->Update(0);
  // Centred across but raised above the middle: at 0.8 by 0.4, x is 0.1 and y is (0.5 - 0.2) * 0.8
  // = 0.24.
  widget->SetPosition(0.5f - widget->GetWidth() / 2, (0.5f - widget->GetHeight() / 2) * 0.8f);
}

void CMsgBoxInterface::Update(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  if (m_scriptManager != nullptr) m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  CCore* core = GetCore();
  UpdatePlaceSounds(gameTimeMs);
  // Once the box is ready the frames are left alone, so ShowButtons does not overwrite what the
  // buttons show from then on.
  if (m_ready || m_panel == nullptr) return;
  if (core->IsTransitionRunning()) {
    // The opening starts over while a transition runs, so it is seen in full afterwards.
    m_countdown = kOpeningMs;
  } else {
    m_countdown -= gameTimeMs - m_lastTime;
    if (!m_openingPlayed && m_soundManager != nullptr) m_soundManager->PlaySound("Ouverture", 1, false);
    m_openingPlayed = true;
  }
  m_lastTime = gameTimeMs;
  if (m_countdown < 0) {
    m_ready = true;
    ShowButtons(0, true);
  } else {
    // The frame runs from 4 with the whole countdown left to 15 at 0; half way, 11 / 2 is cut to
    // 5, giving frame 9.
    ShowButtons(kOpeningFrames * (kOpeningMs - m_countdown) / kOpeningMs + kFirstOpeningFrame, false);
  }
}

void CMsgBoxInterface::ShowButtons(int frame, bool captions) {
  for (CWidget* widget : m_panel->GetChildren()) {
    CButtonItem2* button = ButtonOf(widget);
    if (button == nullptr || !widget->IsEnabled()) continue;
    if (CSprItem* sprite = button->GetSprItem()) sprite->SetFrame(frame);
    if (CTxtItem* text = button->GetTxtItem()) text->SetVisible(captions);
  }
}

void CMsgBoxInterface::Draw() {
  CInterface::Draw();
  CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
  if (back.IsCreated()) {
    DrawTranslucentRect(back, CRect(0, 0, GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight()), kDimming);
  }
  // Drawn after the dimming, so that the panel stands out bright against the darkened screen.
  if (m_panel != nullptr) m_panel->Draw();
}

bool CMsgBoxInterface::IsButton(const CWidget* widget) const {
  // ButtonOf reads through the widget, so the null test has to precede it. Contains keeps out
  // buttons that belong to another screen.
  return widget != nullptr && m_panel != nullptr && ButtonOf(widget) != nullptr && m_panel->Contains(widget);
}

void CMsgBoxInterface::Notify(CWidget* widget, int kind, intptr_t) {
  if (!m_ready || !IsButton(widget)) return;
  if (kind == kWidgetPress && m_soundManager != nullptr) m_soundManager->PlaySound("Choix", 1, false);
  if (kind == kWidgetRelease && m_previous != nullptr && m_scriptManager != nullptr) {
    // The event goes to the earlier screen's script under the button's name, and nothing here
    // closes the box. The mouse button is not looked at.
    m_scriptManager->AddEvent(m_previous->GetScriptHandle(), widget->GetName().c_str(), "Clic", nullptr, 0);
  }
}

void CMsgBoxInterface::End() {
  if (m_created) {
    // Cleared at once, so that the destructor's call after an explicit End skips the wait and the
    // sounds.
    m_created = false;
    // The answer's sound is heard before the box goes.
    plat::Sleep(kClosingWaitMs);
    if (m_soundManager != nullptr) {
      m_soundManager->DestroySound("Ouverture");
      m_soundManager->DestroySound("Choix");
    }
    CInterface::End();
    GetCore()->SetForcedCursor(false);
    // The panel belonged to the root; clearing the pointer makes the null tests in Update, Draw
    // and IsButton hold after the end.
    m_panel = nullptr;
    return;
  }
  CInterface::End();
}
