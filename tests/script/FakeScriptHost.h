/*
 * Answers the script layer's calls on its host from plain public fields that a test sets, and
 * notes many of the requests as text in `calls`. Script text comes from `files` unless `loader` is
 * set; item events go to `events` and then to the hooks. The fixture puts a manager over such a
 * host: Load stores a source and creates a script from it, and Eval runs Lua text and reads back
 * the global `r`. Tests compare the strings in `calls` literally, so their wording must stay
 * stable.
 */
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/LogCapture.h"
#include "script/ScriptHost.h"
#include "script/ScriptManager.h"

// The engine around the script layer, as tests see it: scripts by name in
// memory, and a record of what the script functions asked of the core.
class CFakeScriptHost : public CScriptHost {
 public:
  std::map<std::string, std::string> files;  // by the name the loader asks for
  std::function<std::optional<ScriptFile>(std::string_view)> loader;  // set: replaces `files`
  std::vector<ScriptEvent> events;
  std::vector<std::string> calls;
  std::map<std::string, std::string> config;  // "SECTION/key" -> value
  std::vector<std::function<void(const ScriptEvent&)>> onEvent;
  bool interfaceRecreated = true;
  uint32_t gameTime = 0;
  uint32_t timerTime = 0;
  uint32_t randState = 1;
  std::array<int, 3> version = {0, 0, 0};
  bool devMode = false;
  bool hardware = false;
  int skipFlips = 0;
  bool sequenceRunning = false;

  std::optional<ScriptFile> LoadScriptFile(std::string_view name) override {
    if (loader) return loader(name);
    const auto found = files.find(std::string(name));
    if (found == files.end()) return std::nullopt;
    return ScriptFile{found->first, found->second};
  }
  void OnItemEvent(const ScriptEvent& event) override {
    events.push_back(event);
    // The event is recorded before the hooks run, so a hook already finds it in `events`. A hook
    // must not add to `onEvent`, as growing the vector would invalidate this loop.
    for (auto& hook : onEvent) hook(event);
  }
  std::optional<std::string> Command(std::string_view name, std::string_view argument) override {
    calls.push_back("Command " + std::string(name) + " " + std::string(argument));
    if (name == "Echo") return std::string(argument);
    return std::nullopt;
  }
  std::optional<std::string> InterfaceCommand(std::string_view name, std::string_view argument) override {
    calls.push_back("InterfaceCommand " + std::string(name) + " " + std::string(argument));
    return std::nullopt;
  }
  void PostQuitMessage(int exitCode) override { calls.push_back("PostQuitMessage " + std::to_string(exitCode)); }
  bool RecreateMainInterface() override {
    calls.push_back("RecreateMainInterface");
    return interfaceRecreated;
  }
  void ClearSaveVariables() override { calls.push_back("ClearSaveVariables"); }
  void ResetSpwRandomEvents() override { calls.push_back("ResetSpwRandomEvents"); }
  void ReInitGame() override { calls.push_back("ReInitGame"); }
  uint32_t GetGameTime() override { return gameTime; }
  uint32_t GetTimerTime() override { return timerTime; }
  // The classic 15-bit linear congruential generator.
  int Rand() override {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From the initial state
    // 1 the new state is 2745024, and its bits 16 to 30 give 41.
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
  }
  void SeedRand(uint32_t seed) override { randState = seed; }
  std::string GetDataDir() override { return "D:\\Datas\\"; }
  bool FileExists(std::string_view name) override { return name == "present.txt"; }
  std::string GetConfigValue(std::string_view section, std::string_view key) override {
    // The section and key are joined as in SetConfigValue. A missing entry and one stored empty
    // both read as "".
    const auto found = config.find(std::string(section) + "/" + std::string(key));
    return found != config.end() ? found->second : "";
  }
  void SetConfigValue(std::string_view section, std::string_view key, std::string_view value) override {
    config[std::string(section) + "/" + std::string(key)] = std::string(value);
  }
  void QueueResetDisplay() override { calls.push_back("QueueResetDisplay"); }
  void SetGameVersion(int major, int minor, int patch) override { version = {major, minor, patch}; }
  std::array<int, 3> GetGameVersion() override { return version; }
  bool IsDevMode() override { return devMode; }
  bool IsRenderHardware() override { return hardware; }
  void SkipFlips(int count) override { skipFlips = count; }
  void ClearInputEvent() override { calls.push_back("ClearInputEvent"); }
  void PlaySequence(std::string_view file) override { calls.push_back("PlaySequence " + std::string(file)); }
  bool IsSequenceRunning() override { return sequenceRunning; }
};

// A manager over a fake host, opened without a root script.
class ScriptManagerFixture {
 protected:
  ScriptManagerFixture() : manager(host) { manager.Create(nullptr); }

  // Loads `source` as the script file `name` under a fresh handle.
  int Load(const std::string& name, const std::string& source) {
    host.files[name] = source;
    const int handle = NewScriptHandle();
    return manager.CreateScript(nullptr, handle, name.c_str()) ? handle : -1;
  }

  // Runs Lua text and answers the global `r` as the engine reads it.
  std::string Eval(const std::string& code) {
    manager.DoString(code.c_str());
    ScriptValue value;
    // `r` outlives the call, so code that fails before assigning it shows the value of an earlier
    // Eval.
    manager.GetValueWithName("r", value);
    if (value.type == ScriptValue::Number) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", value.number);
      return text;
    }
    // Quotes keep the string '5' apart from the number 5; a value that is neither string nor
    // number reads as nil.
    return value.type == ScriptValue::String ? "'" + value.text + "'" : "nil";
  }

  CLogCapture log;
  CFakeScriptHost host;
  // Declared after `host`, so the host exists before the manager is built on it and is destroyed
  // after it.
  CScriptManager manager;
};
