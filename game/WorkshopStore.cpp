/*
 * Holds the workshop's single store: the saved state, the sprite of the held object, its copy at
 * the pointer and a version counter. Objects enter through AddWorkshopObject, which sends them to
 * the companion's slot or the top of the hand pile. From the pile one is taken in hand, and from
 * there put back, discarded, left in the world or released to the caller. The core and the main
 * interface only point at sprites owned here, so those links are cut before a sprite is deleted.
 */
#include "game/WorkshopStore.h"

#include <memory>

#include "core/Core.h"
#include "game/MainInterface.h"
#include "game/WorkshopRules.h"
#include "platform/system/Time.h"
#include "scene/Interface.h"
#include "scene/SprItem.h"

namespace workshop {
namespace {

struct Store {
  WorkshopState state;
  std::unique_ptr<CSprItem> heldSprite;
  // The copy of the held sprite the core draws at the pointer.
  std::unique_ptr<CSprItem> pointerSprite;
  // Not owned: UseCombiTable sets it, and it may be null.
  CCombiTable* table = nullptr;
  unsigned version = 0;
};

Store& TheStore() {
  static Store store;
  return store;
}

CInterface* MainInterface() {
  CCore* core = CCore::PeekInstance();
  return core != nullptr ? core->GetMainInterface() : nullptr;
}

// The drag and the pointer's copy end before the sprite they show goes.
void DeleteHeldSprite() {
  ShowAtPointer(nullptr);
  Store& store = TheStore();
  // Only a drag of this very sprite is ended; another item being dragged is left alone.
  if (CInterface* main = MainInterface(); main != nullptr && main->GetDraggedItem() == store.heldSprite.get()) {
    main->SetDraggedItem(nullptr);
  }
  store.heldSprite.reset();
}

// Clears name, sprite and file together. Callers that still need the object copy it first.
void DropHeld() {
  DeleteHeldSprite();
  Store& store = TheStore();
  store.state.held = WorkshopItem();
  store.state.heldSpriteFile.clear();
  ++store.version;
}

// A sprite of its own for the held object, shown at the interface's layout.
std::unique_ptr<CSprItem> MakeHeldSprite(const std::string& name, const std::string& file) {
  const CCore* core = CCore::PeekInstance();
  if (core == nullptr) return nullptr;
  const CInterface* main = MainInterface();
  const int width = main != nullptr ? main->GetWidth() : core->GetScreenWidth();
  const int height = main != nullptr ? main->GetHeight() : core->GetScreenHeight();
  std::unique_ptr<CSprItem> sprite(CSprItem::Make());
  if (!sprite->Create(name, file, -1, 0, 0, width, height, false, false)) return nullptr;
  return sprite;
}

// The sprite file of the core's script item of that name; empty when none.
std::string ScriptItemSpriteFile(const std::string& name) {
  const CCore* core = CCore::PeekInstance();
  const auto* item = core != nullptr ? dynamic_cast<const CSprItem*>(core->FindItem(name)) : nullptr;
  return item != nullptr ? item->GetFileName() : std::string();
}

// The text id `index` of the object's entry in the main interface's item list.
int ListedTextId(const std::string& name, int index) {
  const CInterface* main = MainInterface();
  // The qualified call picks CInterface's own lookup even if the main interface's class overrides
  // it.
  const CItem* item = main != nullptr ? main->CInterface::FindItem(name) : nullptr;
  return item != nullptr ? item->GetDescriptionId(index) : -1;
}

// A component present in one of the open combinations.
bool InOpenCombination(const std::string& name) {
  const CCombiTable* table = TheStore().table;
  if (table == nullptr) return false;
  for (int32_t id = table->GetFirstCombinationId(); id != -1; id = table->GetNextCombinationId(id)) {
    CombiElement found;
    // Being listed in a combination is not enough: the component must also be marked present.
    if (table->FindComponent(id, name, found) && found.state == kCombiPresent) return true;
  }
  return false;
}

bool InPages(const std::string& name) {
  for (const InventoryPage& page : TheStore().state.pages) {
    for (const auto& cell : page) {
      if (cell.second.name == name) return true;
    }
  }
  return false;
}

}  // namespace

// The combination table stays in use; only the state and the sprites go.
void ResetWorkshopStore() {
  Store& store = TheStore();
  store.state = WorkshopState();
  ShowAtPointer(nullptr);
  // The interface that dragged the sprite is being rebuilt and no longer holds it.
  store.heldSprite.reset();
  ++store.version;
}

void UseCombiTable(CCombiTable* table) { TheStore().table = table; }
CCombiTable* GetCombiTable() { return TheStore().table; }

// A companion object replaces whatever the slot held, while other objects pile up with the newest
// first. The result is the core's script item and may be null even though the object was stored.
CItem* AddWorkshopObject(const std::string& name, int id) {
  Store& store = TheStore();
  const WorkshopItem object{name, id, plat::TimeMilliseconds()};
  if (IsCompanionObject(name)) {
    store.state.companion = object;
  } else {
    store.state.handPile.push_front(object);
  }
  ++store.version;
  CCore* core = CCore::PeekInstance();
  return core != nullptr ? core->FindItem(name) : nullptr;
}

bool HasWorkshopObject(const std::string& name, bool includeCombinations) {
  // Empty slots have empty names, so an empty name would otherwise be found in an empty hand.
  if (name.empty()) return false;
  const WorkshopState& state = TheStore().state;
  if (state.held.name == name || state.companion.name == name) return true;
  for (const WorkshopItem& item : state.handPile) {
    if (item.name == name) return true;
  }
  return InPages(name) || (includeCombinations && InOpenCombination(name));
}

// Everything that can fail comes before the first change, so on false the pile and the hand are as
// they were. A hand that already has a sprite refuses a second object.
bool TakeHeldObject(size_t index) {
  Store& store = TheStore();
  auto& pile = store.state.handPile;
  if (index >= pile.size() || store.heldSprite != nullptr) return false;
  const std::string file = ScriptItemSpriteFile(pile[index].name);
  std::unique_ptr<CSprItem> sprite = file.empty() ? nullptr : MakeHeldSprite(pile[index].name, file);
  if (sprite == nullptr) return false;
  store.state.held = pile[index];
  store.state.heldSpriteFile = file;
  pile.erase(pile.begin() + std::ptrdiff_t(index));
  store.heldSprite = std::move(sprite);
  ++store.version;
  if (CInterface* main = MainInterface()) main->SetDraggedItem(store.heldSprite.get());
  return true;
}

void PutBackHeldObject() {
  Store& store = TheStore();
  if (store.heldSprite == nullptr) return;
  // A copy, because DropHeld empties the store's own.
  const WorkshopItem held = store.state.held;
  DropHeld();
  store.state.handPile.push_front(held);
}

void DiscardHeldObject() {
  if (TheStore().heldSprite != nullptr) DropHeld();
  ShowAtPointer(nullptr);
  if (CCore* core = CCore::PeekInstance()) core->ClearCursorItem();
}

void LeaveHeldObject() {
  Store& store = TheStore();
  if (store.heldSprite == nullptr) return;
  const WorkshopItem held = store.state.held;
  DropHeld();
  // The rules run once the hand is empty; what they give back lands in the pile or the companion's
  // slot.
  ApplyLeaveRules(held);
}

// The old object is dropped before the new one is read, so neither argument may refer to the
// store's own held object or sprite file.
bool HoldObject(const WorkshopItem& object, const std::string& spriteFile) {
  DeleteHeldSprite();
  Store& store = TheStore();
  store.state.held = WorkshopItem();
  store.state.heldSpriteFile.clear();
  ++store.version;
  std::unique_ptr<CSprItem> sprite = MakeHeldSprite(object.name, spriteFile);
  // With a main interface a sprite is required, and failure leaves the hand empty. Without one the
  // object is held with no sprite.
  if (sprite == nullptr && MainInterface() != nullptr) return false;
  store.state.held = object;
  store.state.heldSpriteFile = spriteFile;
  store.heldSprite = std::move(sprite);
  return true;
}

// The caller becomes the owner of the sprite, and the store's pointer is left null. The object
// itself is forgotten, not returned to the pile.
std::unique_ptr<CSprItem> ReleaseHeldObject() {
  ShowAtPointer(nullptr);
  Store& store = TheStore();
  if (CInterface* main = MainInterface(); main != nullptr && main->GetDraggedItem() == store.heldSprite.get()) {
    main->SetDraggedItem(nullptr);
  }
  store.state.held = WorkshopItem();
  store.state.heldSpriteFile.clear();
  ++store.version;
  return std::move(store.heldSprite);
}

void ChangeHeldObject(const std::string& name, uint32_t now) {
  Store& store = TheStore();
  CInterface* main = MainInterface();
  // Both links are noted now because HoldObject deletes the old sprite and cuts them; they are
  // made again below for the new one.
  const bool dragged = main != nullptr && store.heldSprite != nullptr && main->GetDraggedItem() == store.heldSprite.get();
  const bool atPointer = store.pointerSprite != nullptr;
  WorkshopItem object = store.state.held;
  object.name = name;
  object.timeStamp = now;
  object.instanceId = CCombiTable::NewId();
  std::string file = ScriptItemSpriteFile(name);
  // An object without a script sprite of its own keeps the picture of the one it came from.
  if (file.empty()) file = store.state.heldSpriteFile;
  if (!HoldObject(object, file)) {
    // The change of object stands even when no sprite could be made for it.
    store.state.held = object;
    return;
  }
  if (dragged) main->SetDraggedItem(store.heldSprite.get());
  if (atPointer) ShowAtPointer(store.heldSprite.get());
}

void ShowAtPointer(const CSprItem* sprite) {
  // The cursor offset puts the object's picture beside the pointer's tip.
  constexpr float kOffsetX = 0.03515625f;
  constexpr float kOffsetY = 0.046875f;
  Store& store = TheStore();
  CCore* core = CCore::PeekInstance();
  // The core must let go of the copy before it is destroyed on the next line.
  if (core != nullptr && core->GetCursorItem() == store.pointerSprite.get()) core->ClearCursorItem();
  store.pointerSprite.reset();
  if (sprite == nullptr || core == nullptr) return;
  // The copy is separate from the held sprite, so stopping it on its first frame leaves the
  // original's animation alone.
  store.pointerSprite.reset(sprite->Clone("MouseLink", sprite->GetX(), sprite->GetY()));
  if (store.pointerSprite == nullptr) return;
  store.pointerSprite->SetFrame(0);
  store.pointerSprite->Animate(false);
  core->SetCursorItem(store.pointerSprite.get(), kOffsetX, kOffsetY);
}

// The three ids are entries 0, 1 and 2 of the listed item's descriptions; an object not in the
// list gives -1.
int GetNameTextId(const std::string& name) { return ListedTextId(name, 0); }
int GetDescriptionTextId(const std::string& name) { return ListedTextId(name, 1); }
int GetHintTextId(const std::string& name) { return ListedTextId(name, 2); }
std::string GetNameText(const std::string& name) { return CMainInterface::TextOf(GetNameTextId(name)); }

void ShowText(const std::string& text, uint32_t colour) {
  // While a held sprite exists, texts are dropped, not kept for later.
  if (TheStore().heldSprite != nullptr) return;
  if (CMainInterface* main = GameMainInterface()) main->DisplayText(text, &colour, CMainInterface::kCentred);
}

void ShowTextById(int textId, uint32_t colour) { ShowText(CMainInterface::TextOf(textId), colour); }

// The state can be changed freely through this reference, but the version does not follow: call
// StoreChanged afterwards.
WorkshopState& GetWorkshopState() { return TheStore().state; }
void StoreChanged() { ++TheStore().version; }

void ReplaceWorkshopState(WorkshopState state) {
  // The old sprite goes first, while the drag that shows it can still be recognised.
  DeleteHeldSprite();
  Store& store = TheStore();
  store.state = std::move(state);
  ++store.version;
  const WorkshopItem& held = store.state.held;
  if (held.name.empty()) return;
  // The state carries only the sprite's file name, so the sprite is built anew and the drag
  // resumed. If that fails, the object stays in hand without a sprite.
  store.heldSprite = MakeHeldSprite(held.name, store.state.heldSpriteFile);
  if (CInterface* main = MainInterface(); main != nullptr && store.heldSprite != nullptr) {
    main->SetDraggedItem(store.heldSprite.get());
  }
}

const std::deque<WorkshopItem>& GetHandPile() { return TheStore().state.handPile; }
const WorkshopItem& GetHeldObject() { return TheStore().state.held; }
CSprItem* GetHeldSprite() { return TheStore().heldSprite.get(); }
// Compare it with a remembered value for inequality only; it tells that something may have
// changed, not what.
unsigned GetStoreVersion() { return TheStore().version; }

}  // namespace workshop
