#include "game/ModuleScriptApi.h"

#include <iterator>

#include "base/Log.h"
#include "core/Core.h"
#include "scene/Interface.h"
#include "scene/Menu.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int kNoScript = -1;

// A name the factory does not know makes nothing; the factory says so.
int StartPuzzle(const char* name) {
  if (name != nullptr) GetCore()->CreatePuzzle(name);
  return 0;
}

// A stop with no module running is harmless (the core's stop ends what is
// running when it is carried out); the log says so, since a script that
// stops nothing has lost track of its screens.
void WarnIfNoModule(const char* function) {
  if (GetCore()->GetRunningModule() == nullptr) LogMessage("Erreur( %s ) : Aucun module en cours !\n", function);
}

int StopPuzzle() {
  WarnIfNoModule("StopPuzzle");
  GetCore()->StopPuzzle();
  return 0;
}

int StopPuzzleIm() {
  WarnIfNoModule("StopPuzzleIm");
  GetCore()->StopPuzzleIm();
  return 0;
}

void PausePuzzle() { GetCore()->PausePuzzle(); }

void ResumePuzzle() { GetCore()->ResumePuzzle(); }

// Never nil: the empty text when no module runs.
const char* GetPuzzle() {
  const CScriptObject* module = GetCore()->GetRunningModule();
  return module != nullptr ? module->GetName().c_str() : "";
}

// Without a module, the engine menu's script; -1 when there is no menu either.
int GetCurScript() {
  const CCore* core = GetCore();
  if (core->GetRunningModule() != nullptr && core->GetCurInterface() != nullptr) {
    return core->GetCurInterface()->GetScriptHandle();
  }
  return core->GetMenu() != nullptr ? core->GetMenu()->GetScriptHandle() : kNoScript;
}

#define MODULE_API(X)                 \
  X(StartPuzzle, &StartPuzzle)        \
  X(StopPuzzle, &StopPuzzle)          \
  X(StopPuzzleIm, &StopPuzzleIm)      \
  X(PausePuzzle, &PausePuzzle)        \
  X(ResumePuzzle, &ResumePuzzle)      \
  X(GetPuzzle, &GetPuzzle)            \
  X(GetCurScript, &GetCurScript)

#define MODULE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kModuleScriptApi[] = {MODULE_API(MODULE_API_ENTRY)};

}  // namespace

void RegisterModuleScriptApi() { AddScriptApi(kModuleScriptApi, std::size(kModuleScriptApi)); }
