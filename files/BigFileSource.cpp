/*
 * Serves small sequential reads from a memory window over the file, refilled with pread at the
 * tracked position. The descriptor's own offset is therefore neither used nor moved.
 */
#include "files/BigFileSource.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "base/ByteReader.h"

// The window is kept, so a seek inside it costs no new read.
void CBigFileSource::SeekTo(int64_t position) { m_position = position; }

bool CBigFileSource::Read(void* data, size_t count) {
  auto* out = static_cast<uint8_t*>(data);
  while (count > 0) {
    if (m_position >= m_bufferStart && m_position < m_bufferStart + int64_t(m_bufferBytes)) {
      const size_t at = size_t(m_position - m_bufferStart);
      const size_t n = std::min(count, m_bufferBytes - at);
      std::memcpy(out, m_buffer.data() + at, n);
      out += n;
      count -= n;
      m_position += int64_t(n);
      continue;
    }
    m_buffer.resize(kBufferSize);
    ssize_t got;
    do {
      got = pread(m_fd, m_buffer.data(), kBufferSize, m_position);
    } while (got < 0 && errno == EINTR);
    // Zero means end of file. Bytes copied before a failure stay in `data`, and the position has
    // moved past them.
    if (got <= 0) return false;
    m_bufferStart = m_position;
    m_bufferBytes = size_t(got);
  }
  return true;
}

bool CBigFileSource::ReadU32(uint32_t& value) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  value = LoadLe32(b);
  return true;
}
