#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/debuglink/DebugTransport.h"

namespace plat {

// Both ends of a link in one process: the game's side is the transport, the
// client's side is Post, Close and the sent records. A client can answer from
// another thread or at once from `onSend`, which runs inside the game's Send
// (it may Post and Close). Records follow the same rules as on a socket: an
// oversized one ends the connection when the game reaches it.
class CMemoryDebugTransport final : public CDebugTransport {
 public:
  bool Send(uint32_t type, const void* data, size_t size) override;
  DebugReceive Receive(DebugRecord& record, int timeoutMs) override;

  // The client's side.
  void Post(uint32_t type, std::vector<uint8_t> data);
  void Close();
  std::vector<DebugRecord> TakeSent();

  std::function<void(const DebugRecord&)> onSend;

 private:
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::deque<DebugRecord> m_inbox;
  std::vector<DebugRecord> m_sent;
  bool m_closed = false;
};

}  // namespace plat
