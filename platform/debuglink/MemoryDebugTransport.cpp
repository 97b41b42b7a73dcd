/*
 * Carries records between a game and its client inside one process, through two queues under one
 * mutex. Post fills the inbox that Receive drains, and Send fills the list that TakeSent empties.
 * Receive sleeps on a condition variable that Post and Close signal.
 */
#include "platform/debuglink/MemoryDebugTransport.h"

#include <chrono>
#include <utility>

namespace plat {

bool CMemoryDebugTransport::Send(uint32_t type, const void* data, size_t size) {
  DebugRecord record;
  record.type = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  record.data.assign(bytes, bytes + size);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    m_sent.push_back(record);
  }
  // Runs after the lock is released, because the callback may call Post or Close, which take the
  // same non-recursive mutex.
  if (onSend) onSend(record);
  return true;
}

DebugReceive CMemoryDebugTransport::Receive(DebugRecord& record, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto ready = [this] { return m_closed || !m_inbox.empty(); };
  if (timeoutMs < 0) {
    m_arrived.wait(lock, ready);
  } else if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return DebugReceive::Timeout;
  }
  // The wait ended with nothing queued, so it was the closed flag that woke it.
  if (m_inbox.empty()) return DebugReceive::Closed;
  record = std::move(m_inbox.front());
  m_inbox.pop_front();
  if (record.data.size() > kMaxDebugRecordSize) {
    m_closed = true;
    m_inbox.clear();
    return DebugReceive::Closed;
  }
  return DebugReceive::Record;
}

void CMemoryDebugTransport::Post(uint32_t type, std::vector<uint8_t> data) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.push_back(DebugRecord{type, std::move(data)});
  }
  m_arrived.notify_all();
}

// As with a socket, what was posted before the close is still delivered.
void CMemoryDebugTransport::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
  }
  m_arrived.notify_all();
}

std::vector<DebugRecord> CMemoryDebugTransport::TakeSent() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Leaves an empty list behind, so each record is handed out once.
  return std::exchange(m_sent, {});
}

}  // namespace plat
