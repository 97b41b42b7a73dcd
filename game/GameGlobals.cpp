/*
 * Gives the game typed access to the scripts' global numbers. The named queries all read through
 * GetScriptGlobal, which yields 0 without a script manager, while a write is then dropped;
 * GetActIndex also looks at the current place and the workshop's objects.
 */
#include "game/GameGlobals.h"

#include "core/Core.h"
#include "game/WorkshopStore.h"
#include "platform/system/Paths.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

namespace {

bool IsOne(const char* name) { return GetScriptGlobal(name) == 1.0f; }

bool Is(const char* name, const char* expected) { return name != nullptr && plat::EqualsNoCase(name, expected); }

}  // namespace

float GetScriptGlobal(const char* name) {
  float value = 0;
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (scripts == nullptr || !GetScriptGlobalNumber(*scripts, name, value)) return 0;
  return value;
}

void SetScriptGlobal(const char* name, float value) {
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) SetScriptGlobalNumber(*scripts, name, value);
}

// Two missing globals both read as 0, so life then counts as full.
bool IsOrlaLifeFull() { return GetScriptGlobal("nVieOrla") == GetScriptGlobal("nVieOrlaMax"); }
int GetBonus() { return int(GetScriptGlobal("nBonus")); }
bool IsBatteryOn() { return IsOne("bBatterie"); }
bool IsEncyclopediaOn() { return IsOne("bEncyclopedia"); }
bool IsNewArrived() { return IsOne("bNewArrived"); }
bool IsCallPending() { return IsOne("bAppel"); }
bool IsLinkAvailable() { return IsOne("bGpsEnable") && IsOne("bLiaison"); }

void EnableDevices() {
  SetScriptGlobal("bBatterie", 1);
  SetScriptGlobal("bEncyclopedia", 1);
  SetScriptGlobal("bGpsEnable", 1);
}

int GetNewPrice() { return int(GetScriptGlobal("nNewPrice")); }

bool ClearNewPrice() {
  SetScriptGlobal("nNewPrice", 0);
  return true;
}

int GetActIndex() {
  const float act = GetScriptGlobal("nActe");
  const CCore* core = GetCore();
  // The level test comes before the names are asked for. With "nActe" 3, Warp_1 of Brevant gives 4
  // and a place not listed gives 2.
  if ((act == 3 || act == 4) && core->IsLevelCurrent()) {
    const char* decor = core->GetCurDecorName();
    const char* scene = core->GetCurSceneName();
    if (Is(decor, "Ravenhold") && Is(scene, "Warp_10") && workshop::HasWorkshopObject("Scaphandre", true)) return 4;
    if (Is(decor, "Brevant") && (Is(scene, "Warp_1") || Is(scene, "Warp_2"))) return 4;
  }
  // A missing "nActe" gives -1, so check the result before using it as an array index.
  return int(act) - 1;
}
