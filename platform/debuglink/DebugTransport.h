#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The road between the script debugger link inside the game and its client
// program: numbered records of bytes, in both directions, kept in order.
namespace plat {

struct DebugRecord {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

enum class DebugReceive { Record, Timeout, Closed };

// The largest record the debugger protocol knows (a variable record). A
// longer one comes from a broken or hostile peer: it ends the connection,
// since the bytes after it can no longer be trusted to start a record.
constexpr size_t kMaxDebugRecordSize = 4376;

class CDebugTransport {
 public:
  virtual ~CDebugTransport() = default;

  // False when the other side is gone (the record is lost).
  virtual bool Send(uint32_t type, const void* data, size_t size) = 0;
  // Waits at most `timeoutMs` (negative: without limit) for the next record.
  // Closed once the other side has gone or broke the framing; it stays so.
  virtual DebugReceive Receive(DebugRecord& record, int timeoutMs) = 0;
};

}  // namespace plat
