#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/LuaDebugServer.h"

struct ScriptEvent;

// A script file as the loader receives it: the path that names it in error
// lines and chunk names, and its bytes.
struct ScriptFile {
  std::string path;
  std::string bytes;
  bool onDisk = false;  // read from a file of its own (development mode), not an archive
};

// The chunk name a script file runs under. Only files on disk get the "@"
// that marks a file name: the debugger stops in those alone, as it always
// has; an archive's script keeps its path in error lines all the same.
inline std::string ChunkName(const ScriptFile& file) { return (file.onDisk ? "@" : "=") + file.path; }

// What the script layer asks of the engine around it: where script files come
// from, the core's item-event hook, and the core services that the engine-control
// script functions act through. The engine core provides it; tests give a fake.
class CScriptHost {
 public:
  virtual ~CScriptHost() = default;

  // Script files. `name` is a file name such as "Scp\Global.scp": in development
  // mode it is read from "CMN\CMN\" under the data folder, otherwise through
  // the file manager. nullopt when it cannot be found or read.
  virtual std::optional<ScriptFile> LoadScriptFile(std::string_view name) = 0;

  // The core's look at every queued item event before its script gets it.
  virtual void OnItemEvent(const ScriptEvent& event) = 0;

  // Text commands of the game core and of the current interface; nullopt
  // when there is no answer (or no current interface).
  virtual std::optional<std::string> Command(std::string_view name, std::string_view argument) = 0;
  virtual std::optional<std::string> InterfaceCommand(std::string_view name, std::string_view argument) = 0;
  // The engine's quit: the program ends with the code at the next frame.
  virtual void PostQuitMessage(int exitCode) = 0;

  // The steps of a game restart that live outside the script manager.
  virtual bool RecreateMainInterface() = 0;
  virtual void ClearSaveVariables() = 0;
  virtual void ResetSpwRandomEvents() = 0;
  virtual void ReInitGame() = 0;

  // The game time of the current frame and the multimedia-timer time, in ms.
  virtual uint32_t GetGameTime() = 0;
  virtual uint32_t GetTimerTime() = 0;
  // The engine's shared 15-bit pseudo-random generator.
  virtual int Rand() = 0;
  virtual void SeedRand(uint32_t seed) = 0;

  // The file manager's data folder, ending with a backslash.
  virtual std::string GetDataDir() = 0;
  // Whether a file exists on disk under the data folder (archives not searched).
  virtual bool FileExists(std::string_view dataRelativeName) = 0;

  // Keys of config.ini next to the executable; "" when empty or missing.
  virtual std::string GetConfigValue(std::string_view section, std::string_view key) = 0;
  virtual void SetConfigValue(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void QueueResetDisplay() = 0;

  virtual void SetGameVersion(int major, int minor, int patch) = 0;
  virtual std::array<int, 3> GetGameVersion() = 0;
  virtual bool IsDevMode() = 0;
  virtual bool IsRenderHardware() = 0;
  virtual void SkipFlips(int count) = 0;
  virtual void ClearInputEvent() = 0;
  virtual void PlaySequence(std::string_view file) = 0;
  virtual bool IsSequenceRunning() = 0;

  // How the script debugger link finds its client when the configuration
  // asks for the link (`DEBUGGER`); empty when it does not.
  virtual CLuaDebugServer::ClientFinder DebuggerClientFinder() { return {}; }
};
