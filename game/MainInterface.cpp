#include "game/MainInterface.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

#include "base/ScanCodes.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "platform/system/Time.h"
#include "scene/ButtonItem.h"
#include "scene/Item.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "scene/PictureItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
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
// The widgets whose visibility a module screen may change while it borrows
// the bar, and that it gets back as they were.
const char* const kBorrowedWidgets[] = {"JaugeC", "JaugeL", "JaugeR", "TxtUp", "TxtDown", "TxtPgUp",
                                        "TxtPgDown", "Dialogue1", "Dialogue2", "Dialogue3", "BackToGame",
                                        "Bonus", "FondDuTexte", "Score"};
const char* const kMovedWidgets[] = {"BaseInterf", "Bonus"};
const char* const kTextAreas[] = {"Dialogue1", "Dialogue2", "Dialogue3"};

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

namespace {

// A widget of the tree under `container`, containers included (their own
// search passes over containers' names), compared without regard to case.
CWidget* FindInTree(const CWidgetContainer& container, const std::string& name) {
  for (CWidget* child : container.GetChildren()) {
    if (strcasecmp(child->GetName().c_str(), name.c_str()) == 0) return child;
    const auto* inner = dynamic_cast<const CWidgetContainer*>(child);
    if (CWidget* found = inner != nullptr ? FindInTree(*inner, name) : nullptr) return found;
  }
  return nullptr;
}

}  // namespace

CWidget* CMainInterface::FindWidget(const std::string& name) const {
  CWidget* found = GetRoot() != nullptr ? FindInTree(*GetRoot(), name) : nullptr;
  for (auto borrower = m_borrowers.rbegin(); found == nullptr && borrower != m_borrowers.rend(); ++borrower) {
    found = FindInTree(**borrower, name);
  }
  return found;
}

CWidgetContainer* CMainInterface::BarHolder() const { return m_borrowers.empty() ? GetRoot() : m_borrowers.back(); }

void CMainInterface::MoveBar(CWidgetContainer& from, CWidgetContainer& to) {
  for (const char* name : kMovedWidgets) {
    if (CWidget* widget = FindInTree(from, name)) {
      from.RemoveChild(widget);
      to.AddChild(widget);
    }
  }
}

void CMainInterface::AttachToModuleScreen(CWidgetContainer* moduleRoot, MainInterfaceWidgetState& state) {
  state.visibility.clear();
  for (const char* name : kBorrowedWidgets) {
    if (const CWidget* widget = FindWidget(name)) state.visibility.emplace_back(name, widget->IsVisible());
  }
  state.textArea = m_textArea;
  for (const char* name : {"Score", "JaugeC"}) {
    if (CWidget* widget = FindWidget(name)) widget->SetVisible(false);
  }
  if (moduleRoot == nullptr || BarHolder() == nullptr) return;
  MoveBar(*BarHolder(), *moduleRoot);
  m_borrowers.push_back(moduleRoot);
}

// A module started from another gives the bar back to the one below it.
void CMainInterface::DetachFromModuleScreen(CWidgetContainer* moduleRoot, MainInterfaceWidgetState& state,
                                            bool clearText) {
  const auto borrower = std::find(m_borrowers.begin(), m_borrowers.end(), moduleRoot);
  if (borrower != m_borrowers.end()) {
    m_borrowers.erase(borrower);
    if (BarHolder() != nullptr) MoveBar(*moduleRoot, *BarHolder());
  }
  for (const auto& [name, visible] : state.visibility) {
    if (CWidget* widget = FindWidget(name)) widget->SetVisible(visible);
  }
  m_textArea = state.textArea;
  if (clearText) DisplayTextById(-1, 0, 0);
}

void CMainInterface::DisplayBackToGame(bool shown) {
  if (CWidget* back = FindWidget("BackToGame")) back->SetVisible(shown);
}

void CMainInterface::AnimateBackToGame(int) {}

void CMainInterface::PlayBackSound() {
  if (m_soundManager != nullptr) m_soundManager->PlaySound("Back", 1, false);
}

void CMainInterface::AddBonus(int amount, int ms) {
  if (ms <= 0) return;
  const uint32_t now = plat::TimeMilliseconds();
  m_pendingBonus = amount;
  m_bonusPending = true;
  m_bonusDue = now + static_cast<uint32_t>(ms / 2);
  m_bonusShownUntil = now + static_cast<uint32_t>(ms);
  if (CWidget* counter = FindWidget("Bonus")) counter->SetVisible(true);
}

void CMainInterface::UpdateBonusCounter() {
  const uint32_t now = plat::TimeMilliseconds();
  if (m_bonusPending && static_cast<int32_t>(now - m_bonusDue) >= 0) {
    m_bonusPending = false;
    if (m_scriptManager != nullptr) m_scriptManager->ActionNotifyScript(m_scriptHandle, "Interface", "AddBonus",
                                                                        nullptr, m_pendingBonus);
  }
  if (static_cast<int32_t>(now - m_bonusShownUntil) >= 0) {
    if (CWidget* counter = FindWidget("Bonus")) counter->SetVisible(false);
  }
}

void CMainInterface::SelectTextArea(int area) {
  if (area >= 0 && area < static_cast<int>(std::size(kTextAreas))) m_textArea = FindWidget(kTextAreas[area]);
}

void CMainInterface::DisplayTextById(int textId, uint32_t colour, int) {
  if (m_textArea == nullptr) return;
  const char* text = textId >= 0 ? GetCore()->GetTextTable().GetString(textId) : nullptr;
  auto* item = dynamic_cast<CTxtItem*>(m_textArea->GetItem());
  if (item != nullptr) {
    item->SetText(text != nullptr ? text : "");
    item->colour = colour;
  }
  m_textArea->SetVisible(text != nullptr && *text != '\0');
}

void CMainInterface::UpdateTimedText(int) {}

void CMainInterface::CheckSkipKey() {}
