/*
 * Presents one file of an archive as a read-only standard stream buffer. open obtains a handle
 * from the reader, underflow fills the buffer through it, and the destructor closes it.
 * m_bufferStart is the file offset of the first buffered byte, and the reader's own position
 * stands at the end of the buffered bytes; seeking and refilling must keep the two in step.
 */
#include "files/BigFileStreamBuf.h"

#include <algorithm>
#include <cstring>

#include "files/BigFile.h"

// The reader is only borrowed here and must outlive this buffer.
CBigFileStreamBuf::CBigFileStreamBuf(CBigFile& reader) : m_reader(reader) {}

// Shares ownership of the reader. m_reader refers to *m_owner, so m_owner has to be initialised
// first.
CBigFileStreamBuf::CBigFileStreamBuf(std::shared_ptr<CBigFile> reader)
    : m_owner(std::move(reader)), m_reader(*m_owner) {}

CBigFileStreamBuf::~CBigFileStreamBuf() {
  if (is_open()) m_reader.CloseFile(m_handle);
}

CBigFileStreamBuf* CBigFileStreamBuf::open(const char* name, std::ios_base::openmode mode) {
  if (is_open()) return nullptr;
  int handle = 0;
  const int readerMode = (mode & std::ios_base::binary) ? kBigFileBinary : kBigFileText;
  if (!m_reader.OpenFile(name, &handle, readerMode)) return nullptr;
  m_handle = handle;
  m_buffer.resize(kBufferSize);
  m_bufferStart = 0;
  // An empty get area makes the first read go through underflow.
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
  return this;
}

CBigFileStreamBuf::int_type CBigFileStreamBuf::underflow() {
  if (!is_open()) return traits_type::eof();
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Steps past the consumed buffer: a start of 200 with 100 bytes buffered becomes 300, where the
  // reader already stands.
  m_bufferStart += egptr() - eback();
  int done = 0;
  // The byte count decides the outcome, so a read that delivers nothing ends the stream.
  m_reader.ReadFile(m_handle, m_buffer.data(), int(m_buffer.size()), &done);
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + done);
  return done > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

// Called when the character before the buffer is wanted back.
CBigFileStreamBuf::int_type CBigFileStreamBuf::pbackfail(int_type c) {
  if (!is_open() || traits_type::eq_int_type(c, traits_type::eof()) || Position() == 0) return traits_type::eof();
  if (seekpos(Position() - 1, std::ios_base::in) == pos_type(off_type(-1))) return traits_type::eof();
  return underflow();
}

std::streamsize CBigFileStreamBuf::xsgetn(char* s, std::streamsize n) {
  std::streamsize got = std::min<std::streamsize>(n, egptr() - gptr());
  std::memcpy(s, gptr(), size_t(got));
  gbump(int(got));
  // Large reads go straight to the caller's memory.
  while (got < n && is_open()) {
    // A remainder smaller than the buffer is taken through it, so that the following small reads
    // can be served from memory.
    if (n - got < std::streamsize(m_buffer.size())) {
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
      const std::streamsize more = std::min<std::streamsize>(n - got, egptr() - gptr());
      std::memcpy(s + got, gptr(), size_t(more));
      gbump(int(more));
      got += more;
      continue;
    }
    // The buffered bytes are used up by now. Emptying the get area leaves m_bufferStart alone to
    // track the position while data bypasses the buffer.
    m_bufferStart = Position();
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
    int done = 0;
    // Capped at 1 << 30 so that the count fits an int; the loop fetches the rest.
    m_reader.ReadFile(m_handle, s + got, int(std::min<std::streamsize>(n - got, 1 << 30)), &done);
    m_bufferStart += done;
    got += done;
    if (done == 0) break;
  }
  return got;
}

std::streamsize CBigFileStreamBuf::showmanyc() {
  if (!is_open()) return -1;
  const std::streamsize left = m_reader.GetFileSize(m_handle) - Position();
  return left > 0 ? left : -1;
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which) {
  if (!is_open()) return pos_type(off_type(-1));
  switch (dir) {
    case std::ios_base::beg: return seekpos(off, which);
    case std::ios_base::cur: return seekpos(Position() + off, which);
    // The reader counts an offset from the end backwards: seekg(0, end) is
    // the end and a negative offset lies beyond it.
    case std::ios_base::end: return seekpos(m_reader.GetFileSize(m_handle) - off, which);
    default: return pos_type(off_type(-1));
  }
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekpos(pos_type pos, std::ios_base::openmode) {
  if (!is_open()) return pos_type(off_type(-1));
  const off_type target = pos;
  // The end is included: with 50 bytes buffered from 100, targets 100 to 150 need no seek. At 150
  // the get area is empty and the next underflow continues from the reader's position.
  if (target >= m_bufferStart && target <= m_bufferStart + (egptr() - eback())) {
    setg(eback(), eback() + (target - m_bufferStart), egptr());
    return pos;
  }
  // The range is checked before the cast, which would otherwise change a large target.
  if (target < 0 || target > INT32_MAX || !m_reader.Seek(m_handle, int(target), 0)) return pos_type(off_type(-1));
  m_bufferStart = target;
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
  return pos;
}

// Refuses output, as the buffer is for reading only.
CBigFileStreamBuf::int_type CBigFileStreamBuf::overflow(int_type) { return traits_type::eof(); }
