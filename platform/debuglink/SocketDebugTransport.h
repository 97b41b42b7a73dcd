#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/debuglink/DebugTransport.h"

// The debugger link over a local stream socket. The client program listens on
// a socket file in the user's runtime folder and the game connects to it,
// finding it by name as it once found the client's window by its title. Never
// a network port: only the user's own processes can reach the folder.
//
// On the wire each record is its type and its byte count, both 32-bit little
// endian, then its bytes.
namespace plat {

class CSocketDebugTransport final : public CDebugTransport {
 public:
  static constexpr int kRecordCompletionMs = 2000;

  // Takes ownership of a connected stream socket.
  explicit CSocketDebugTransport(int socket, int recordCompletionMs = kRecordCompletionMs);
  ~CSocketDebugTransport() override;
  CSocketDebugTransport(const CSocketDebugTransport&) = delete;
  CSocketDebugTransport& operator=(const CSocketDebugTransport&) = delete;

  bool Send(uint32_t type, const void* data, size_t size) override;
  // A record once begun must arrive whole within the completion time; one
  // that stops half-way, or announces more than kMaxDebugRecordSize bytes,
  // ends the connection.
  DebugReceive Receive(DebugRecord& record, int timeoutMs) override;

 private:
  bool ReadFully(uint8_t* bytes, size_t size, uint32_t startMs);
  DebugReceive Fail();

  int m_socket;
  int m_recordCompletionMs;
};

// The folder of the clients' sockets: $XDG_RUNTIME_DIR when set, else the
// folder "luadebug-<uid>" under the temporary folder, made with mode 0700.
// nullopt when that folder cannot be made, is not a folder of this user's
// own (a link, another owner) or is open to others.
std::optional<std::filesystem::path> DebugSocketFolder();

// The game's side: the first socket of the folder, in name order, whose name
// contains `clientName` and that accepts a connection; the folder is searched
// again until `timeoutMs` has passed. Null when none answered.
std::unique_ptr<CDebugTransport> ConnectToDebugClient(std::string_view clientName, int timeoutMs);

// The client's side: a listening socket named `socketName` in the folder.
// A file of that name that no one listens on any more is replaced; one that
// answers belongs to a running client and is left alone (Open fails).
class CDebugClientListener {
 public:
  static std::unique_ptr<CDebugClientListener> Open(std::string_view socketName);
  ~CDebugClientListener();
  CDebugClientListener(const CDebugClientListener&) = delete;
  CDebugClientListener& operator=(const CDebugClientListener&) = delete;

  // Waits at most `timeoutMs` (negative: without limit) for a game.
  std::unique_ptr<CDebugTransport> Accept(int timeoutMs);
  const std::filesystem::path& GetPath() const { return m_path; }

 private:
  CDebugClientListener(int socket, std::filesystem::path path) : m_socket(socket), m_path(std::move(path)) {}

  int m_socket;
  std::filesystem::path m_path;
};

}  // namespace plat
