/*
 * Binds the item functions that scripts call by name. The creating functions check their
 * arguments, build an item and pass it with the result of its Create to KeepScriptItem, which
 * gives it to the core or deletes it. The other functions mostly look an item up by name and
 * change it, answering 0 on success and -1 on failure. ITEM_API lists them all once, and the
 * binding table is generated from that list.
 */
#include "scene/ItemScriptApi.h"

#include <cstring>
#include <iterator>

#include "core/Core.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/TgaItem.h"
#include "scene/TxtItem.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "text/TextManager.h"

namespace {

constexpr int kFailed = -1;
constexpr int kNoText = -1;
// Script buttons lay the caption to the right of the sprite.
constexpr int kCaptionRight = 3;

int Status(bool success) { return success ? 0 : kFailed; }

// The id -1 means no text and gives null, which a button passes on as its caption.
const char* TextOf(int textId) {
  return textId == kNoText ? nullptr : GetCore()->GetTextTable().GetString(uint32_t(textId));
}

// Two different core lookups: visibility and enabling go through AnyItem, the other setters
// through ScriptItem.
CItem* ScriptItem(const char* name) { return name != nullptr ? GetCore()->FindItem(name) : nullptr; }
CItem* AnyItem(const char* name) { return name != nullptr ? GetCore()->FindAnyItem(name) : nullptr; }

// An alignment name as the text library numbers it; -1 for a name it does
// not have (names are matched exactly).
int Alignment(const char* name, const char* const* names, const int* codes, int count) {
  // A null name skips the loop and gives -1, like an unknown one.
  for (int i = 0; name != nullptr && i < count; ++i) {
    if (std::strcmp(name, names[i]) == 0) return codes[i];
  }
  return -1;
}

int HorizontalAlignment(const char* name) {
  // Names and codes are paired by index, so an addition must go at the same place in both arrays.
  static const char* const kNames[] = {"HA_DEFAULT", "HA_LEFT", "HA_RIGHT", "HA_CENTER", "HA_JUSTIFY"};
  static const int kCodes[] = {HA_DEFAULT, HA_LEFT, HA_RIGHT, HA_CENTER, HA_JUSTIFY};
  return Alignment(name, kNames, kCodes, int(std::size(kNames)));
}

int VerticalAlignment(const char* name) {
  static const char* const kNames[] = {"VA_DEFAULT", "VA_TOP", "VA_BOTTOM", "VA_CENTER", "VA_JUSTIFY"};
  static const int kCodes[] = {VA_DEFAULT, VA_TOP, VA_BOTTOM, VA_CENTER, VA_JUSTIFY};
  return Alignment(name, kNames, kCodes, int(std::size(kNames)));
}

// ---- Creation ----

CItem* CreateButtonItem(const char* name, const char* spriteFile, int textId, int font, float gap, float x, float y,
                        float captionOffset, int designWidth, int designHeight) {
  if (name == nullptr) return nullptr;
  auto* button = new CButtonItem;
  return KeepScriptItem(button, button->Create(name, spriteFile, TextOf(textId), font, gap, x, y, designWidth,
                                               designHeight, captionOffset, kCaptionRight));
}

CItem* CreateTextItem(const char* name, int textId, int font, float x, float y, float width, float height, int r,
                      int g, int b, const char* hName, const char* vName) {
  const int hAlign = HorizontalAlignment(hName);
  const int vAlign = VerticalAlignment(vName);
  // Alignments are resolved before anything is allocated, so a misspelt name creates no item.
  if (name == nullptr || hAlign < 0 || vAlign < 0) return nullptr;
  // Without a text id the item starts with an empty string, not the null that TextOf would give.
  const char* text = textId == kNoText ? "" : TextOf(textId);
  const uint32_t colour = PackScriptColour(r, g, b);
  auto* item = new CTxtItem;
  return KeepScriptItem(item, item->Create(name, text, font, &colour, x, y, hAlign, vAlign, width, height));
}

CItem* CreateJpegItem(const char* name, const char* file, float x, float y, float width, float height) {
  // Both names become std::string parameters of Create, which must not be built from null.
  if (name == nullptr || file == nullptr) return nullptr;
  auto* item = new CJpegItem;
  // A zero in either dimension selects the overload without a size. CJpegItem ignores the size in
  // the other one too, so the picture keeps its own pixels: 320 wide on a 640 screen gives a width
  // of 0.5.
  const bool created = width != 0 && height != 0 ? item->Create(name, file, nullptr, x, y, width, height)
                                                 : item->Create(name, file, nullptr, x, y);
  return KeepScriptItem(item, created);
}

CItem* CreateTgaItem(const char* name, const char* file, float x, float y, int r, int g, int b) {
  if (name == nullptr || file == nullptr) return nullptr;
  const uint32_t colour = PackScriptColour(r, g, b);
  auto* item = new CTgaItem;
  return KeepScriptItem(item, item->Create(name, file, nullptr, x, y, &colour));
}

// ---- Behaviour ----

int SetColorTxtButtonItem(const char* name, int r, int g, int b, int focusR, int focusG, int focusB, int offR,
                          int offG, int offB) {
  // The cast gives null both for a missing item and for one that is not a button, so one test
  // covers both.
  auto* button = dynamic_cast<CButtonBase*>(ScriptItem(name));
  if (button == nullptr) return kFailed;
  button->SetTextColors(PackScriptColour(r, g, b), PackScriptColour(focusR, focusG, focusB), PackScriptColour(offR, offG, offB));
  return 0;
}

int SetScriptItem(const char* name, int handle) {
  CItem* item = ScriptItem(name);
  if (item == nullptr) return kFailed;
  item->SetScriptHandle(handle);
  return 0;
}

int SetNotifyItem(const char* name, CScript* script, int flag) {
  CItem* item = ScriptItem(name);
  if (item == nullptr || script == nullptr) return kFailed;
  // The script pointer becomes the item's notify data even when the flag switches notifying off,
  // and is required in that case too. Only 1 switches it on.
  item->SetNotify(flag == 1, script);
  return 0;
}

int SetVisibleItem(const char* name, int flag) {
  CItem* item = AnyItem(name);
  if (item == nullptr) return kFailed;
  // Any non-zero flag shows the item, whereas EnableItem accepts only 1: a flag of 2 shows an item
  // here but disables it there.
  item->SetVisible(flag != 0);
  return 0;
}

int SetItemLocDescr(const char* name, int nameId, int descriptionId) {
  CItem* item = ScriptItem(name);
  if (item == nullptr) return kFailed;
  // Overwrites all three ids, so a hint given earlier by SetItemLocDescr2 is lost.
  item->SetDescriptionIds(nameId, descriptionId, kNoText);
  return 0;
}

int SetItemLocDescr2(const char* name, int nameId, int descriptionId, int hintId) {
  CItem* item = ScriptItem(name);
  if (item == nullptr) return kFailed;
  item->SetDescriptionIds(nameId, descriptionId, hintId);
  return 0;
}

int EnableItem(const char* name, int flag) {
  CItem* item = AnyItem(name);
  if (item == nullptr) return kFailed;
  item->SetEnabled(flag == 1);
  return 0;
}

// The pointer leads into the item's own name, so it must not be used after the item is renamed or
// destroyed.
const char* GetItemName(CItem* item) { return item != nullptr ? item->GetName().c_str() : nullptr; }

int DestroyItem(CItem* item) { return item != nullptr ? Status(GetCore()->DeleteItem(item)) : kFailed; }

int DestroyItemByName(const char* name) {
  return name != nullptr ? Status(GetCore()->DestroyItemByName(name)) : kFailed;
}

// A function missing from this list is unknown to scripts. The first argument is the name they
// call, the second the function bound to it.
#define ITEM_API(X)                                  \
  X(CreateButtonItem, &CreateButtonItem)             \
  X(CreateTextItem, &CreateTextItem)                 \
  X(CreateJpegItem, &CreateJpegItem)                 \
  X(CreateTgaItem, &CreateTgaItem)                   \
  X(SetColorTxtButtonItem, &SetColorTxtButtonItem)   \
  X(SetScriptItem, &SetScriptItem)                   \
  X(SetNotifyItem, &SetNotifyItem)                   \
  X(SetVisibleItem, &SetVisibleItem)                 \
  X(EnableItem, &EnableItem)                         \
  X(SetItemLocDescr, &SetItemLocDescr)               \
  X(SetItemLocDescr2, &SetItemLocDescr2)             \
  X(GetItemName, &GetItemName)                       \
  X(DestroyItem, &DestroyItem)                       \
  X(DestroyItemByName, &DestroyItemByName)

// The name is turned into a string and the function pointer becomes a template argument, so each
// entry gets its own Bind instance.
#define ITEM_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kItemScriptApi[] = {ITEM_API(ITEM_API_ENTRY)};

}  // namespace

uint32_t PackScriptColour(int r, int g, int b) {
  // Gives 0xAARRGGBB: (255, 128, 0) becomes 0xFFFF8000. Components wrap instead of clamping, so
  // 256 counts as 0 and -1 as 255.
  return 0xFF000000u | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
}

// The caller must use the returned pointer, not the one it passed in, which is already deleted
// after a failure. The core sees only items whose creation succeeded.
CItem* KeepScriptItem(CItem* item, bool created) {
  if (!created) {
    delete item;
    return nullptr;
  }
  GetCore()->AddItem(item);
  return item;
}

void RegisterItemScriptApi() { AddScriptApi(kItemScriptApi, std::size(kItemScriptApi)); }
