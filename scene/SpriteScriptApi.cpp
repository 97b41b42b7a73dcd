/*
 * Lets scripts drive the cursor, the mouse position and the scene's sprite items through plain
 * functions. Those that act on an item look it up by name at each call, so no item pointer is kept
 * here between calls. The `SPRITE_API` list pairs each function with its script name,
 * `SPRITE_API_ENTRY` turns each pair into a table entry through `script_binding::Bind`, and
 * `RegisterSpriteScriptApi` hands the finished table to the script layer.
 */
#include "scene/SpriteScriptApi.h"

#include <iterator>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/Interface.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptManager.h"

namespace {

// `GetAnimPos` and `GetAnimNbFrames` return it in place of a frame number or a count, so a script
// must test for -1 before using their result.
constexpr int kFailed = -1;
// Sprite items made by scripts are placed for this screen when no
// interface gives its own.
constexpr int kDefaultDesignWidth = 640;
constexpr int kDefaultDesignHeight = 480;

int Status(bool success) { return success ? 0 : kFailed; }

// A sprite item among the script-created items, then in the current scene.
CSprItem* FindSprItem(const char* name) {
  // The cast gives null for an item of another type, so a name that belongs to, say, a text item
  // counts as not found.
  return name != nullptr ? dynamic_cast<CSprItem*>(GetCore()->FindAnyItem(name)) : nullptr;
}

// ---- Cursor and mouse ----

int SetCursor(int slot, const char* file) { return file != nullptr ? Status(GetCore()->Cursor(slot, file)) : kFailed; }

void ReleaseCursor() { GetCore()->ReleaseCursor(); }

// The core selects the slot when the event is dispatched, before the main
// interface's script sees it.
int ChangeCursor(int slot) {
  CCore* core = GetCore();
  CInterface* main = core->GetMainInterface();
  // The event goes to the main interface's script, but it is refused as well while no interface is
  // current.
  if (core->GetCurInterface() == nullptr || main == nullptr || core->GetScriptManager() == nullptr) return kFailed;
  core->GetScriptManager()->AddEvent(main->GetScriptHandle(), "dummy", "SetCursor", nullptr, slot);
  // 0 says that the event was added, not that the slot has been selected yet.
  return 0;
}

int ShowCursor(int flag) {
  GetCore()->ShowCursor(flag != 0);
  return 0;
}

int CenterMouse() {
  // Integer halves: an 800 x 600 screen gives (400, 300), and an odd size rounds down.
  MousePosition.x = GetCore()->GetScreenWidth() / 2;
  MousePosition.y = GetCore()->GetScreenHeight() / 2;
  return 0;
}

int SetMousePos(int x, int y) {
  MousePosition.x = x;
  MousePosition.y = y;
  return 0;
}

// ---- Frame animation of sprite items ----

int AnimSprite(const char* name, int flag) {
  CSprItem* item = FindSprItem(name);
  if (item == nullptr) return kFailed;
  item->Animate(flag != 0);
  return 0;
}

int AnimPos(const char* name, int frame) {
  CSprItem* item = FindSprItem(name);
  if (item == nullptr) return kFailed;
  item->SetFrame(frame);
  return 0;
}

int GetAnimPos(const char* name) {
  const CSprItem* item = FindSprItem(name);
  return item != nullptr ? item->GetFrame() : kFailed;
}

int GetAnimNbFrames(const char* name) {
  const CSprItem* item = FindSprItem(name);
  return item != nullptr ? item->GetFrameCount() : kFailed;
}

// ---- Scene items ----

int SetNotifyZone(const char* name, int flag) {
  // Searches the current scene alone, unlike `FindSprItem`, which looks among the script-created
  // items first.
  CScene* scene = GetCore()->GetCurScenePtr();
  CItem* item = scene != nullptr && name != nullptr ? scene->FindItemPtr(name) : nullptr;
  if (item == nullptr) return kFailed;
  // Only 1 turns the zone on: 2 or -1 turns it off, where `ShowCursor` and `AnimSprite` take any
  // non-zero flag as on. Notification and the enabled state change together.
  item->SetNotify(flag == 1, scene);
  item->SetEnabled(flag == 1);
  return 0;
}

// An existing script item of that name is returned as it is.
CItem* CreateSprItem(const char* name, const char* file, int framePeriod, float x, float y, int flag) {
  if (name == nullptr || file == nullptr) return nullptr;
  CCore* core = GetCore();
  if (CItem* existing = core->FindItem(name)) return existing;
  const CInterface* screen = core->GetCurInterface();
  const int designWidth = screen != nullptr ? screen->GetWidth() : kDefaultDesignWidth;
  const int designHeight = screen != nullptr ? screen->GetHeight() : kDefaultDesignHeight;
  auto* item = new CSprItem;
  // The item belongs to this function until `AddItem`. When `Create` fails it is deleted here, so
  // the core never holds a half-made one and the script gets null.
  if (!item->Create(name, file, framePeriod, x, y, designWidth, designHeight, flag != 0, false)) {
    delete item;
    return nullptr;
  }
  core->AddItem(item);
  return item;
}

// ---- Characters and 3D items: part of what scripts call, without effect ----

void MoveCharacter(const char*, const char*) {}
void Set3DPosition(const char*, const char*, float) {}
void GotoWaypoint(const char*, const char*, const char*, const char*) {}
void GotoClic3D(const char*, const char*, const char*) {}
void TriggerSwitchView(const char*) {}
void PlayAnim3DItem(const char*, const char*, float) {}
void PlayEvent3DItem(const char*, const char*) {}
void StopAnim3DItem(const char*) {}
void PauseAnim3DItem(const char*, bool) {}
void SetAnim3DItemSpeed(const char*, float) {}

// The single list of what scripts can call. A new function is written above and given one X line
// here; the table and its size follow from the list. The first argument becomes the name scripts
// use, the second is the function's address.
#define SPRITE_API(X)                        \
  X(SetCursor, &SetCursor)                   \
  X(ReleaseCursor, &ReleaseCursor)           \
  X(ChangeCursor, &ChangeCursor)             \
  X(ShowCursor, &ShowCursor)                 \
  X(CenterMouse, &CenterMouse)               \
  X(SetMousePos, &SetMousePos)               \
  X(AnimSprite, &AnimSprite)                 \
  X(AnimPos, &AnimPos)                       \
  X(GetAnimPos, &GetAnimPos)                 \
  X(GetAnimNbFrames, &GetAnimNbFrames)       \
  X(SetNotifyZone, &SetNotifyZone)           \
  X(CreateSprItem, &CreateSprItem)           \
  X(MoveCharacter, &MoveCharacter)           \
  X(Set3DPosition, &Set3DPosition)           \
  X(GotoWaypoint, &GotoWaypoint)             \
  X(GotoClic3D, &GotoClic3D)                 \
  X(TriggerSwitchView, &TriggerSwitchView)   \
  X(PlayAnim3DItem, &PlayAnim3DItem)         \
  X(PlayEvent3DItem, &PlayEvent3DItem)       \
  X(StopAnim3DItem, &StopAnim3DItem)         \
  X(PauseAnim3DItem, &PauseAnim3DItem)       \
  X(SetAnim3DItemSpeed, &SetAnim3DItemSpeed)

// X(AnimPos, &AnimPos) becomes {"AnimPos", &script_binding::Bind<&AnimPos>}, so the name in the
// list must be spelled as scripts spell it.
#define SPRITE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kSpriteScriptApi[] = {SPRITE_API(SPRITE_API_ENTRY)};

}  // namespace

// The table has static storage, so its address stays valid for as long as the program runs.
void RegisterSpriteScriptApi() { AddScriptApi(kSpriteScriptApi, std::size(kSpriteScriptApi)); }
