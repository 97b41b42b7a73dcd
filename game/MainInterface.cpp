#include "game/MainInterface.h"

#include "base/ScanCodes.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/ButtonItem.h"
#include "scene/Item.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "scene/PictureItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "text/TextManager.h"

namespace {

const char* const kBackground = "Pic\\Title.jpg";
const char* const kButtonSprite = "Spr\\Button.spr";
constexpr int kTitleFont = 2;
constexpr int kButtonFont = 1;
constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
// Dark captions on the light button pictures.
constexpr uint32_t kCaptionNormal = 0xFF302010u;
constexpr uint32_t kCaptionFocus = 0xFFC4544Bu;
constexpr uint32_t kCaptionDisabled = 0xFF808080u;
// Where the title's buttons lie: their pictures are centred on this rectangle.
constexpr float kButtonWidth = 0.2f;
constexpr float kButtonHeight = 0.07f;
constexpr float kButtonTop = 0.8f;
constexpr int kNoAlignment = 0;
constexpr float kFittedToText = -1;
constexpr int kCaptionOverSprite = 4;
constexpr int kCentredAlong = 0;
const char* const kTitleWidgets[] = {"Background", "Title", "About", "Quit"};

// The title's picture covers the whole screen, whatever size the picture
// was drawn at: the title and the buttons over it are laid out on the screen.
class CScreenPicture : public CJpegItem {
 public:
  void OnPaint() override {
    CSurface* target = GetDrawSurface();
    if (!IsVisible() || !IsLoaded() || target == nullptr || !GetPicture().IsCreated()) return;
    const CCore* core = GetCore();
    PaintClipped(*target, GetPicture(), CRect(0, 0, core->GetScreenWidth() - 1, core->GetScreenHeight() - 1));
  }
};

// A widget that shows its item where the widget is.
CWidget* Holding(const char* name, float x, float y, float width, float height, CItem* item,
                 int hintId = CWidget::kNoText) {
  auto* widget = new CWidget(name, x, y, width, height, 0, hintId, true, false);
  widget->SetItem(item);
  widget->SetAlignment(kNoAlignment);
  return widget;
}

}  // namespace

bool CMainInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  BuildTitleScreen();
  return true;
}

// A part that cannot be made is left out: the title screen shows the rest.
void CMainInterface::BuildTitleScreen() {
  CCore* core = GetCore();
  auto* background = new CScreenPicture;
  if (background->Create("Background", kBackground, core->GetWindow(), 0, 0)) {
    GetRoot()->AddChild(Holding("Background", 0, 0, 1, 1, background));
  } else {
    delete background;
  }
  const char* title = core->GetTextTable().GetString(kTitleTextId);
  auto* text = new CTxtItem;
  if (title != nullptr && text->Create("Title", title, kTitleFont, &kTitleColour, 0, 0.3f, HA_CENTER, VA_CENTER, 1,
                                       0.1f)) {
    GetRoot()->AddChild(Holding("Title", 0, 0.3f, 1, 0.1f, text));
  } else {
    delete text;
  }
  AddTitleButton("About", kAboutTextId, kAboutHintId, 0.25f);
  AddTitleButton("Quit", kQuitTextId, kQuitHintId, 0.55f);
}

// The button is laid out around its picture, which is drawn at its own pixel
// size on every screen: centred on its place, with the caption over it, so
// that the caption stays on the picture whatever the screen's size.
void CMainInterface::AddTitleButton(const char* name, int textId, int hintId, float x) {
  const char* caption = GetCore()->GetTextTable().GetString(textId);
  auto* button = new CButtonItem2;
  if (!button->Create(name, x + kButtonWidth / 2, kButtonTop + kButtonHeight / 2, kButtonSprite, caption,
                      kButtonFont, kFittedToText, kCaptionOverSprite, kCentredAlong, 0, false)) {
    delete button;
    return;
  }
  button->SetTextColors(kCaptionNormal, kCaptionFocus, kCaptionDisabled);
  GetRoot()->AddChild(
      Holding(name, button->GetX(), button->GetY(), button->GetWidth(), button->GetHeight(), button, hintId));
}

void CMainInterface::ShowTitle(bool shown) {
  if (shown == m_titleShown || GetRoot() == nullptr) return;
  m_titleShown = shown;
  for (const char* name : kTitleWidgets) {
    if (CWidget* widget = GetRoot()->FindByName(name)) {
      widget->SetVisible(shown);
      widget->SetEnabled(shown);
    }
  }
}

void CMainInterface::Update(int gameTimeMs) {
  ShowTitle(!GetCore()->IsLevelCurrent());
  CInterface::Update(gameTimeMs);
  if (m_scriptManager == nullptr) return;
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  NotifyPresses();
  ForEachScreenItem([gameTimeMs](CItem& item) { item.Update(gameTimeMs); });
}

// The items the scripts made, but the cursors, which the core moves and
// draws, and the items of the menu's pages, which live on while the menu is
// away (a page keeps its items until another page is shown) and belong to
// the menu alone.
template <typename Act>
void CMainInterface::ForEachScreenItem(Act act) {
  CCore* core = GetCore();
  const CMenu* menu = core->GetMenu();
  for (CItem* item : core->GetItems()) {
    if (core->FindCursor(item->GetName()) == item) continue;
    if (menu != nullptr && menu->HoldsItem(item)) continue;
    act(*item);
  }
}

// Each key and button is taken on its press, once, whatever the keyboard's
// repeat does: Escape as "Esc", any other key as "Key" with its scan code,
// the mouse buttons as "Clic" with the buttons that went down.
void CMainInterface::NotifyPresses() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) {
    const bool down = KeyState[scan] != 0;
    if (down && !m_keysWereDown[scan]) {
      const bool escape = scan == kScanEscape;
      m_scriptManager->AddEvent(m_scriptHandle, "Keyboard", escape ? "Esc" : "Key", nullptr, escape ? 0 : int(scan));
    }
    m_keysWereDown[scan] = down;
  }
  const uint32_t pressed = MouseButtons & ~m_buttonsWereDown;
  if (pressed != 0) m_scriptManager->AddEvent(m_scriptHandle, "Mouse", "Clic", nullptr, int(pressed));
  m_buttonsWereDown = MouseButtons;
}

void CMainInterface::TakeHeldInputAsSeen() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) m_keysWereDown[scan] = KeyState[scan] != 0;
  m_buttonsWereDown = MouseButtons;
}

void CMainInterface::Draw() {
  CInterface::Draw();
  ForEachScreenItem([](CItem& item) { item.OnPaint(); });
}
