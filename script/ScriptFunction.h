#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CScriptManager;

// The engine-side routines of the script functions. Each is bound under its
// Lua name by the table in ScriptApi.cpp; its parameters are the arguments
// the script passes (ScriptBinding.h). Texts may be null: the script passed nil.
// Status results are 0 on success and -1 on failure; yes/no results 1 and 0.
class CScriptFunction {
 public:
  // Engine control and configuration.
  static std::optional<std::string> SendCommand(CScriptManager& manager, const char* command, const char* argument);
  static std::optional<std::string> SendCommandInterface(CScriptManager& manager, const char* command,
                                                         const char* argument);
  static void ExitGame(CScriptManager& manager);
  static int ExecuteScript(CScriptManager& manager, const char* file);
  static int ReInitGame(CScriptManager& manager);
  static void Log(const char* text);
  static int Random(CScriptManager& manager, int n);
  static double SeedRandom(CScriptManager& manager, int seed);
  static uint32_t GetTime(CScriptManager& manager);
  static int ToNumber(const char* text);
  static std::string ToString(float number);
  static std::string BuildCmnPath(CScriptManager& manager, const char* name);
  static int IsFileExist(CScriptManager& manager, const char* name);
  static std::optional<std::string> GetMemoVar(CScriptManager& manager, const char* key);
  static int SetMemoVar(CScriptManager& manager, const char* key, const char* value);
  static std::optional<std::string> GetSectionMemoVar(CScriptManager& manager, const char* section, const char* key);
  static int SetSectionMemoVar(CScriptManager& manager, const char* section, const char* key, const char* value);
  static int GfxEngineUpdate(CScriptManager& manager, int hardware, int sprites32, int screen32, int resolution,
                             int unused);
  static void SetGameVersion(CScriptManager& manager, int major, int minor, int patch);
  static std::string GetGameVersion(CScriptManager& manager);
  static int IsDevMode(CScriptManager& manager);
  static int IsRenderHardware(CScriptManager& manager);
  static void SkipFlips(CScriptManager& manager, int count);
  static void ClearInputEvent(CScriptManager& manager);
  static void PlaySequence(CScriptManager& manager, const char* file);
  static int IsSequenceRunning(CScriptManager& manager);
  static void CreateColorFilter(int red, int green, int blue);
  static void DestroyColorFilter();
};
