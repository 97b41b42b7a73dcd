#include "game/WorkshopStore.h"

#include <memory>

#include "core/Core.h"
#include "game/MainInterface.h"
#include "platform/system/Time.h"
#include "scene/Interface.h"
#include "scene/SprItem.h"

namespace workshop {
namespace {

struct Store {
  std::deque<WorkshopItem> handPile;
  WorkshopItem held;
  std::unique_ptr<CSprItem> heldSprite;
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

// The drag ends before the sprite it shows goes.
void DropHeld() {
  Store& store = TheStore();
  if (CInterface* main = MainInterface(); main != nullptr && main->GetDraggedItem() == store.heldSprite.get()) {
    main->SetDraggedItem(nullptr);
  }
  store.heldSprite.reset();
  store.held = WorkshopItem();
  ++store.version;
}

// A sprite of its own for the held object, made from the script item's file.
std::unique_ptr<CSprItem> MakeHeldSprite(const std::string& name) {
  const CCore* core = GetCore();
  const auto* item = dynamic_cast<const CSprItem*>(core->FindItem(name));
  if (item == nullptr) return nullptr;
  const CInterface* main = MainInterface();
  const int width = main != nullptr ? main->GetWidth() : core->GetScreenWidth();
  const int height = main != nullptr ? main->GetHeight() : core->GetScreenHeight();
  std::unique_ptr<CSprItem> sprite(CSprItem::Make());
  if (!sprite->Create(name, item->GetFileName(), -1, 0, 0, width, height, false, false)) return nullptr;
  return sprite;
}

// A component present in one of the main interface's open combinations.
bool InOpenCombination(const std::string& name) {
  const auto* main = dynamic_cast<const CMainInterface*>(MainInterface());
  const CCombiTable* table = main != nullptr ? main->GetCombiTable() : nullptr;
  if (table == nullptr) return false;
  for (int32_t id = table->GetFirstCombinationId(); id != -1; id = table->GetNextCombinationId(id)) {
    CombiElement found;
    if (table->FindComponent(id, name, found) && found.state == kCombiPresent) return true;
  }
  return false;
}

}  // namespace

void ResetWorkshopStore() {
  Store& store = TheStore();
  store.handPile.clear();
  store.held = WorkshopItem();
  // The interface that dragged the sprite is being rebuilt and no longer holds it.
  store.heldSprite.reset();
  ++store.version;
}

void RestoreWorkshopStore(std::deque<WorkshopItem> pile, const WorkshopItem& held) {
  if (TheStore().heldSprite != nullptr) DropHeld();
  Store& store = TheStore();
  store.handPile = std::move(pile);
  ++store.version;
  if (held.name.empty()) return;
  store.handPile.push_front(held);
  TakeHeldObject(0);
}

CItem* AddWorkshopObject(const std::string& name, int id) {
  Store& store = TheStore();
  store.handPile.push_front(WorkshopItem{name, id, plat::TimeMilliseconds()});
  ++store.version;
  return GetCore()->FindItem(name);
}

bool HasWorkshopObject(const std::string& name, bool includeCombinations) {
  const Store& store = TheStore();
  if (!name.empty() && store.held.name == name) return true;
  for (const WorkshopItem& item : store.handPile) {
    if (item.name == name) return true;
  }
  return includeCombinations && InOpenCombination(name);
}

bool TakeHeldObject(size_t index) {
  Store& store = TheStore();
  if (index >= store.handPile.size() || store.heldSprite != nullptr) return false;
  std::unique_ptr<CSprItem> sprite = MakeHeldSprite(store.handPile[index].name);
  if (sprite == nullptr) return false;
  store.held = store.handPile[index];
  store.handPile.erase(store.handPile.begin() + std::ptrdiff_t(index));
  store.heldSprite = std::move(sprite);
  ++store.version;
  if (CInterface* main = MainInterface()) main->SetDraggedItem(store.heldSprite.get());
  return true;
}

void PutBackHeldObject() {
  Store& store = TheStore();
  if (store.heldSprite == nullptr) return;
  const WorkshopItem held = store.held;
  DropHeld();
  store.handPile.push_front(held);
}

void DiscardHeldObject() {
  if (TheStore().heldSprite != nullptr) DropHeld();
  if (CCore* core = CCore::PeekInstance()) core->ClearCursorItem();
}

void LeaveHeldObject() {
  if (TheStore().heldSprite != nullptr) DropHeld();
}

int GetNameTextId(const std::string& name) {
  const CInterface* main = MainInterface();
  const CItem* item = main != nullptr ? main->CInterface::FindItem(name) : nullptr;
  return item != nullptr ? item->GetDescriptionId(0) : -1;
}

const std::deque<WorkshopItem>& GetHandPile() { return TheStore().handPile; }
const WorkshopItem& GetHeldObject() { return TheStore().held; }
CSprItem* GetHeldSprite() { return TheStore().heldSprite.get(); }
unsigned GetStoreVersion() { return TheStore().version; }

}  // namespace workshop
