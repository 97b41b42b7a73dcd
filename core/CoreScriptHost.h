#pragma once

#include "script/ScriptHost.h"

// The script layer's host in the running engine: every request goes to the
// engine core (GetCore) and the platform services. Requests whose engine part
// has not been built yet answer as the engine without that part would: no
// interface answers a command, there is no recorded input to replay.
class CCoreScriptHost : public CScriptHost {
 public:
  std::optional<ScriptFile> LoadScriptFile(std::string_view name) override;
  void OnItemEvent(const ScriptEvent& event) override;
  std::optional<std::string> Command(std::string_view name, std::string_view argument) override;
  std::optional<std::string> InterfaceCommand(std::string_view name, std::string_view argument) override;
  void PostQuitMessage(int exitCode) override;
  bool RecreateMainInterface() override;
  void ClearSaveVariables() override;
  void ResetSpwRandomEvents() override;
  void ReInitGame() override;
  uint32_t GetGameTime() override;
  uint32_t GetTimerTime() override;
  int Rand() override;
  void SeedRand(uint32_t seed) override;
  std::string GetDataDir() override;
  bool FileExists(std::string_view dataRelativeName) override;
  std::string GetConfigValue(std::string_view section, std::string_view key) override;
  void SetConfigValue(std::string_view section, std::string_view key, std::string_view value) override;
  void QueueResetDisplay() override;
  void SetGameVersion(int major, int minor, int patch) override;
  std::array<int, 3> GetGameVersion() override;
  bool IsDevMode() override;
  bool IsRenderHardware() override;
  void SkipFlips(int count) override;
  void ClearInputEvent() override;
  void PlaySequence(std::string_view file) override;
  bool IsSequenceRunning() override;
  CLuaDebugServer::ClientFinder DebuggerClientFinder() override;
};
