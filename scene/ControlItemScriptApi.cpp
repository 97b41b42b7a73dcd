/*
 * Gives scripts functions that create sliders, save items, link texts and list boxes, and that
 * read or change them afterwards. Created items are handed to KeepScriptItem with the result of
 * their Create; later calls find an item again by name through the core, or by page and name on
 * the core's menu. A lookup that finds nothing, or an item of another kind, ends as a null
 * pointer, which the functions turn into a failure value. The table at the end pairs the script
 * names with the functions, and RegisterControlItemScriptApi passes it on.
 */
#include "scene/ControlItemScriptApi.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/Core.h"
#include "scene/ItemScriptApi.h"
#include "scene/LinkTextItem.h"
#include "scene/ListBoxItem.h"
#include "scene/Menu.h"
#include "scene/Page.h"
#include "scene/SaveItem.h"
#include "scene/ScrollBarItem.h"
#include "scene/SprItem.h"
#include "scene/VerticalSliderItem.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "text/TextManager.h"

namespace {

// Returned for an item that is not found; GetSliderLevel returns it as -1.0.
constexpr int kFailed = -1;

// The list box scripts make: its lines, colours, background and scroll bar.
constexpr float kLineHeight = 0.0333f;
constexpr uint32_t kSelectedColour = 0xFFFFFFFF;
constexpr uint32_t kNormalColour = 0xFF000000;
constexpr uint32_t kDisabledColour = 0xFF323232;
constexpr float kMarginLeft = 0.03754693f;
constexpr float kMarginTop = 0.03338898f;
constexpr float kMarginRight = 0.06883605f;
constexpr float kMarginBottom = 0.03338898f;
constexpr float kScrollBarX = 0.1f;
constexpr float kScrollBarY = 0.15826377f;
constexpr float kScrollBarWidth = 0.027534418f;
constexpr float kScrollBarHeight = 0.58430719f;
constexpr float kBackgroundPlace = 0.1f;

// A null name, an unknown name and an item of another class all give null, so callers need a
// single check. The cast is made at run time because scripts can pass the name of any item.
template <class Item>
Item* ScriptItem(const char* name) {
  return name != nullptr ? dynamic_cast<Item*>(GetCore()->FindItem(name)) : nullptr;
}

// ---- Creation ----

CItem* CreateVerticalSliderItem(const char* name, const char* knobFile, float x, float y, float width,
                                float height) {
  if (name == nullptr) return nullptr;
  auto* slider = new (std::nothrow) CVerticalSliderItem;
  if (slider == nullptr) return nullptr;
  // Create runs first and its result goes along with the pointer, so KeepScriptItem is told of a
  // failed item too and this function does not delete it. The other creators work the same way.
  return KeepScriptItem(slider, slider->Create(name, knobFile, x, y, width, height));
}

CItem* CreateSaveItem(const char* name, float x, float y) {
  if (name == nullptr) return nullptr;
  auto* item = new (std::nothrow) CSaveItem;
  if (item == nullptr) return nullptr;
  return KeepScriptItem(item, item->Create(name, x, y));
}

CItem* CreateLinkTextItem(const char* name, const char* text, int font, float x, float y, float width,
                          float height) {
  // A link text needs its text as well as its name; a null for either is refused before anything
  // is allocated.
  if (name == nullptr || text == nullptr) return nullptr;
  auto* item = new (std::nothrow) CLinkTextItem;
  if (item == nullptr) return nullptr;
  return KeepScriptItem(item, item->Create(name, text, font, x, y, width, height));
}

// Builds the list in steps and stops with false at the first that fails, leaving a partly built
// list. CreateLstBoxItem passes that result to KeepScriptItem together with the list.
bool BuildListBox(CListBoxItem& list, const char* name, const char* backgroundFile, int font, float x, float y,
                  float width, float height) {
  if (!list.Create(name, x, y, width, height, font, kLineHeight, kSelectedColour, kNormalColour, kDisabledColour,
                   -1))
    return false;
  auto* background = new (std::nothrow) CSprItem;
  if (background == nullptr) return false;
  // The background is required: without a file name, or if the sprite cannot be created, the whole
  // list box fails. The list does not have the sprite yet, so it is deleted here.
  if (backgroundFile == nullptr ||
      !background->Create("lstspr", backgroundFile, 1, kBackgroundPlace, kBackgroundPlace, 800, 600, false, false)) {
    delete background;
    return false;
  }
  // From here on the failure paths no longer delete the background, as the list holds it.
  // FitToBackground needs it to be set first.
  list.SetBackground(background);
  list.FitToBackground();
  list.SetTextMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
  auto* scrollBar = new (std::nothrow) CScrollBarItem;
  if (scrollBar == nullptr) return false;
  // The scroll bar is attached before its Create, so if that fails the list already holds it and
  // nothing is deleted here.
  list.SetScrollBar(scrollBar);
  return scrollBar->Create("ScrollBar", kScrollBarX, kScrollBarY, kScrollBarWidth, kScrollBarHeight,
                           "Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr", "Spr\\Test_Slider.spr");
}

CItem* CreateLstBoxItem(const char* name, const char* backgroundFile, int font, float x, float y, float width,
                        float height) {
  if (name == nullptr) return nullptr;
  auto* list = new (std::nothrow) CListBoxItem;
  if (list == nullptr) return nullptr;
  return KeepScriptItem(list, BuildListBox(*list, name, backgroundFile, font, x, y, width, height));
}

// ---- List lines ----

int AddLstLine(const char* name, const char* text) {
  auto* list = ScriptItem<CListBoxItem>(name);
  if (list == nullptr) return kFailed;
  // A null text adds an empty line instead of failing. The result is whatever AddLine returns.
  return list->AddLine(text != nullptr ? text : "");
}

int ClearLstLines(const char* name) {
  auto* list = ScriptItem<CListBoxItem>(name);
  if (list == nullptr) return kFailed;
  list->ClearLines();
  return 0;
}

int GetLstPos(const char* name) {
  auto* list = ScriptItem<CListBoxItem>(name);
  return list != nullptr ? list->GetCurPos() : kFailed;
}

int SetLstPos(const char* name, int index) {
  auto* list = ScriptItem<CListBoxItem>(name);
  if (list == nullptr) return kFailed;
  // The index is passed on without a check here; a result of 0 means only that the list was found.
  list->SetCurPos(index);
  return 0;
}

// ---- Link texts ----

int SetColorLinkTextItem(const char* name, int r, int g, int b, int linkR, int linkG, int linkB, int hoverR,
                         int hoverG, int hoverB) {
  auto* item = ScriptItem<CLinkTextItem>(name);
  if (item == nullptr) return kFailed;
  // The nine numbers are three colours in order: plain text, link, and link under the cursor.
  item->SetColors(PackScriptColour(r, g, b), PackScriptColour(linkR, linkG, linkB), PackScriptColour(hoverR, hoverG, hoverB));
  return 0;
}

int SetMemoSelectionLinkTextItem(const char* name, int flag) {
  auto* item = ScriptItem<CLinkTextItem>(name);
  if (item == nullptr) return kFailed;
  item->SetMemoSelection(flag != 0);
  return 0;
}

// ---- Items on the engine menu's pages ----

// A menu value stands only for the core's menu; a menu name must be its
// name byte for byte.
CMenu* MenuOfValue(void* value) {
  CMenu* menu = GetCore()->GetMenu();
  // The value from the script is only compared, never read through, so a stale or invented one
  // gives null instead of a bad access.
  return value != nullptr && value == menu ? menu : nullptr;
}

CMenu* MenuOfName(const char* name) {
  CMenu* menu = GetCore()->GetMenu();
  // Both pointers are checked before the names are compared, so a null name or a core without a
  // menu gives null.
  return menu != nullptr && name != nullptr && menu->GetName() == name ? menu : nullptr;
}

// Finds an item on a menu page in steps, passing a null from any step through to the result.
// Callers can therefore hand over the result of MenuOfValue or MenuOfName unchecked. An item of
// another class also gives null.
template <class Item>
Item* PageItem(CMenu* menu, const char* page, const char* item) {
  CPage* found = menu != nullptr && page != nullptr ? menu->FindPagePtr(page) : nullptr;
  return found != nullptr && item != nullptr ? dynamic_cast<Item*>(found->FindItemPtr(item)) : nullptr;
}

int SetLinkTxtItem(const char* menu, const char* page, const char* name, const char* text) {
  auto* item = PageItem<CLinkTextItem>(MenuOfName(menu), page, name);
  if (item == nullptr || text == nullptr) return kFailed;
  // This function takes the menu by its name, while the level functions below take it as a value.
  // A change that ChangeText refuses returns -1, the same as an item not found.
  return item->ChangeText(text, HA_JUSTIFY, VA_TOP) ? 0 : kFailed;
}

int SetLinkTextLevel(void* menu, const char* page, const char* name, int level) {
  auto* item = PageItem<CLinkTextItem>(MenuOfValue(menu), page, name);
  if (item == nullptr) return kFailed;
  item->SetLevel(float(level));
  return 0;
}

float GetSliderLevel(void* menu, const char* page, const char* name) {
  auto* slider = PageItem<CVerticalSliderItem>(MenuOfValue(menu), page, name);
  // A missing slider gives -1.0, which a script cannot tell from a real level of -1 if the
  // slider's range includes it.
  return slider != nullptr ? slider->level : float(kFailed);
}

int SetSliderLevel(void* menu, const char* page, const char* name, float level) {
  auto* slider = PageItem<CVerticalSliderItem>(MenuOfValue(menu), page, name);
  if (slider == nullptr) return kFailed;
  // Keeps the level within the slider's range: for 0 to 10, a level of 12 becomes 10 and -3
  // becomes 0.
  slider->level = std::max(std::min(level, slider->maximum), slider->minimum);
  // Sent after the level is stored, so that a reader reacting to it gets the new value. It goes
  // out even if the level did not change.
  slider->NotifyEvent("Scroll", slider->GetNotifyData(), 0);
  return 0;
}

// One line for each script function: the name scripts use, then the function. A new function must
// be added here to be reachable from scripts.
#define CONTROL_API(X)                                             \
  X(CreateVerticalSliderItem, &CreateVerticalSliderItem)           \
  X(CreateSaveItem, &CreateSaveItem)                               \
  X(CreateLinkTextItem, &CreateLinkTextItem)                       \
  X(CreateLstBoxItem, &CreateLstBoxItem)                           \
  X(AddLstLine, &AddLstLine)                                       \
  X(ClearLstLines, &ClearLstLines)                                 \
  X(GetLstPos, &GetLstPos)                                         \
  X(SetLstPos, &SetLstPos)                                         \
  X(SetColorLinkTextItem, &SetColorLinkTextItem)                   \
  X(SetMemoSelectionLinkTextItem, &SetMemoSelectionLinkTextItem)   \
  X(SetLinkTxtItem, &SetLinkTxtItem)                               \
  X(SetLinkTextLevel, &SetLinkTextLevel)                           \
  X(GetSliderLevel, &GetSliderLevel)                               \
  X(SetSliderLevel, &SetSliderLevel)

// Turns a line of the list into a table entry: the first part becomes the name as a string, the
// rest the template argument of Bind, so each function gets a binding of its own at compile time.
#define CONTROL_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kControlScriptApi[] = {CONTROL_API(CONTROL_API_ENTRY)};

}  // namespace

// The table lasts as long as the program, so the pointer handed over here stays valid for script
// states opened later.
void RegisterControlItemScriptApi() { AddScriptApi(kControlScriptApi, std::size(kControlScriptApi)); }
