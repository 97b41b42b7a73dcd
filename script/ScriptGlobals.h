#pragma once

#include <string>

class CScriptManager;

// Named globals of the script state as the save manager, the main interface
// and the modules read and write them. Each leaves the script stack as it was;
// script booleans read as 4.0 values (true is 1, false is nil).
// What a global holds, as a saved game can carry it.
enum class ScriptGlobalKind { Number, String, Other };
ScriptGlobalKind GetScriptGlobalKind(CScriptManager& manager, const char* name);
void GetScriptGlobalBool(CScriptManager& manager, const char* name, bool& value);
bool GetScriptGlobalNumber(CScriptManager& manager, const char* name, float& value);
bool GetScriptGlobalString(CScriptManager& manager, const char* name, std::string& value);
bool SetScriptGlobalBool(CScriptManager& manager, const char* name, bool value);
bool SetScriptGlobalNumber(CScriptManager& manager, const char* name, float value);
bool SetScriptGlobalString(CScriptManager& manager, const char* name, const std::string& value);
