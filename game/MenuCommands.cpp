// The menu screen's commands: the script builds every page with them.
#include <cstdlib>
#include <strings.h>

#include "core/Core.h"
#include "game/Menus.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/ListBoxItem.h"
#include "scene/SaveItem.h"
#include "scene/ScrollBarItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"

namespace {

// Colours are laid out as AddText builds them: opaque alpha in the top byte, then red, green and
// blue.
constexpr uint32_t kNormalColour = 0xFF191919u;
constexpr uint32_t kFocusColour = 0xFFC4544Bu;
constexpr uint32_t kDisabledColour = 0xFF808080u;
constexpr uint32_t kShadowColour = 0xFF808080u;
constexpr float kItemSize = -1;
constexpr int kCaptionRightOfSprite = 3;
constexpr int kCaptionOverSprite = 4;
constexpr int kAnimPeriodMs = 60;
constexpr float kTextWidth = 0.29f;
constexpr int kRetourFrame = 4;

struct Keyword {
  const char* word;
  int code;
};

// Codes must stay at 0 or above, because Code returns -1 for an unknown word. HA_DEFAULT has a
// code of its own, while VA_DEFAULT is the same as VA_TOP.
const Keyword kHorizontal[] = {{"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3}};
const Keyword kVertical[] = {{"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3}};

template <size_t N>
int Code(const Keyword (&table)[N], const std::string& word) {
  // The comparison minds case, unlike the one for command names: "ha_left" is unknown and gives
  // -1.
  for (const Keyword& keyword : table) {
    if (word == keyword.word) return keyword.code;
  }
  return -1;
}

// atoi reports no error: "12px" gives 12 and a word without a leading number gives 0, so a bad
// word acts as zero.
int Int(const std::string& word) { return std::atoi(word.c_str()); }

// Scripts give fractions as whole thousandths: "250" is 0.25 and "-5" is -0.005. A decimal such as
// "0.5" stops at the point and gives 0.
float Thousandths(const std::string& word) { return static_cast<float>(Int(word)) / 1000.0f; }

// A colour component of the command: above 255 or negative is 255.
uint32_t Component(const std::string& word) {
  const int value = Int(word);
  // "300" and "-1" both give 255, while a word that is no number gives 0.
  return value < 0 || value > 255 ? 255u : static_cast<uint32_t>(value);
}

// The text of an id; null for -1 or an id the table lacks.
const char* TextOf(const std::string& word) {
  // A word that is no number reads as id 0 and is looked up like any other; only -1 skips the
  // table.
  const int id = Int(word);
  return id == -1 ? nullptr : GetCore()->GetTextTable().GetString(id);
}

// The item's name, or empty when it would pass the item-name buffer.
std::string ItemName(const char* prefix, const std::string& name) {
  // The prefix counts towards the limit. As it is never empty itself, an empty result can only
  // mean "too long", and the callers then add nothing.
  std::string full = prefix + name;
  return full.size() > CMenuInterface::kMaxItemName ? std::string() : full;
}

}  // namespace

std::vector<std::string> SplitMenuWords(const std::string& arguments) {
  // No words at all is the sign of refusal: it matches no command that expects a count.
  if (arguments.size() >= CMenuInterface::kArgumentBuffer) return {};
  // Starting with one empty word means a blank at either end yields an empty word: "a  b " becomes
  // "a", "b" and "", three words, so a command that takes two ignores it. Runs of blanks count as
  // one, and tabs do not split.
  std::vector<std::string> words(1);
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != ' ') {
      words.back() += arguments[i];
      continue;
    }
    while (i + 1 < arguments.size() && arguments[i + 1] == ' ') ++i;
    words.emplace_back();
  }
  if (words.size() > CMenuInterface::kMaxWords) return {};
  return words;
}

// The number is the exact word count a command needs. The handlers index their words without a
// test, so it must be at least the highest index used plus one. A count of 0 marks a command that
// reads the raw arguments instead.
const CMenuInterface::CommandRow CMenuInterface::kCommands[] = {
    {"AddBouton", 11, &CMenuInterface::AddBouton},     {"AddBouton2", 10, &CMenuInterface::AddBouton2},
    {"ChgText", 2, &CMenuInterface::ChgText},          {"ChgTextButton", 2, &CMenuInterface::ChgTextButton},
    {"ChgString", 2, &CMenuInterface::ChgString},      {"EnableItem", 2, &CMenuInterface::EnableItem},
    {"SaveItem", 3, &CMenuInterface::SaveItem},        {"AddList", 7, &CMenuInterface::AddList},
    {"AddText", 11, &CMenuInterface::AddText},         {"AddImage", 4, &CMenuInterface::AddImage},
    {"SetMenu", 0, &CMenuInterface::SetMenu},          {"SetBackGround", 0, &CMenuInterface::SetBackGround},
    {"AddSprite", 9, &CMenuInterface::AddSprite},      {"AddAnimSprite", 5, &CMenuInterface::AddAnimSprite},
};

const char* CMenuInterface::Command(const std::string& name, const std::string& arguments) {
  // Answered before the menu test, so a script can ask while there is no menu yet.
  if (strcasecmp(name.c_str(), "IsMenuReady") == 0) return m_ready ? "1" : "0";
  // The handlers use m_menu without a test and rely on this one.
  if (m_menu == nullptr) return nullptr;
  for (const CommandRow& row : kCommands) {
    if (strcasecmp(name.c_str(), row.name) != 0) continue;
    const Words words = SplitMenuWords(arguments);
    // A wrong word count is passed over silently, and the script gets the same null as for a
    // command that ran.
    if (row.words == 0 || words.size() == row.words) (this->*row.run)(words, arguments);
    return nullptr;
  }
  return nullptr;
}

// The widget takes the script's own name and the item the prefixed one, so later commands find the
// widget by the name the script gave. The menu owns the widget and the widget the item; the
// returned pointer is only borrowed. x and y are in thousandths: "500" is 0.5. The enabled flag is
// set on the widget alone, not on the item.
CMenuItemWidget* CMenuInterface::AddWidget(const std::string& name, std::unique_ptr<CItem> item, const std::string& x,
                                           const std::string& y, int hint, bool enabled) {
  auto widget =
      std::make_unique<CMenuItemWidget>(name, Thousandths(x), Thousandths(y), kItemSize, kItemSize, 0, hint, true, false);
  widget->SetItem(std::move(item));
  widget->SetEnabled(enabled);
  return m_menu->AddChild(std::move(widget));
}

void CMenuInterface::AddBouton(const Words& w, const std::string&) {
  const std::string name = ItemName("BT_", w[0]);
  if (name.empty()) return;
  std::unique_ptr<CButtonItem> button =
      MakeItem<CButtonItem>(name, w[1].c_str(), TextOf(w[2]), Int(w[5]), Thousandths(w[6]), 0, 0, Int(w[7]), Int(w[8]),
                            Thousandths(w[9]), kCaptionRightOfSprite);
  if (button == nullptr) return;
  // Unlike AddBouton2, this command has no word for the enabled state: the widget starts enabled
  // and EnableItem can change that.
  AddWidget(w[0], std::move(button), w[3], w[4], Int(w[10]), true);
}

void CMenuInterface::AddBouton2(const Words& w, const std::string&) {
  const std::string name = ItemName("BT_", w[0]);
  if (name.empty()) return;
  std::unique_ptr<CButtonItem2> made =
      MakeItem<CButtonItem2>(name, 0, 0, w[1].c_str(), TextOf(w[2]), Int(w[5]), -1, kCaptionOverSprite, 0, 0, false);
  if (made == nullptr) return;
  // Kept because made is empty once it has moved into the widget; the button lives on there, so
  // the pointer stays good for the caption work below.
  CButtonItem2* button = made.get();
  button->SetTextColors(kNormalColour, kFocusColour, kDisabledColour);
  // Only the value 1 enables the button; 0, 2 or a word that is no number leaves it disabled.
  AddWidget(w[0], std::move(made), w[3], w[4], Int(w[7]), Int(w[6]) == 1);
  CSprItem* sprite = button->GetSprItem();
  CTxtItem* text = button->GetTxtItem();
  if (sprite != nullptr && text != nullptr) {
    // The caption's box is made as large as the sprite, then shifted by two offsets in
    // thousandths: "10" moves it by 0.01.
    text->SetSize(sprite->GetWidth(), sprite->GetHeight());
    text->SetPosition(text->GetX() + Thousandths(w[8]), text->GetY() + Thousandths(w[9]));
  }
  // Frame 4 is the fifth, so the sprite needs at least five frames; with fewer it keeps the frame
  // it has. The name must match exactly, case included.
  if (w[0] == "Retour" && sprite != nullptr && sprite->GetFrameCount() > kRetourFrame) sprite->SetFrame(kRetourFrame);
}

void CMenuInterface::ChgText(const Words& w, const std::string&) {
  CWidget* widget = FindMenuWidget(w[0]);
  // Only a widget whose item is a plain text is changed. A button's caption is inside the button
  // and needs ChgTextButton; an unknown widget or another kind of item is left alone.
  auto* text = widget != nullptr ? dynamic_cast<CTxtItem*>(widget->GetItem()) : nullptr;
  const char* string = TextOf(w[1]);
  // An id without a text empties the item rather than keeping the old words.
  if (text != nullptr) text->SetText(string != nullptr ? string : "");
}

void CMenuInterface::ChgTextButton(const Words& w, const std::string&) {
  CWidget* widget = FindMenuWidget(w[0]);
  auto* button = widget != nullptr ? dynamic_cast<CButtonBase*>(widget->GetItem()) : nullptr;
  // A button made without a caption has no text item, and the command then does nothing.
  CTxtItem* text = button != nullptr ? button->GetTxtItem() : nullptr;
  const char* string = TextOf(w[1]);
  if (text != nullptr) text->SetText(string != nullptr ? string : "");
}

void CMenuInterface::ChgString(const Words& w, const std::string&) {
  CWidget* widget = FindMenuWidget(w[0]);
  auto* text = widget != nullptr ? dynamic_cast<CTxtItem*>(widget->GetItem()) : nullptr;
  // The string is taken as it stands, without the text table. It can only be one word: with a
  // blank in it the arguments split into three and Command does not call this.
  if (text != nullptr) text->SetText(w[1].c_str());
}

void CMenuInterface::EnableItem(const Words& w, const std::string&) {
  CWidget* widget = FindMenuWidget(w[0]);
  if (widget == nullptr) return;
  const int flag = Int(w[1]);
  // Any value but 0 enables here, whereas the commands that add items accept only 1.
  widget->SetEnabled(flag != 0);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(flag != 0);
  if (w[0] != "B3DDepth") return;
  // Any state but 1 animates as enabling.
  m_depthState = flag == 0 ? 1 : flag + 1;
  // The countdown starts over from the current game time, even when the flag is the same as
  // before.
  m_countdown = kOpeningMs;
  m_lastTime = GetCore()->GetGameTimeMs();
  m_openingPlayed = false;
}

// Adds a save slot to the page. Item and widget both start disabled but shown, and EnableItem
// later switches the two together.
void CMenuInterface::SaveItem(const Words& w, const std::string&) {
  const std::string name = ItemName("SAV_", w[0]);
  if (name.empty()) return;
  auto slot = std::make_unique<CSaveItem>();
  slot->Create(name, 0, 0);
  slot->SetEnabled(false);
  CMenuItemWidget* widget = AddWidget(w[0], std::move(slot), w[1], w[2], CWidget::kNoText, false);
  widget->SetVisible(true);
}

void CMenuInterface::AddList(const Words& w, const std::string&) {
  const std::string name = ItemName("LST_", w[0]);
  if (name.empty()) return;
  std::unique_ptr<CListBoxItem> list =
      MakeItem<CListBoxItem>(name, 0, 0, Thousandths(w[5]), Thousandths(w[6]), Int(w[2]), 0.035f, kFocusColour,
                             kNormalColour, kDisabledColour, -1);
  if (list == nullptr) return;
  // The frame is optional: without it the list is still added. After release() nothing here frees
  // the sprite, so the list must own it; the same goes for the scroll bar.
  if (std::unique_ptr<CSprItem> frame = MakeItem<CSprItem>("lstspr", w[1], 1, 0, 0, 1024, 768, false, false)) {
    list->SetBackground(frame.release());
  }
  list->SetTextMargins(0.107421875f, 0.0912646651f, 0.09765625f, 0.0260756202f);
  if (std::unique_ptr<CScrollBarItem> scrollBar =
          MakeItem<CScrollBarItem>("ScrollBar", 0.325f, 0.0543676689f, 0.009765625f, 0.560625792f,
                                   "Spr\\I_save_slide_top.SPR", "Spr\\I_save_slide_bas.SPR", "Spr\\I_save_slider.SPR")) {
    list->SetScrollBar(scrollBar.release());
  }
  // The scripts find and fill the list through the core's item list; the
  // screen gives it back there when it ends.
  GetCore()->AddItem(list.get());
  // The handle and the notification must be set before the move below, which leaves list null. The
  // pointer given to the core stays valid, since the widget takes over the same object.
  list->SetScriptHandle(m_scriptHandle);
  list->SetNotify(true, this);
  AddWidget(w[0], std::move(list), w[3], w[4], CWidget::kNoText, true);
}

void CMenuInterface::AddText(const Words& w, const std::string&) {
  const std::string name = ItemName("TXT_", w[0]);
  const int horizontal = Code(kHorizontal, w[8]);
  const int vertical = Code(kVertical, w[9]);
  // Everything that can refuse the command is checked before an item is made, so a misspelt
  // alignment word adds nothing.
  if (name.empty() || horizontal < 0 || vertical < 0) return;
  // The components 200, 16 and 0 give 0xFFC81000.
  const uint32_t colour = 0xFF000000u | Component(w[5]) << 16 | Component(w[6]) << 8 | Component(w[7]);
  auto text = std::make_unique<CTxtItem>();
  const char* string = TextOf(w[1]);
  // An id of -1 makes an empty text, which ChgText or ChgString can fill later.
  text->Create(name, string != nullptr ? string : "", Int(w[2]), &colour, 0, 0, horizontal, vertical, kTextWidth, -1);
  text->shadow = true;
  text->shadowColour = kShadowColour;
  AddWidget(w[0], std::move(text), w[3], w[4], CWidget::kNoText, Int(w[10]) == 1);
}

void CMenuInterface::AddImage(const Words& w, const std::string&) {
  const std::string name = ItemName("JPG_", w[0]);
  if (name.empty()) return;
  auto picture = std::make_unique<CJpegItem>();
  picture->Create(name, w[1], GetCore()->GetWindow(), 0, 0);
  // A picture takes no input, so its widget is disabled and then explicitly shown.
  CMenuItemWidget* widget = AddWidget(w[0], std::move(picture), w[2], w[3], CWidget::kNoText, false);
  widget->leftEdge = true;
  widget->SetVisible(true);
}

// The row asks for no word count, so the whole argument string is read: "3" stores 3, and no
// number stores 0.
void CMenuInterface::SetMenu(const Words&, const std::string& arguments) { m_menuNumber = Int(arguments); }

void CMenuInterface::SetBackGround(const Words&, const std::string& arguments) {
  auto picture = std::make_unique<CJpegItem>();
  // The path is the raw argument string, so it may contain blanks that would split it in the other
  // commands.
  picture->Create("FondUsers", arguments, GetCore()->GetWindow(), 0, 0);
  picture->SetVisible(true);
  // The background is the menu widget's own item and not a child, so a second call replaces the
  // first picture.
  m_menu->SetItem(std::move(picture));
  m_menu->SetAlignment(CWidget::kDefaultAlignment);
}

void CMenuInterface::AddSprite(const Words& w, const std::string&) {
  const std::string name = ItemName("SPR_", w[0]);
  if (name.empty()) return;
  auto sprite = std::make_unique<CSprItem>();
  sprite->Create(name, w[1], Int(w[2]), 0, 0, Int(w[5]), Int(w[6]), false, false);
  CMenuItemWidget* widget = AddWidget(w[0], std::move(sprite), w[3], w[4], Int(w[8]), Int(w[7]) == 1);
  if (w[0] != "VolumeBT") return;
  // The volume button's width is halved before PlaceKnob receives the widget, 64 becoming 32 for
  // example, so the order of these two calls matters.
  widget->SetSize(widget->GetWidth() / 2, widget->GetHeight());
  PlaceKnob(*widget);
}

void CMenuInterface::AddAnimSprite(const Words& w, const std::string&) {
  const std::string name = ItemName("SPR_", w[0]);
  if (name.empty()) return;
  auto sprite = std::make_unique<CSprItem>();
  // The position goes to the sprite itself and its widget stays at 0, 0 with no size, which is why
  // this command builds the widget directly instead of calling AddWidget.
  sprite->Create(name, w[1], kAnimPeriodMs, Thousandths(w[2]), Thousandths(w[3]), GetCore()->GetScreenWidth(),
                 GetCore()->GetScreenHeight(), false, true);
  // Only 1 makes the animation loop.
  sprite->looping = Int(w[4]) == 1;
  auto widget = std::make_unique<CMenuItemWidget>(w[0], 0, 0, 0, 0, 0, CWidget::kNoText, true, false);
  widget->SetItem(std::move(sprite));
  widget->SetEnabled(false);
  m_menu->AddChild(std::move(widget));
}
