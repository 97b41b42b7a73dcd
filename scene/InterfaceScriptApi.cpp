/*
 * Gives the scripts their functions for message boxes, dialogue, the inventory, dragging and
 * widgets. Each one looks up the interface it needs at the time of the call, turns the script's
 * plain values into what the C++ side takes, and forwards the call. Inventory functions work on
 * the main interface, the others on the current one or through the core. INTERFACE_API pairs
 * script names with functions, and RegisterInterfaceScriptApi hands the resulting table to the
 * script system.
 */
#include "scene/InterfaceScriptApi.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "base/Log.h"
#include "core/Core.h"
#include "platform/system/Paths.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/Scene.h"
#include "scene/Widget.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

// Commands return this on failure and 0 when done; yes-or-no questions answer 1 or 0.
constexpr int kFailed = -1;
// The answer script that asks for no box at all.
constexpr int kNoAnswerScript = -1;

// Fetched anew at each use and never stored, because the current interface can change between
// calls; it may be null.
CInterface* Current() { return GetCore()->GetCurInterface(); }
CInterface* Main() { return GetCore()->GetMainInterface(); }

// The failure's log line; the function's result for it.
int Refuse(const char* function, const char* reason, const char* name = nullptr) {
  LogMessage("Erreur ( CScriptFunction \\ %s ) : %s%s%s !\n", function, reason, name != nullptr ? " " : "",
             name != nullptr ? name : "");
  return kFailed;
}

// The current interface, or null with the function's log line.
CInterface* CurrentFor(const char* function) {
  if (Current() == nullptr) Refuse(function, "pas d'interface courante");
  return Current();
}

CInterface* MainFor(const char* function) {
  if (Main() == nullptr) Refuse(function, "pas d'interface principale");
  return Main();
}

// Opaque alpha on top, then red, green and blue: 255, 128, 0 gives 0xFFFF8000. Each part is at
// most 255, so none carries into the next.
uint32_t Packed(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u + r * 65536u + g * 256u + b; }

// A background given by the script replaces the box's for good; nil or an
// empty text keeps the one in force.
const char* Background(const char* file) { return file != nullptr && *file != '\0' ? file : nullptr; }

// ---- Message boxes ----

int ShowMessageHBox(int answerScript, const char* background, int textId, int flagA, int flagB) {
  // Returns the failure value without a log line, as asking for no box is allowed.
  if (answerScript == kNoAnswerScript) return kFailed;
  GetCore()->ShowMessageHBox(Background(background), textId, flagA != 0, flagB != 0, answerScript);
  return 0;
}

int ShowMessageTBox(int answerScript, const char* background, const char* text, int flagA, int flagB) {
  if (answerScript == kNoAnswerScript) return kFailed;
  GetCore()->ShowMessageTBox(Background(background), text != nullptr ? text : "", flagA != 0, flagB != 0,
                             answerScript);
  return 0;
}

int CloseMessageBox() {
  if (Current() == nullptr) return kFailed;
  Current()->CloseMessageBox();
  return 0;
}

// ---- Dialogues ----

// The voice plays in the current scene's sound manager while the scene is
// active and no module runs (or the running one is ending); otherwise in the
// current interface's.
CSoundManagerEx* DialogSounds() {
  CCore* core = GetCore();
  const CScene* scene = core->IsLevelCurrent() ? core->GetCurScenePtr() : nullptr;
  const CScriptObject* module = core->GetRunningModule();
  if (scene != nullptr && scene->IsActive() && (module == nullptr || module->IsEndRequested()) &&
      scene->GetSoundManager() != nullptr) {
    return scene->GetSoundManager();
  }
  // Also reached when the active scene has no sound manager. A null result makes PlayDialog
  // refuse.
  return Current() != nullptr ? Current()->GetSoundManager() : nullptr;
}

// A negative reply plays nothing: the scripts hear at once that the line
// ended, the sound manager's script first, then the interface's.
int PlayDialog(CScriptManager& manager, const char* text, int mode, int replyId, uint8_t r, uint8_t g, uint8_t b) {
  CInterface* interface = CurrentFor("PlayDialog");
  if (interface == nullptr) return kFailed;
  CSoundManagerEx* sounds = DialogSounds();
  if (sounds == nullptr) return Refuse("PlayDialog", "pas de gestionnaire de sons");
  if (replyId < 0) {
    // The line is reported under its number as text, so -1 becomes "-1", the same naming
    // CInterface::PlayDialog uses for its sounds.
    const std::string name = std::to_string(replyId);
    const int first = sounds->GetNotifyScript();
    if (first != -1) manager.SoundNotifyScript(first, name.c_str(), false, true, 1);
    // When both handles are the same, the script must not hear the end twice.
    if (interface->GetScriptHandle() != first) {
      manager.SoundNotifyScript(interface->GetScriptHandle(), name.c_str(), false, true, 1);
    }
    // The interface's own PlayDialog is not called on this path, so its playing flag and the
    // cursor stay as they were.
    return 0;
  }
  // The parameter is a std::string, which must not be built from a null pointer, hence the empty
  // text.
  return interface->PlayDialog(text != nullptr ? text : "", mode, replyId, Packed(r, g, b), sounds) ? 0 : kFailed;
}

int PlayMultipleChoiceDialog(const char* text, int mode, int a, int b, int c, int d, uint8_t r1, uint8_t g1,
                             uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2) {
  CInterface* interface = CurrentFor("PlayMultipleChoiceDialog");
  if (interface == nullptr) return kFailed;
  // The five numbers keep their order, but mode arrives as the interface's a, and a to d as its b
  // to e. The two colour triples become the first and second colour.
  return interface->PlayMultipleChoiceDialog(text != nullptr ? text : "", mode, a, b, c, d, Packed(r1, g1, b1),
                                             Packed(r2, g2, b2))
             ? 0
             : kFailed;
}

int StopDialog() {
  CInterface* interface = CurrentFor("StopDialog");
  if (interface == nullptr) return kFailed;
  interface->StopDialog();
  return 0;
}

// ---- The main interface's inventory ----

int AddInventoryItem(const char* name) {
  CInterface* main = MainFor("AddInventoryItem");
  if (main == nullptr) return kFailed;
  CItem* item = name != nullptr ? GetCore()->FindItem(name) : nullptr;
  if (item == nullptr) return Refuse("AddInventoryItem", "objet inconnu", name);
  // An item already listed or a full list also gives -1, but without a log line.
  return main->AddItem(item) ? 0 : kFailed;
}

int SupInventoryItem(const char* name) {
  CInterface* main = MainFor("SupInventoryItem");
  if (main == nullptr) return kFailed;
  if (name == nullptr || !main->RemoveItem(name)) return Refuse("SupInventoryItem", "objet absent", name);
  return 0;
}

int IsItemInInventory(const char* name) {
  CInterface* main = MainFor("IsItemInInventory");
  if (main == nullptr) return kFailed;
  // With no main interface the answer is -1, so a script should compare with 1 and not just test
  // for non-zero.
  return name != nullptr && main->FindItem(name) != nullptr ? 1 : 0;
}

// ---- The dragged item ----

// A name no script item bears drops the drag.
int SetDraggedItem(const char* name) {
  if (CurrentFor("SetDraggedItem") == nullptr) return kFailed;
  CItem* item = name != nullptr ? GetCore()->FindItem(name) : nullptr;
  if (item == nullptr) Refuse("SetDraggedItem", "objet inconnu", name);
  // An unknown name is logged but still gets here as null, which ends the drag, and the result is
  // 0. In CInterface's own version a known item is ignored while another is being dragged, also
  // with 0.
  Current()->SetDraggedItem(item);
  return 0;
}

int RemDraggedItem(const char*) {
  if (CurrentFor("RemDraggedItem") == nullptr) return kFailed;
  // The name is ignored: whatever is being dragged is let go, without going back to the widget
  // that lent it. UndoDrag is the call that returns it.
  Current()->SetDraggedItem(nullptr);
  return 0;
}

// Null both when no interface is current and when nothing is being dragged.
const CItem* Dragged() { return Current() != nullptr ? Current()->GetDraggedItem() : nullptr; }

int IsDraggedItem(const char* name) {
  return Dragged() != nullptr && name != nullptr && plat::EqualsNoCase(Dragged()->GetName(), name) ? 1 : 0;
}

int HasDraggedItem() { return Dragged() != nullptr ? 1 : 0; }

std::optional<std::string> GetDraggedItemName() {
  // No value at all, as opposed to an item whose name is empty.
  if (Dragged() == nullptr) return std::nullopt;
  return Dragged()->GetName();
}

void UndoDrag() {
  if (CurrentFor("UndoDrag") != nullptr) Current()->UndoDrag();
}

// ---- Widgets ----

// The root's own children only, by their exact name.
std::string GetWidgetItem(const char* name) {
  const CWidgetContainer* root = Current() != nullptr ? Current()->GetRoot() : nullptr;
  if (root == nullptr || name == nullptr) return {};
  for (const CWidget* child : root->GetChildren()) {
    // An empty text can mean a widget without an item, an unknown widget or no root; only the
    // unknown widget is logged. The first child with the name decides.
    if (child->GetName() == name) return child->GetItem() != nullptr ? child->GetItem()->GetName() : std::string();
  }
  Refuse("GetWidgetItem", "widget inconnu", name);
  return {};
}

int SetNotifyWidget(const char* name, int flag) {
  CWidgetContainer* root = Current() != nullptr ? Current()->GetRoot() : nullptr;
  CWidget* widget = root != nullptr && name != nullptr ? root->FindByName(name) : nullptr;
  if (widget == nullptr) return Refuse("SetNotifyWidget", "widget inconnu", name);
  // Only 1 enables; any other number, such as 2 or -1, disables.
  const bool enabled = flag == 1;
  // The widget's flag alone decides here: if it already matches, the item's flag is not brought
  // into line.
  if (widget->IsEnabled() == enabled) return 0;
  // The qualified call skips any override, so a container changes its own flag and its children
  // keep theirs.
  widget->CWidget::SetEnabled(enabled);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(enabled);
  return 0;
}

// One line here is all a new function needs: the script name first, then the function's address.
#define INTERFACE_API(X)                     \
  X(ShowMessageHBox, &ShowMessageHBox)       \
  X(ShowMessageTBox, &ShowMessageTBox)       \
  X(CloseMessageBox, &CloseMessageBox)       \
  X(PlayDialog, &PlayDialog)                 \
  X(PlayMultipleChoiceDialog, &PlayMultipleChoiceDialog) \
  X(StopDialog, &StopDialog)                 \
  X(AddInventoryItem, &AddInventoryItem)     \
  X(SupInventoryItem, &SupInventoryItem)     \
  X(IsItemInInventory, &IsItemInInventory)   \
  X(SetDraggedItem, &SetDraggedItem)         \
  X(RemDraggedItem, &RemDraggedItem)         \
  X(IsDraggedItem, &IsDraggedItem)           \
  X(HasDraggedItem, &HasDraggedItem)         \
  X(GetDraggedItemName, &GetDraggedItemName) \
  X(UndoDrag, &UndoDrag)                     \
  X(GetWidgetItem, &GetWidgetItem)           \
  X(SetNotifyWidget, &SetNotifyWidget)

// X(StopDialog, &StopDialog) becomes {"StopDialog", &script_binding::Bind<&StopDialog>}. The
// variadic part lets the second argument contain commas.
#define INTERFACE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

// The table lives as long as the program, so a pointer to it stays valid after registration.
const ScriptBindingEntry kInterfaceScriptApi[] = {INTERFACE_API(INTERFACE_API_ENTRY)};

}  // namespace

void RegisterInterfaceScriptApi() { AddScriptApi(kInterfaceScriptApi, std::size(kInterfaceScriptApi)); }
