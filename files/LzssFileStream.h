#pragma once

#include <cstdint>
#include <memory>

#include "files/Lzss.h"

// Binds an LZSS codec to a region of an open file that starts at a given
// offset. All I/O is positional (pread/pwrite), so any number of streams
// and plain reads can share one descriptor, each at its own position.
class CLzssFileStream {
 public:
  static constexpr int kBufferSize = 16384;

  CLzssFileStream() = default;
  ~CLzssFileStream() = default;
  CLzssFileStream(const CLzssFileStream&) = delete;
  CLzssFileStream& operator=(const CLzssFileStream&) = delete;

  // Mode 1 reads, mode 0 writes (the header is patched at `start` on
  // Close). 1 on success, 0 on failure.
  int Open(int fd, int64_t start, int mode);
  int OpenRead(int fd, int64_t start) { return Open(fd, start, kLzssDecode); }
  int OpenWrite(int fd, int64_t start) { return Open(fd, start, kLzssCompress); }

  // Reads: 1 when the codec delivered everything asked, else 0;
  // `delivered` (optional) receives what it did deliver.
  int Read(uint8_t* buffer, int count, int* delivered = nullptr);
  int Write(const uint8_t* data, int count);
  int Seek(int offset, int origin);
  int Tell() const;
  int Close();

  int GetMode() const { return m_mode; }
  // One past the last byte written, relative to the start.
  int64_t GetWriteEnd() const { return m_writeEnd; }

 private:
  static uint8_t* OnBuffer(int count, int& available, void* user);
  static void OnSeek(int offset, void* user);

  std::unique_ptr<CLzssCodec> m_codec;
  // Left unwritten: reads fill it and the codec looks only at what they
  // delivered; writes hand over only what the codec put in it.
  std::unique_ptr<uint8_t[]> m_buffer;
  int64_t m_start = 0;
  int64_t m_offset = 0;
  int64_t m_writeEnd = 0;
  int m_fd = -1;
  int m_mode = 0;
  bool m_ioFailed = false;
};
