#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreCommand.h"

class CScriptObject;

// The core's deferred commands: queued while a frame runs, run at the start
// of the next one. A pass resumes where the last one stopped, and modules
// queued for a start wait here, in our keeping, under the handle their
// command carries.
class CCoreCommandQueue {
 public:
  CCoreCommandQueue();
  ~CCoreCommandQueue();
  CCoreCommandQueue(const CCoreCommandQueue&) = delete;
  CCoreCommandQueue& operator=(const CCoreCommandQueue&) = delete;

  void Add(int code, std::vector<std::string> arguments);
  // Keeps the module and gives the handle text its start command carries.
  std::string KeepModule(std::unique_ptr<CScriptObject> module);
  // The module kept under the handle `text` names, handed over; null when the
  // text is no whole handle or names no kept module.
  std::unique_ptr<CScriptObject> TakeModule(const std::string& text);
  // Runs the commands from where the last pass stopped, commands added while
  // it runs included; `run` answers false to end the pass at that command.
  void Run(const std::function<bool(const CCoreCommand&)>& run);
  size_t GetPendingCount() const { return m_commands.size() - m_resumeIndex; }
  // Whether a command not run yet has that code.
  bool IsPending(int code) const;
  // Drops the commands and deletes the kept modules.
  void Clear();
  void SetNextModuleHandle(uint64_t handle) { m_nextModuleHandle = handle; }

 private:
  std::vector<CCoreCommand> m_commands;
  size_t m_resumeIndex = 0;
  std::map<uint64_t, std::unique_ptr<CScriptObject>> m_modules;
  uint64_t m_nextModuleHandle = 1;
};
