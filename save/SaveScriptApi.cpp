#include "save/SaveScriptApi.h"

#include <iterator>

#include "base/Log.h"
#include "core/Core.h"
#include "save/SaveManager.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptGlobals.h"

namespace {

constexpr int kFailed = -1;

int Status(bool success) { return success ? 0 : kFailed; }

CSaveManager* Saves() { return GetCore()->GetSaveManager(); }

// The operation's status; -1 without a save manager.
template <typename Operation>
int WithSaves(Operation operation) {
  return Saves() != nullptr ? Status(operation(*Saves())) : kFailed;
}

int UpdateTextSav(const char* profile) {
  return WithSaves([&](CSaveManager& saves) {
    saves.UpdateSaveList(profile != nullptr ? profile : "");
    return true;
  });
}

const char* GetTextSav(int index) { return Saves() != nullptr ? Saves()->GetSaveName(unsigned(index)) : nullptr; }

int IsEmptySav(int slot) { return Saves() != nullptr ? int(Saves()->IsEmptySlot(slot)) : kFailed; }

// A selection out of range hides the thumbnail and is no failure.
int SelectGameSav(int index) {
  return WithSaves([&](CSaveManager& saves) {
    saves.SelectSave(unsigned(index));
    return true;
  });
}

int UpdateGameSav() {
  return WithSaves([](CSaveManager& saves) {
    saves.CaptureThumbnail();
    return true;
  });
}

// A player's save restores what the game registered; one made while nothing
// is registered would load as a game without place or progress.
bool SaveRegistered(CSaveManager& saves, int slot, const char* name, const char* caller) {
  if (saves.HasVariables()) return saves.Save(slot, name);
  LogMessage("Erreur ( CScriptFunction \\ %s ) : aucune variable enregistrée !\n", caller);
  return false;
}

int SaveGameSav(int slot, const char* name) {
  return WithSaves([&](CSaveManager& saves) {
    return SaveRegistered(saves, slot, name != nullptr ? name : "", "SaveGameSav");
  });
}

int RestaureGameSav(int slot) {
  return WithSaves([&](CSaveManager& saves) { return saves.Load(slot); });
}

int QuickSaveSav() {
  return WithSaves([](CSaveManager& saves) { return SaveRegistered(saves, 0, nullptr, "QuickSaveSav"); });
}

// The first listed save, not the temporary one the quick save writes.
int QuickLoadSav() {
  return WithSaves([](CSaveManager& saves) { return saves.Load(0); });
}

const char* GetSaveTime() { return Saves() != nullptr ? FormatSaveTime() : nullptr; }

int RefuseVariable(const char* name, const char* reason) {
  LogMessage("%s\nErreur ( CScriptFunction \\ AddVariableSav ) : %s !\n", name, reason);
  return kFailed;
}

// "Inventory" names the main interface's objects; any other name a global
// whose value, a number or a string, gives its type.
int AddVariableSav(const char* name) {
  if (name == nullptr) name = "";
  if (Saves() == nullptr) return RefuseVariable(name, "pointeur de sauvegarde invalide");
  int type = CSaveManager::kInventory;
  if (std::string(name) != "Inventory") {
    const ScriptGlobalKind kind = GetScriptGlobalKind(*GetCore()->GetScriptManager(), name);
    if (kind == ScriptGlobalKind::Other) return RefuseVariable(name, "type invalide");
    type = kind == ScriptGlobalKind::Number ? CSaveManager::kNumber : CSaveManager::kString;
  }
  if (!Saves()->AddVariable(name, type)) return RefuseVariable(name, "Erreur add variable");
  return 0;
}

#define SAVE_API(X)                    \
  X(UpdateTextSav, &UpdateTextSav)     \
  X(GetTextSav, &GetTextSav)           \
  X(IsEmptySav, &IsEmptySav)           \
  X(SelectGameSav, &SelectGameSav)     \
  X(UpdateGameSav, &UpdateGameSav)     \
  X(SaveGameSav, &SaveGameSav)         \
  X(RestaureGameSav, &RestaureGameSav) \
  X(QuickSaveSav, &QuickSaveSav)       \
  X(QuickLoadSav, &QuickLoadSav)       \
  X(GetSaveTime, &GetSaveTime)         \
  X(AddVariableSav, &AddVariableSav)

#define SAVE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kSaveScriptApi[] = {SAVE_API(SAVE_API_ENTRY)};

}  // namespace

void RegisterSaveScriptApi() { AddScriptApi(kSaveScriptApi, std::size(kSaveScriptApi)); }
