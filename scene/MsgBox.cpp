/*
 * Builds one message box at a time out of widgets and turns a mouse release on a button into a
 * call of the answer callback. The two show functions store the callback, pick the button presets
 * for the kind and hand over to Init, which destroys the previous box before it makes the next.
 * The finished box waits in s_kept until an interface borrows it, and Destroy fetches it back from
 * that holder's root. Style and presets are read during the build, so a change shows only in the
 * next box.
 */
#include "scene/MsgBox.h"

#include "base/Log.h"
#include "core/Core.h"
#include "scene/ButtonItem.h"
#include "scene/Item.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "text/TextManager.h"

namespace {

constexpr int kBottomLeft = 12;
constexpr int kBottomCentre = 3;
constexpr int kBottomRight = 13;
constexpr int kCentred = 1;

const char* const kButtonNames[] = {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3"};

// Widgets the mouse passes through, so that clicks reach what lies beneath.
void AddPassive(CWidgetContainer& box, CWidget* widget) {
  // Widget and item are both disabled; the item is null when its text could not be made, and the
  // widget then joins the box empty.
  widget->SetEnabled(false);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(false);
  box.AddChild(widget);
}

// An empty text counts as a missing one, so callers need only test for null.
const char* TextOf(int textId) {
  const char* text = GetCore()->GetTextTable().GetString(uint32_t(textId));
  return text != nullptr && *text != '\0' ? text : nullptr;
}

constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;

// Null when the sprite cannot be read: the box then has no size.
CItem* MakeBackground(const std::string& file) {
  auto* background = new CSprItem;
  if (background->Create("MsgBox_Bg", file, -1, 0, 0, kDesignWidth, kDesignHeight, true, false)) return background;
  delete background;
  return nullptr;
}

constexpr uint32_t kShadow = 0xFF808080u;
constexpr int kMessageFont = 0;
constexpr int kButtonFont = 1;
// The button's caption sits on its sprite; the message box's buttons have
// none, their labels are widgets of their own.
constexpr int kCaptionOnSprite = 4;

// Centred both ways, with a grey shadow; a size of -1 fits the text.
CItem* MakeText(const char* name, const std::string& text, uint32_t colour, float width, float height) {
  auto* item = new CTxtItem;
  if (!item->Create(name, text.c_str(), kMessageFont, &colour, 0, 0, HA_CENTER, VA_CENTER, width, height)) {
    delete item;
    return nullptr;
  }
  item->shadow = true;
  item->shadowColour = kShadow;
  return item;
}

CButtonItem* MakeButton(const char* name, const std::string& spriteFile) {
  auto* button = new CButtonItem;
  if (!button->Create(name, spriteFile.c_str(), nullptr, kButtonFont, 0, 0, 0, kDesignWidth, kDesignHeight, 0,
                      kCaptionOnSprite)) {
    delete button;
    return nullptr;
  }
  return button;
}

}  // namespace

void CMsgBox::SetButtonPreset(int preset, const std::string& spriteFile, int textId) {
  // Presets count from 1, so preset 4 is stored at index 3; a number outside 1 to 4 is ignored.
  if (preset >= 1 && preset <= kPresets) s_style.presets[preset - 1] = ButtonPreset{spriteFile, textId};
}

const CMsgBox::ButtonPreset& CMsgBox::GetButtonPreset(int preset) {
  // Static, because a reference to it is returned; its text id of -1 reads as no button.
  static const ButtonPreset none;
  return preset >= 1 && preset <= kPresets ? s_style.presets[preset - 1] : none;
}

void CMsgBox::Remember(int first, MessageBoxAnswer answer, int user, int ownerScript) {
  s_first = first;
  s_answer = answer;
  s_user = user;
  s_ownerScript = ownerScript;
}

bool CMsgBox::ButtonsOfKind(int kind, bool literal, std::array<ButtonPreset, kButtons>& buttons) {
  const auto preset = [](int n) { return s_style.presets[n - 1]; };
  // Slots the kind leaves unset keep text id -1, which Init takes as no button.
  buttons = {};
  switch (kind) {
    case 0:
      // A literal text of kind 0 gets no button but still returns true, so the box appears with
      // its message alone.
      if (!literal) buttons[0] = preset(4);
      return true;
    case 1:
      buttons[0] = preset(4);
      buttons[1] = preset(3);
      return true;
    case 2:
      buttons[0] = preset(1);
      buttons[1] = preset(2);
      return true;
    case 3:
      buttons = {preset(1), preset(2), preset(3)};
      return true;
    default:
      return false;
  }
}

void CMsgBox::ShowWithTextId(int first, int kind, int textId, float, float, MessageBoxAnswer answer, int user,
                             int ownerScript) {
  // Must precede Init, which reads s_ownerScript while it builds the buttons.
  Remember(first, answer, user, ownerScript);
  std::array<ButtonPreset, kButtons> buttons;
  if (CCore::PeekInstance() == nullptr || !ButtonsOfKind(kind, false, buttons)) return;
  const char* message = TextOf(textId);
  if (message == nullptr) {
    LogMessage("Erreur ( CMsgBox \\ Init ) : Creation TxtItem (handle : %d) impossible.\n", textId);
    return;
  }
  Init(message, s_style.background, buttons);
}

void CMsgBox::ShowWithText(int first, int kind, const std::string& text, float, float, MessageBoxAnswer answer,
                           int user, int ownerScript) {
  Remember(first, answer, user, ownerScript);
  std::array<ButtonPreset, kButtons> buttons;
  if (CCore::PeekInstance() == nullptr || !ButtonsOfKind(kind, true, buttons)) return;
  Init(text, s_style.background, buttons);
}

void CMsgBox::Init(const std::string& message, const std::string& background,
                   const std::array<ButtonPreset, kButtons>& buttons) {
  CCore* core = CCore::PeekInstance();
  if (core == nullptr) return;
  // Owner 0 stands for the current interface's script. It is resolved before the buttons are
  // built, since AddButton copies the handle into each item.
  if (s_ownerScript == 0 && core->GetCurInterface() != nullptr) {
    s_ownerScript = core->GetCurInterface()->GetScriptHandle();
  }
  // Destroy clears the box and button pointers but not the callback, its two values or the owner,
  // so what Remember stored survives the rebuild.
  Destroy();
  CItem* backgroundItem = MakeBackground(background);
  const float bw = backgroundItem != nullptr ? backgroundItem->GetWidth() : 0.0f;
  const float bh = backgroundItem != nullptr ? backgroundItem->GetHeight() : 0.0f;
  s_kept = std::make_unique<CWidgetContainer>("MessageBox", 0, 0, bw, bh, kCentred, CWidget::kNoText, true, false);
  s_box = s_kept.get();
  // Sizes are fractions of the screen: a box 0.5 wide starts at 0.25, which leaves equal margins
  // on both sides.
  s_box->SetPosition((1 - bw) * 0.5f, (1 - bh) * 0.5f);
  s_box->SetItem(backgroundItem);

  // The message gets 90% of the box's width and 70% of its height: in a box of 0.5 by 0.4 that is
  // 0.45 by 0.28.
  auto* text = new CWidget("MsgBox_Txt", 0.05f, 0, bw * 0.9f, bh * 0.7f, 0, CWidget::kNoText, false, false);
  text->SetItem(MakeText("MsgBox_Txt", message, s_style.textColour, bw * 0.9f, bh * 0.7f));
  AddPassive(*s_box, text);

  const auto given = [&](int button) { return buttons[size_t(button - 1)].textId != -1; };
  for (int button = 1; button <= kButtons; ++button) {
    if (!given(button)) continue;
    // A lone button answers the box: it stands in the middle, under the
    // text, not in a corner that waits for a partner.
    const bool alone = button == 1 && !given(2) && !given(3);
    // Two buttons take the left and right corners; with three, the second stands in the centre and
    // the third goes right.
    const int layout = alone || (button == 2 && given(3)) ? kBottomCentre : button == 1 ? kBottomLeft : kBottomRight;
    // A button without label text ends the build; the buttons added before it stay in the box.
    if (!AddButton(button, buttons[size_t(button - 1)], layout)) return;
  }
}

bool CMsgBox::AddButton(int button, const ButtonPreset& preset, int layout) {
  const char* label = TextOf(preset.textId);
  if (label == nullptr) {
    LogMessage("Erreur ( CMsgBox \\ Init ) : Creation TxtItem (handle : %d) impossible.\n", preset.textId);
    return false;
  }
  const char* name = kButtonNames[button - 1];
  auto* widget = new CWidget(name, 0, 0, -1, -1, layout, CWidget::kNoText, true, false);
  CButtonItem* item = MakeButton(name, preset.spriteFile);
  if (item != nullptr) {
    item->SetTextColors(s_style.buttonNormal, s_style.buttonFocus, s_style.buttonDisabled);
    item->SetScriptHandle(s_ownerScript);
    item->SetNotify(true, nullptr);
  }
  widget->SetItem(item);
  // Kept only to recognise the button in OnWidgetEvent. A null entry matches nothing there, as
  // widgets without an item are turned away first.
  s_buttons[button - 1] = item;
  s_box->AddChild(widget);

  CItem* labelItem = MakeText("MsgBox_Txt1", label, s_style.textColour, -1, -1);
  // Same size and layout as the button's widget, so the centred label lies over the sprite.
  auto* labelWidget = new CWidget("MsgBox_Txt1", 0, 0, widget->GetWidth(), widget->GetHeight(), layout,
                                  CWidget::kNoText, true, false);
  labelWidget->SetItem(labelItem);
  AddPassive(*s_box, labelWidget);
  return true;
}

void CMsgBox::Destroy() {
  // The box stops being modal while it is still in the holder's root. Only then is it removed, and
  // ReturnBox moves it to s_kept, whose reset deletes it. s_box must stay set until then, because
  // ReturnBox compares against it.
  if (s_holder != nullptr && s_box != nullptr && s_holder->GetModalWidget() == s_box) s_holder->CloseMessageBox();
  if (s_holder != nullptr && s_holder->GetRoot() != nullptr) ReturnBox(s_holder->GetRoot()->RemoveChild(s_box));
  s_holder = nullptr;
  s_kept.reset();
  s_box = nullptr;
  s_buttons = {};
}

void CMsgBox::ReturnBox(std::unique_ptr<CWidget> box) {
  // Being the same object as s_box is what makes the downcast below valid, since s_box is only set
  // to a CWidgetContainer.
  if (box == nullptr || box.get() != s_box) return;
  s_kept.reset(static_cast<CWidgetContainer*>(box.release()));
}

void CMsgBox::Update(unsigned gameTimeMs) {
  if (s_box != nullptr) s_box->Update(gameTimeMs);
}

void CMsgBox::Draw() {
  if (s_box != nullptr) s_box->Draw();
}

void CMsgBox::PreRefresh() {
  if (s_box != nullptr) s_box->PreRefresh();
}

void CMsgBox::Refresh() {
  if (s_box != nullptr) s_box->Refresh();
}

void CMsgBox::OnWidgetEvent(CWidget* widget, int kind, intptr_t) {
  if (s_answer == nullptr || kind != kWidgetRelease || widget == nullptr || widget->GetItem() == nullptr) return;
  for (int button = 1; button <= kButtons; ++button) {
    // The answer is the button's place in the box, not its preset: the lone button of kind 0 comes
    // from preset 4 but reports 1.
    if (widget->GetItem() == s_buttons[button - 1]) s_answer(s_first, button, s_user);
  }
}
