#pragma once

#include <cstddef>

#include "script/ScriptBinding.h"

// The script API: every script function the engine registers, in its fixed
// registration order, from the one table in ScriptApi.cpp.
const ScriptBindingEntry* GetScriptApi(size_t* count);

// Adds a table of bindings that a subsystem built after the script layer
// provides; every state opened afterwards gets them, after the main table.
// Adding the same table again changes nothing.
void AddScriptApi(const ScriptBindingEntry* entries, size_t count);

// Registers every binding as a global (after the standard libraries, so that
// the API's `tonumber` and `tostring` replace the base library's).
void OpenScriptApi(lua_State* L, CScriptManager& manager);
// Sets every registered name to nil, whatever the scripts put there.
void CloseScriptApi(lua_State* L);
