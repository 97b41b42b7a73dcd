/*
 * Feeds an LZSS codec from a region of a file descriptor, or drains it there. Read, Write, Seek
 * and Close go to the codec, which comes back through OnBuffer to move a block between m_buffer
 * and the file, and through OnSeek to place m_offset. That offset counts from m_start and advances
 * by the bytes moved. Open has to succeed first: without a codec Read and Write return 0, and
 * Seek, Tell and Close kLzssNotOpen.
 */
#include "files/LzssFileStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

int CLzssFileStream::Open(int fd, int64_t start, int mode) {
  if (fd < 0 || (mode != kLzssDecode && mode != kLzssCompress)) return 0;
  m_codec.reset(new (std::nothrow) CLzssCodec);
  if (!m_codec || m_codec->Init(kLzssCheckNumber) != kLzssOk) {
    m_codec.reset();
    return 0;
  }
  if (!m_buffer) m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]);
  if (!m_buffer) {
    m_codec.reset();
    return 0;
  }
  m_fd = fd;
  m_start = start;
  m_offset = 0;
  m_writeEnd = 0;
  m_mode = mode;
  m_ioFailed = false;
  m_codec->SetCallbacks(&CLzssFileStream::OnBuffer, &CLzssFileStream::OnSeek, kBufferSize, this);
  if (m_codec->Open(mode) < 0) {
    m_codec.reset();
    return 0;
  }
  return 1;
}

uint8_t* CLzssFileStream::OnBuffer(int count, int& available, void* user) {
  auto* self = static_cast<CLzssFileStream*>(user);
  available = 0;
  uint8_t* data = self->m_buffer.get();
  count = std::clamp(count, 0, kBufferSize);
  int done = 0;
  // pread and pwrite may move fewer bytes than asked, so the loop goes on from `done`: 10000 moved
  // of 16384 leaves 6384 to do.
  while (done < count) {
    const ssize_t n = self->m_mode == kLzssDecode
                          ? pread(self->m_fd, data + done, size_t(count - done), self->m_start + self->m_offset + done)
                          : pwrite(self->m_fd, data + done, size_t(count - done), self->m_start + self->m_offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) self->m_ioFailed = true;
    if (n <= 0) break;
    done += int(n);
  }
  self->m_offset += done;
  self->m_writeEnd = std::max(self->m_writeEnd, self->m_offset);
  available = done;
  // A read cut short by the end of the file still returns its data, but a short write has lost
  // output.
  if (self->m_mode == kLzssCompress && done < count) return nullptr;
  return self->m_ioFailed ? nullptr : data;
}

void CLzssFileStream::OnSeek(int offset, void* user) { static_cast<CLzssFileStream*>(user)->m_offset = offset; }

int CLzssFileStream::Read(uint8_t* buffer, int count, int* delivered) {
  if (delivered) *delivered = 0;
  if (!m_codec) return 0;
  const int before = m_codec->Tell();
  const int result = m_codec->Read(buffer, count);
  if (delivered) *delivered = std::max(m_codec->Tell() - before, 0);
  return result == 0 ? 1 : 0;
}

int CLzssFileStream::Write(const uint8_t* data, int count) {
  if (!m_codec) return 0;
  return m_codec->Write(data, count) >= 0 ? 1 : 0;
}

int CLzssFileStream::Seek(int offset, int origin) { return m_codec ? m_codec->Seek(offset, origin) : kLzssNotOpen; }

int CLzssFileStream::Tell() const { return m_codec ? m_codec->Tell() : kLzssNotOpen; }

int CLzssFileStream::Close() {
  if (!m_codec) return kLzssNotOpen;
  // The codec closes while m_buffer still exists, because its last output goes through OnBuffer.
  // The descriptor itself is left open.
  const int result = m_codec->Close();
  m_codec.reset();
  m_buffer.reset();
  return result;
}
