#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sequential reads through a buffer over positional reads of a descriptor;
// the tree of an archive is loaded through it. Knows the file's size so
// that numbers read from the file can be checked against what is left.
class CBigFileSource {
 public:
  CBigFileSource(int fd, int64_t fileSize) : m_fd(fd), m_fileSize(fileSize) {}

  void SeekTo(int64_t position);
  // False when fewer than `count` bytes could be read.
  bool Read(void* data, size_t count);
  bool ReadU32(uint32_t& value);

  int64_t Position() const { return m_position; }
  int64_t FileSize() const { return m_fileSize; }

 private:
  static constexpr size_t kBufferSize = 65536;

  int m_fd;
  int64_t m_fileSize;
  int64_t m_position = 0;
  std::vector<uint8_t> m_buffer;
  int64_t m_bufferStart = 0;
  size_t m_bufferBytes = 0;
};
