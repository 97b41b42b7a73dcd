#include "core/CoreCommandQueue.h"

#include <algorithm>
#include <charconv>

#include "script/ScriptObject.h"

namespace {

// A module handle is the whole text or nothing: a text with anything after
// the digits, or too large for 64 bits, names no module.
bool ParseHandle(const std::string& text, uint64_t& handle) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, handle);
  return error == std::errc{} && stop == end;
}

}  // namespace

CCoreCommandQueue::CCoreCommandQueue() = default;

CCoreCommandQueue::~CCoreCommandQueue() { Clear(); }

void CCoreCommandQueue::Add(int code, std::vector<std::string> arguments) {
  m_commands.emplace_back(code, std::move(arguments));
}

std::string CCoreCommandQueue::KeepModule(std::unique_ptr<CScriptObject> module) {
  const uint64_t handle = m_nextModuleHandle++;
  m_modules.emplace(handle, std::move(module));
  return std::to_string(handle);
}

std::unique_ptr<CScriptObject> CCoreCommandQueue::TakeModule(const std::string& text) {
  uint64_t handle = 0;
  if (!ParseHandle(text, handle)) return nullptr;
  const auto kept = m_modules.find(handle);
  if (kept == m_modules.end()) return nullptr;
  std::unique_ptr<CScriptObject> module = std::move(kept->second);
  m_modules.erase(kept);
  return module;
}

void CCoreCommandQueue::Run(const std::function<bool(const CCoreCommand&)>& run) {
  // The length is read again before each command: commands queued by a
  // command run in the same pass.
  while (m_resumeIndex < m_commands.size()) {
    // A copy, since running it may queue more and move the vector.
    const CCoreCommand command = m_commands[m_resumeIndex++];
    if (!run(command)) return;
  }
  m_commands.clear();
  m_resumeIndex = 0;
}

bool CCoreCommandQueue::IsPending(int code) const {
  return std::any_of(m_commands.begin() + std::ptrdiff_t(m_resumeIndex), m_commands.end(),
                     [code](const CCoreCommand& command) { return command.GetCode() == code; });
}

void CCoreCommandQueue::Clear() {
  for (auto& [handle, module] : m_modules) module.reset();
  m_modules.clear();
  m_commands.clear();
  m_resumeIndex = 0;
}
