#include "script/LuaDebugServer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <lua.hpp>

#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"
#include "script/LuaDebugRecords.h"
#include "script/ScriptRun.h"

namespace {

CLuaDebugServer* g_server = nullptr;

constexpr const char* kCaption = "Lua Debugger Server";
// The client's paths are the game's own, cut as the path field allows.
constexpr size_t kMaxPath = LuaDebugLine::kPathField - 1;
// The statement of a set request; a longer one is refused, as cutting it
// would run some other statement.
constexpr size_t kMaxStatement = 255;
// Requests kept during one acknowledgement wait; a client that pushes more
// without waiting for its replies loses the excess.
constexpr size_t kMaxDeferred = 256;

std::string ClientPath(const std::string& path) {
  std::string upper = path.substr(0, kMaxPath);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

uint32_t ToType(LuaDebugGameMessage message) { return static_cast<uint32_t>(message); }

// Pushes the local of the running function named `name`; false (nothing
// pushed) when no function runs or none of its locals has that name.
bool PushLocal(lua_State* L, const std::string& name) {
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar) == 0) return false;
  for (int n = 1;; ++n) {
    const char* local = lua_getlocal(L, &ar, n);
    if (local == nullptr) return false;
    if (name == local) return true;
    lua_pop(L, 1);
  }
}

// Pushes the value a client names: a local of the running function, else
// "table.field" of a global table, else a global.
void PushNamedValue(lua_State* L, const std::string& name) {
  if (name.empty()) {
    lua_pushnil(L);
    return;
  }
  if (PushLocal(L, name)) return;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    return;
  }
  lua_pushlstring(L, name.data(), dot);
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  const size_t end = name.find('.', dot + 1);
  const std::string field = name.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
  lua_pushlstring(L, field.data(), field.size());
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

// Writes the value at the top of the stack into `reply`, as 4.0 saw it
// (true is 1, false nil); tables and functions leave the request's bytes.
void FillReply(lua_State* L, CLuaDebugVariable& reply) {
  PushAsLua40(L, -1);
  switch (lua_type(L, -1)) {
    case LUA_TNUMBER:
      reply.SetNumber(static_cast<float>(lua_tonumber(L, -1)));
      break;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      reply.SetString(std::string_view(text, length));
      break;
    }
    case LUA_TNIL:
      reply.SetNil();
      break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      reply.SetUserdata(lua_touserdata(L, -1));
      break;
    default:
      break;
  }
  lua_pop(L, 1);
}

}  // namespace

void LuaDebugHook(lua_State* L, lua_Debug* ar) {
  CLuaDebugServer* server = g_server;
  if (server == nullptr || !server->m_connected) return;
  switch (ar->event) {
    case LUA_HOOKLINE:
      server->OnLine(L, ar);
      break;
    case LUA_HOOKCALL:
      server->OnCall();
      break;
    // Lua 4.0 had no tail calls: each frame a tail call replaced still
    // returns once.
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
      server->OnReturn();
      break;
    default:
      break;
  }
}

CLuaDebugServer* GetLuaDebugServer() { return g_server; }
void SetLuaDebugServer(CLuaDebugServer* server) { g_server = server; }

CLuaDebugScope::CLuaDebugScope(const std::string& path) {
  if (g_server != nullptr) g_server->Enter(path);
}

CLuaDebugScope::~CLuaDebugScope() {
  if (g_server != nullptr) g_server->Leave();
}

CLuaDebugServer::CLuaDebugServer(ClientFinder finder, int acknowledgeTimeoutMs)
    : m_finder(std::move(finder)), m_acknowledgeTimeoutMs(acknowledgeTimeoutMs) {}

CLuaDebugServer::~CLuaDebugServer() {
  Disconnect();
  if (g_server == this) g_server = nullptr;
}

void CLuaDebugServer::Connect(lua_State* L) {
  for (;;) {
    m_transport = m_finder ? m_finder() : nullptr;
    if (m_transport) break;
    const plat::MessageAnswer answer = plat::ShowMessageBox("Lua Debugger client cannot be found.", kCaption,
                                                            plat::MessageButtons::RetryCancel);
    if (answer != plat::MessageAnswer::Retry) return;
  }
  m_connected = true;
  m_state = L;
  // The client knows the game by this number, as it once knew its window.
  const int32_t gameId = static_cast<int32_t>(getpid());
  SendAndWait(ToType(LuaDebugGameMessage::Connected), &gameId, sizeof gameId);
}

void CLuaDebugServer::Disconnect() {
  if (!m_connected) return;
  SetHooks(false);
  m_connected = false;
  m_state = nullptr;
  m_transport.reset();
  m_deferred.clear();
  // A script stopped at a breakpoint goes on: nobody is left to say so.
  m_resume = true;
  m_acknowledged = true;
}

void CLuaDebugServer::SetHooks(bool on) {
  if (m_state == nullptr) return;
  if (on) {
    lua_sethook(m_state, LuaDebugHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
  } else {
    lua_sethook(m_state, nullptr, 0, 0);
  }
}

void CLuaDebugServer::Enter(const std::string& path) {
  if (!m_connected) return;
  SetHooks(true);
  const std::string text = ClientPath(path);
  SendAndWait(ToType(LuaDebugGameMessage::Entered), text.c_str(), text.size() + 1);
}

void CLuaDebugServer::Leave() {
  if (m_connected) SetHooks(false);
}

void CLuaDebugServer::Send(uint32_t type, const void* data, size_t size) {
  if (m_connected && !m_transport->Send(type, data, size)) LoseClient();
}

void CLuaDebugServer::SendAndWait(uint32_t type, const void* data, size_t size) {
  if (!m_connected) {
    plat::ShowMessageBox("no Lua Debugger client connection.", kCaption, plat::MessageButtons::Ok);
    return;
  }
  m_acknowledged = false;
  Send(type, data, size);
  const uint32_t startMs = plat::TimeMilliseconds();
  ++m_waitDepth;
  while (m_connected && !m_acknowledged) {
    const int left = m_acknowledgeTimeoutMs - int(plat::TimeMilliseconds() - startMs);
    if (left < 0) break;  // a missing acknowledgement is not reported
    ServeOne(left);
  }
  --m_waitDepth;
  ServeDeferred();
}

void CLuaDebugServer::ServeDeferred() {
  if (m_waitDepth > 0 || m_handling > 0) return;
  while (m_connected && !m_deferred.empty()) {
    const plat::DebugRecord record = std::move(m_deferred.front());
    m_deferred.pop_front();
    HandleClientMessage(record);
  }
}

void CLuaDebugServer::Poll() {
  while (m_connected && ServeOne(0)) {
  }
}

bool CLuaDebugServer::ServeOne(int timeoutMs) {
  plat::DebugRecord record;
  switch (m_transport->Receive(record, timeoutMs)) {
    case plat::DebugReceive::Record:
      break;
    case plat::DebugReceive::Closed:
      LoseClient();
      return false;
    case plat::DebugReceive::Timeout:
      return false;
  }
  const auto type = static_cast<LuaDebugClientMessage>(record.type);
  const bool waiting = m_waitDepth > 0 && type != LuaDebugClientMessage::Acknowledge &&
                       type != LuaDebugClientMessage::GoingAway;
  if (!waiting) {
    HandleClientMessage(record);
    ServeDeferred();
  } else if (m_deferred.size() < kMaxDeferred) {
    m_deferred.push_back(std::move(record));
  }
  return true;
}

// A client that says it goes away, or whose connection ends.
void CLuaDebugServer::LoseClient() {
  if (!m_connected) return;
  Disconnect();
  plat::ShowMessageBox("Lua Debugger client connection lost.", kCaption, plat::MessageButtons::Ok);
}

void CLuaDebugServer::HandleClientMessage(const plat::DebugRecord& record) {
  ++m_handling;
  Handle(record);
  --m_handling;
}

void CLuaDebugServer::Handle(const plat::DebugRecord& record) {
  switch (static_cast<LuaDebugClientMessage>(record.type)) {
    case LuaDebugClientMessage::Acknowledge:
      m_acknowledged = true;
      break;
    case LuaDebugClientMessage::GoingAway:
      LoseClient();
      break;
    case LuaDebugClientMessage::AddBreakpoint:
      AddBreakpoint(record);
      break;
    case LuaDebugClientMessage::RemoveBreakpoint:
      RemoveBreakpoint(record);
      break;
    case LuaDebugClientMessage::GetVariable:
      GetVariable(record);
      break;
    case LuaDebugClientMessage::SetVariable:
      SetVariable(record);
      break;
    case LuaDebugClientMessage::StepOver:
      Step(true, false, true);
      break;
    case LuaDebugClientMessage::StepInto:
      Step(true, true, true);
      break;
    case LuaDebugClientMessage::Continue:
      Step(false, false, false);
      break;
    default:
      break;
  }
}

void CLuaDebugServer::Step(bool breakAtNextLine, bool stepInto, bool breakAfterReturn) {
  m_breakAtNextLine = breakAtNextLine;
  m_stepInto = stepInto;
  m_breakAfterReturn = breakAfterReturn;
  m_resume = true;
}

// The client sends back the upper-case paths the game gave it: paths are
// compared exactly.
void CLuaDebugServer::AddBreakpoint(const plat::DebugRecord& record) {
  const std::optional<LuaDebugLine> line = LuaDebugLine::Decode(record.data);
  if (line) ++m_breakpoints[line->path][line->line];
}

void CLuaDebugServer::RemoveBreakpoint(const plat::DebugRecord& record) {
  const std::optional<LuaDebugLine> line = LuaDebugLine::Decode(record.data);
  if (!line) return;
  const auto file = m_breakpoints.find(line->path);
  if (file == m_breakpoints.end()) return;
  const auto found = file->second.find(line->line);
  if (found != file->second.end() && --found->second <= 0) file->second.erase(found);
}

int CLuaDebugServer::GetBreakpointCount(const std::string& path, int line) const {
  const auto file = m_breakpoints.find(path);
  if (file == m_breakpoints.end()) return 0;
  const auto found = file->second.find(line);
  return found != file->second.end() ? found->second : 0;
}

void CLuaDebugServer::GetVariable(const plat::DebugRecord& record) {
  std::optional<CLuaDebugVariable> reply = CLuaDebugVariable::Decode(record.data);
  if (!reply) return;
  const std::optional<std::string> name = reply->GetName();
  if (!name) return;
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  const bool filled = CatchScriptPanic(false, [&] {
    PushNamedValue(L, *name);
    FillReply(L, *reply);
    return true;
  });
  lua_settop(L, top);
  if (!filled) return;
  SendAndWait(ToType(LuaDebugGameMessage::Variable), reply->Bytes().data(), CLuaDebugVariable::kSize);
  Send(ToType(LuaDebugGameMessage::VariableDone), reply->Bytes().data(), CLuaDebugVariable::kSize);
}

// The new value is Lua source text, run as "name = value" without the hooks;
// a statement that fails (or does not fit) gets no reply at all.
void CLuaDebugServer::SetVariable(const plat::DebugRecord& record) {
  const std::optional<CLuaDebugVariable> request = CLuaDebugVariable::Decode(record.data);
  if (!request) return;
  const std::optional<std::string> name = request->GetName();
  const std::optional<std::string> value = request->GetValueText();
  if (!name || !value) return;
  const std::string statement = *name + " = " + *value;
  if (statement.size() > kMaxStatement) return;
  lua_State* L = m_state;
  const lua_Hook hook = lua_gethook(L);
  const int mask = lua_gethookmask(L);
  lua_sethook(L, nullptr, 0, 0);
  const int status = CatchScriptPanic(-1, [&] { return RunScriptText(L, statement, statement); });
  lua_sethook(L, hook, mask, 0);
  if (status != 0 || !m_connected) return;
  GetVariable(record);
}

void CLuaDebugServer::OnCall() {
  m_callStack.push_back(m_breakAfterReturn);
  m_breakAtNextLine = m_stepInto;
  m_stepInto = false;
  m_breakAfterReturn = false;
}

void CLuaDebugServer::OnReturn() {
  if (!m_callStack.empty()) {
    m_breakAtNextLine = m_callStack.back();
    m_callStack.pop_back();
  }
  m_stepInto = false;
  m_breakAfterReturn = false;
}

// Only code loaded from a file is traced: its chunk name is "@" and the path.
void CLuaDebugServer::OnLine(lua_State* L, lua_Debug* ar) {
  if (lua_getinfo(L, "S", ar) == 0 || ar->source == nullptr || ar->source[0] != '@') return;
  const std::string path = ClientPath(ar->source + 1);
  if (GetBreakpointCount(path, ar->currentline) > 0) m_breakAtNextLine = true;
  if (m_breakAtNextLine) StopAt(path, ar->currentline);
}

void CLuaDebugServer::StopAt(const std::string& path, int line) {
  m_breakAtNextLine = false;
  m_stepInto = false;
  m_breakAfterReturn = false;
  const std::vector<uint8_t> stop = LuaDebugLine{path, line}.Encode();
  m_resume = false;
  Send(ToType(LuaDebugGameMessage::Stopped), stop.data(), stop.size());
  while (m_connected && !m_resume) ServeOne(-1);
}
