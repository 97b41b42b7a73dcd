/*
 * Assembles a movie in one growing byte buffer, header first. BeginFrame reserves a size field,
 * AddChunk appends behind it, and EndFrame fills it in, so the three must run in that order for
 * each frame. The frame count reaches the header only when Bytes runs, which WriteFile does
 * itself.
 */
#include "video/YvmWriter.h"

#include <fstream>

#include "base/ByteReader.h"
#include "video/YvmPlayer.h"

CYvmWriter::CYvmWriter(const Header& header) : m_bytes(kYvmHeaderSize, 0) {
  m_bytes[4] = header.rgbOrder ? 1 : 0;
  m_bytes[5] = static_cast<uint8_t>(header.trackCount);
  m_bytes[6] = header.soundPresent ? 1 : 0;
  StoreLe16(m_bytes.data() + 8, static_cast<uint16_t>(header.width));
  StoreLe16(m_bytes.data() + 10, static_cast<uint16_t>(header.height));
  StoreLe16(m_bytes.data() + 24, static_cast<uint16_t>(header.period));
}

void CYvmWriter::BeginFrame() {
  m_frameStart = m_bytes.size();
  m_bytes.resize(m_bytes.size() + 4);
}

void CYvmWriter::AddChunk(const char tag[2], int channel, const std::vector<uint8_t>& payload) {
  // An offset, not a pointer, because the resize below can move the buffer.
  const size_t at = m_bytes.size();
  const uint32_t size = static_cast<uint32_t>(payload.size() + 8);
  m_bytes.resize(at + 8);
  StoreLe32(m_bytes.data() + at, size);
  m_bytes[at + 4] = static_cast<uint8_t>(tag[0]);
  m_bytes[at + 5] = static_cast<uint8_t>(tag[1]);
  m_bytes[at + 6] = static_cast<uint8_t>(channel);
  m_bytes[at + 7] = 0;  // a size that is not a multiple of 4 names its own padding
  m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
  // The stored size leaves this padding out: a 5-byte payload stores 13, then gets 3 zeros to fill
  // 16 bytes.
  m_bytes.resize(m_bytes.size() + (4 - size % 4) % 4, 0);
}

bool CYvmWriter::EndFrame() {
  // Includes the 4-byte size field itself, so a frame without chunks stores 4.
  const size_t size = m_bytes.size() - m_frameStart;
  if (size > 0xFFFFFF) return false;
  // Three bytes of size; the fourth stays zero.
  StoreLe32(m_bytes.data() + m_frameStart, static_cast<uint32_t>(size));
  ++m_frames;
  return true;
}

const std::vector<uint8_t>& CYvmWriter::Bytes() {
  // Rewritten on every call, so frames added after an earlier call are counted too.
  StoreLe16(m_bytes.data() + 16, static_cast<uint16_t>(m_frames));
  return m_bytes;
}

bool CYvmWriter::WriteFile(const std::string& path) {
  const std::vector<uint8_t>& bytes = Bytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
