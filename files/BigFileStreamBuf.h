#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

class CBigFile;

// An input stream buffer over one archive entry. It keeps a get area of its
// own, so that parsers reading character by character cost one reader call
// per buffer, and seeks inside the buffered bytes never reach the reader (a
// backward seek of a compressed entry restarts its decoding).
class CBigFileStreamBuf : public std::streambuf {
 public:
  static constexpr int kBufferSize = 8192;

  explicit CBigFileStreamBuf(CBigFile& reader);
  // Keeps the reader alive for as long as the buffer lives.
  explicit CBigFileStreamBuf(std::shared_ptr<CBigFile> reader);
  ~CBigFileStreamBuf() override;

  // Opens the entry in binary mode when `mode` has the binary flag, else
  // in text mode; null when already open or when the reader refuses.
  CBigFileStreamBuf* open(const char* name, std::ios_base::openmode mode);
  bool is_open() const { return m_handle > 0; }

 protected:
  int_type underflow() override;
  int_type pbackfail(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  std::streamsize showmanyc() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  int_type overflow(int_type c) override;

 private:
  // The entry position of the next character the stream will give.
  off_type Position() const { return m_bufferStart + (gptr() - eback()); }

  std::shared_ptr<CBigFile> m_owner;  // null when the caller owns the reader
  CBigFile& m_reader;
  int m_handle = -1;
  std::vector<char> m_buffer;
  off_type m_bufferStart = 0;  // the entry position of eback()
};

// A standard input stream that owns its CBigFileStreamBuf.
class CBigFileIStream : public std::istream {
 public:
  explicit CBigFileIStream(CBigFile& reader) : std::istream(nullptr), m_buffer(reader) { rdbuf(&m_buffer); }
  explicit CBigFileIStream(std::shared_ptr<CBigFile> reader) : std::istream(nullptr), m_buffer(std::move(reader)) {
    rdbuf(&m_buffer);
  }

  bool Open(const char* name, std::ios_base::openmode mode) { return m_buffer.open(name, mode) != nullptr; }

 private:
  CBigFileStreamBuf m_buffer;
};
