#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/debuglink/DebugTransport.h"

struct lua_State;
struct lua_Debug;

// The game's side of the remote script debugger: the client sets breakpoints
// on lines of script files, steps through them and reads and writes script
// variables while a script stands still. Everything runs on the main thread:
// while the link waits for its client (an acknowledgement, or the word to go
// on from a breakpoint) it serves the client's requests itself, and the frame
// does not advance.
class CLuaDebugServer {
 public:
  // Looks for the client; null when none answered.
  using ClientFinder = std::function<std::unique_ptr<plat::CDebugTransport>()>;

  static constexpr const char* kClientName = "LuaDebug Client";
  static constexpr int kAcknowledgeTimeoutMs = 2000;

  explicit CLuaDebugServer(ClientFinder finder, int acknowledgeTimeoutMs = kAcknowledgeTimeoutMs);
  ~CLuaDebugServer();
  CLuaDebugServer(const CLuaDebugServer&) = delete;
  CLuaDebugServer& operator=(const CLuaDebugServer&) = delete;

  // Finds the client (asking Retry or Cancel while there is none) and
  // attaches to `L`; after Cancel the link stays quiet.
  void Connect(lua_State* L);
  // Around each engine call into script code of the file `path`: Enter sets
  // the hooks and tells the client, Leave removes the hooks.
  void Enter(const std::string& path);
  void Leave();
  // Serves the client's requests that are waiting now (once per frame).
  void Poll();
  // Sends and waits at most the acknowledgement timeout for the client's
  // acknowledgement. Requests that come meanwhile are served, in order, once
  // the wait is over: a request waits for its own reply's acknowledgement,
  // so serving it inside another wait would nest one wait per queued
  // request, as deep as a client cares to push.
  void SendAndWait(uint32_t type, const void* data, size_t size);
  void Disconnect();

  bool IsConnected() const { return m_connected; }
  // How many add requests of that line are not yet removed (tests).
  int GetBreakpointCount(const std::string& path, int line) const;

 private:
  friend void LuaDebugHook(lua_State* L, lua_Debug* ar);

  void HandleClientMessage(const plat::DebugRecord& record);
  void Handle(const plat::DebugRecord& record);
  void Send(uint32_t type, const void* data, size_t size);
  // Waits at most `timeoutMs` (negative: without limit) for one record and
  // serves it, or keeps it for later during an acknowledgement wait; false
  // when none came.
  bool ServeOne(int timeoutMs);
  // Serves the kept requests, unless a wait or a request is still under way.
  void ServeDeferred();
  void LoseClient();
  void AddBreakpoint(const plat::DebugRecord& record);
  void RemoveBreakpoint(const plat::DebugRecord& record);
  void GetVariable(const plat::DebugRecord& record);
  void SetVariable(const plat::DebugRecord& record);
  void Step(bool breakAtNextLine, bool stepInto, bool breakAfterReturn);
  void OnLine(lua_State* L, lua_Debug* ar);
  void OnCall();
  void OnReturn();
  void StopAt(const std::string& path, int line);
  void SetHooks(bool on);

  ClientFinder m_finder;
  int m_acknowledgeTimeoutMs;
  std::map<std::string, std::map<int, int>> m_breakpoints;
  std::unique_ptr<plat::CDebugTransport> m_transport;
  bool m_connected = false;
  lua_State* m_state = nullptr;
  bool m_acknowledged = false;
  bool m_resume = false;
  bool m_breakAtNextLine = false;
  bool m_stepInto = false;
  bool m_breakAfterReturn = false;
  std::vector<bool> m_callStack;
  int m_waitDepth = 0;
  std::deque<plat::DebugRecord> m_deferred;
  int m_handling = 0;  // client requests being served
};

// The process's link: null when there is none. The script manager owns it.
CLuaDebugServer* GetLuaDebugServer();
void SetLuaDebugServer(CLuaDebugServer* server);

// Tells the process's link, if any, that code of `path` runs for the
// lifetime of the object.
class CLuaDebugScope {
 public:
  explicit CLuaDebugScope(const std::string& path);
  ~CLuaDebugScope();
  CLuaDebugScope(const CLuaDebugScope&) = delete;
  CLuaDebugScope& operator=(const CLuaDebugScope&) = delete;
};
