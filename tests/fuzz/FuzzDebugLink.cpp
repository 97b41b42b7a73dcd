// Bytes from a script debugger client, as they come over the link's socket:
// the game's end reads them as records and serves them (breakpoints, steps,
// variables read and set) while a script runs under the hooks; the same
// records are then decoded as the client decodes the game's.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <lua.hpp>

#include "FuzzFolder.h"
#include "platform/debuglink/SocketDebugTransport.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"
#include "script/ScriptRun.h"

namespace {

// Its lines are where a client's breakpoints and steps stop.
constexpr std::string_view kScript =
    "count = 0\n"
    "function Twice(n)\n"
    "  local doubled = n * 2\n"
    "  return doubled\n"
    "end\n"
    "T = { name = \"field\" }\n"
    "for i = 1, 3 do\n"
    "  count = count + Twice(i)\n"
    "end\n";
constexpr const char* kScriptPath = "SCP\\FUZZ.SCP";

// The client's end of a socket pair: it writes the input, then says it has
// no more, and reads whatever the game sends until the game closes its end.
// What the socket takes at once is written before the game starts, so that
// a run does not depend on the threads' timing; the rest (of a large input),
// and the reading, on a thread of its own, taking turns as the socket
// allows, so that a game answering while the input still comes never waits
// on a client that waits on the game.
class FuzzClient {
 public:
  explicit FuzzClient(std::string_view bytes) : m_bytes(bytes) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends) != 0) return;
    SendWhatFits();
    m_thread = std::thread([this] { Converse(); });
  }
  ~FuzzClient() {
    if (m_thread.joinable()) m_thread.join();
    if (m_ends[1] >= 0) close(m_ends[1]);
  }
  FuzzClient(const FuzzClient&) = delete;
  FuzzClient& operator=(const FuzzClient&) = delete;

  // The game's end: its transport owns it, and closing it ends the client.
  std::unique_ptr<plat::CDebugTransport> GameEnd() {
    if (m_ends[0] < 0) return nullptr;
    return std::make_unique<plat::CSocketDebugTransport>(std::exchange(m_ends[0], -1));
  }

 private:
  void SendWhatFits() {
    while (m_sent < m_bytes.size()) {
      const ssize_t count =
          send(m_ends[1], m_bytes.data() + m_sent, m_bytes.size() - m_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (count > 0) {
        m_sent += size_t(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        m_sent = m_bytes.size();  // the game is gone
      }
    }
    shutdown(m_ends[1], SHUT_WR);
  }

  void Converse() {
    for (;;) {
      pollfd entry{m_ends[1], short(POLLIN | (m_sent < m_bytes.size() ? POLLOUT : 0)), 0};
      if (poll(&entry, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if ((entry.revents & POLLOUT) != 0) SendWhatFits();
      if ((entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char sink[4096];
        const ssize_t count = recv(m_ends[1], sink, sizeof sink, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return;
      }
    }
  }

  std::string_view m_bytes;
  size_t m_sent = 0;
  int m_ends[2] = {-1, -1};
  std::thread m_thread;
};

void ServeInGame(std::string_view bytes) {
  FuzzClient client(bytes);
  // No functions of any library: a set request runs its Lua text with
  // nothing to reach outside the state.
  lua_State* L = luaL_newstate();
  ThrowOnUnprotectedError(L);
  {
    // Every wait for an acknowledgement ends at once: on the next record, or
    // on the end of the input.
    CLuaDebugServer server([&client] { return client.GameEnd(); });
    server.Connect(L);
    SetLuaDebugServer(&server);
    {
      const CLuaDebugScope scope(kScriptPath);
      RunScriptText(L, kScript, std::string("@") + kScriptPath);
    }
    server.Poll();
    SetLuaDebugServer(nullptr);
  }
  lua_close(L);
}

// Every record decoded as the client decodes the game's.
void DecodeAsClient(std::string_view bytes) {
  FuzzClient client(bytes);
  const std::unique_ptr<plat::CDebugTransport> link = client.GameEnd();
  plat::DebugRecord record;
  while (link && link->Receive(record, -1) == plat::DebugReceive::Record) {
    if (const auto line = LuaDebugLine::Decode(record.data)) {
      volatile size_t sink = line->path.size() + size_t(line->line);
      (void)sink;
    }
    if (const auto variable = CLuaDebugVariable::Decode(record.data)) {
      volatile size_t sink = variable->GetName().value_or("").size() + variable->GetValueBytes().size() +
                             variable->GetValueText().value_or("").size() + size_t(variable->GetKind()) +
                             size_t(variable->GetNumber() > 0.0f) + variable->GetValueWord();
      (void)sink;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool answered = AnswerMessageBoxes();
  (void)answered;
  const std::string_view bytes = Bytes(data, size);
  ServeInGame(bytes);
  DecodeAsClient(bytes);
  return 0;
}
