/*
 * Holds the main table of script functions and installs it in a Lua state, together with the
 * tables other subsystems have added, or removes them again. OpenScriptApi registers the main
 * table first and the added ones in the order they came, so on a repeated name the later entry
 * wins. AddScriptApi only records a table and touches no state.
 */
#include "script/ScriptApi.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "script/ScriptFunction.h"

namespace {

// The signature table: Lua name and engine routine. The routine's C++
// signature is the binding's argument and result list (ScriptBinding.h).
// A name with several routines tries them in order and fails as the last.
#define SCRIPT_API(X)                                      \
  /* engine control and configuration */                  \
  X(SendCommand, &CScriptFunction::SendCommand)             \
  X(SendCommandInterface, &CScriptFunction::SendCommandInterface) \
  X(ExitGame, &CScriptFunction::ExitGame)                   \
  X(ExecuteScript, &CScriptFunction::ExecuteScript)         \
  X(ReInitGame, &CScriptFunction::ReInitGame)               \
  X(Log, &CScriptFunction::Log)                             \
  X(Random, &CScriptFunction::Random)                       \
  X(SeedRandom, &CScriptFunction::SeedRandom)               \
  X(GetTime, &CScriptFunction::GetTime)                     \
  X(tonumber, &CScriptFunction::ToNumber)                   \
  X(tostring, &CScriptFunction::ToString)                   \
  X(BuildCmnPath, &CScriptFunction::BuildCmnPath)           \
  X(IsFileExist, &CScriptFunction::IsFileExist)             \
  X(GetMemoVar, &CScriptFunction::GetMemoVar)               \
  X(SetMemoVar, &CScriptFunction::SetMemoVar)               \
  X(GetSectionMemoVar, &CScriptFunction::GetSectionMemoVar) \
  X(SetSectionMemoVar, &CScriptFunction::SetSectionMemoVar) \
  X(GfxEngineUpdate, &CScriptFunction::GfxEngineUpdate)     \
  X(SetGameVersion, &CScriptFunction::SetGameVersion)       \
  X(GetGameVersion, &CScriptFunction::GetGameVersion)       \
  X(IsDevMode, &CScriptFunction::IsDevMode)                 \
  X(IsRenderHardware, &CScriptFunction::IsRenderHardware)   \
  X(SkipFlips, &CScriptFunction::SkipFlips)                 \
  X(ClearInputEvent, &CScriptFunction::ClearInputEvent)     \
  X(PlaySequence, &CScriptFunction::PlaySequence)           \
  X(IsSequenceRunning, &CScriptFunction::IsSequenceRunning) \
  X(CreateColorFilter, &CScriptFunction::CreateColorFilter) \
  X(DestroyColorFilter, &CScriptFunction::DestroyColorFilter)

// The routines are variadic so that one name can carry several: X(Log, &CScriptFunction::Log)
// becomes {"Log", &script_binding::Bind<&CScriptFunction::Log>}, and further routines would become
// further arguments of Bind.
#define SCRIPT_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kScriptApi[] = {SCRIPT_API(SCRIPT_API_ENTRY)};

using ApiTable = std::pair<const ScriptBindingEntry*, size_t>;

// A static inside the function is built on first use, so a table can be added even while other
// globals are still being initialized.
std::vector<ApiTable>& AddedTables() {
  static std::vector<ApiTable> tables;
  return tables;
}

}  // namespace

// Covers the main table alone, without the added ones. The count is written untested, so the
// pointer must not be null.
const ScriptBindingEntry* GetScriptApi(size_t* count) {
  *count = std::size(kScriptApi);
  return kScriptApi;
}

void AddScriptApi(const ScriptBindingEntry* entries, size_t count) {
  std::vector<ApiTable>& tables = AddedTables();
  // Only the pointer and count are kept, so the caller's array must outlive every later open and
  // close. Tables are compared by address and count, not by content.
  if (std::find(tables.begin(), tables.end(), ApiTable{entries, count}) == tables.end()) tables.emplace_back(entries, count);
}

void OpenScriptApi(lua_State* L, CScriptManager& manager) {
  RegisterScriptBindings(L, manager, kScriptApi, std::size(kScriptApi));
  for (const auto& [entries, count] : AddedTables()) RegisterScriptBindings(L, manager, entries, count);
}

// Base library functions that the API replaced do not come back: `tonumber` and `tostring` are nil
// afterwards.
void CloseScriptApi(lua_State* L) {
  UnregisterScriptBindings(L, kScriptApi, std::size(kScriptApi));
  for (const auto& [entries, count] : AddedTables()) UnregisterScriptBindings(L, entries, count);
}
