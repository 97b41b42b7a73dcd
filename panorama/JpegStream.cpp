/*
 * Gives access to a JPEG picture at the current position of an open file, in two separate ways.
 * ReadParams loads the whole stream into m_buffer and takes its size, then ReadImage decodes that
 * buffer and frees it. ReadHeader instead walks the markers in the file itself and keeps only size
 * and pixel format. Both move the shared file position, so the caller seeks before each.
 */
#include "panorama/JpegStream.h"

#include "base/Log.h"
#include "core/Core.h"
#include "display/Surface.h"
#include "files/FileManager.h"
#include "scene/PictureItem.h"

namespace {

constexpr int kPixelL8 = 158;  // one luminance byte

// C4, C8 and CC lie within the range but do not start a frame.
bool IsStartOfFrame(int code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool HasSegment(int code) {
  return code == 0xC4 || code == 0xCC || code == 0xD0 || code == 0xD9 || code == 0xDA || code == 0xDB ||
         (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}

}  // namespace

// The file manager and handle must be set before GetSize, which returns 0 without them. A
// container then narrows the stream size to one picture with SetStreamSize.
CJpegStream& CJpegStream::Open(int handle) {
  m_pixelFormat = CPixelFormat();
  m_files = &GetCore()->GetFileManager();
  m_handle = handle;
  m_streamSize = uint32_t(GetSize());
  return *this;
}

bool CJpegStream::HasEntry() const { return m_handle != 0 && m_files && m_files->GetFileEntry(m_handle); }

bool CJpegStream::ReadParams() {
  // Cleared first, so that no failure below leaves the size of an earlier picture.
  m_width = m_height = 0;
  m_buffer.assign(m_streamSize, 0);
  // A file shorter than the stream size would leave the decoder bytes that
  // were never read.
  if (!Read(m_buffer.data(), m_streamSize)) {
    LogMessage("Erreur( CJpegStream \\ ReadParams ) : Erreur lecture du flux !\n");
    m_buffer.clear();
    return false;
  }
  plat::JpegInfo info;
  const int code = m_decoder.ReadInfo(m_buffer.data(), m_buffer.size(), info);
  if (code != 0) {
    LogMessage("Jpg %d\n", code);
    m_buffer.clear();
    return false;
  }
  m_width = info.width;
  m_height = info.height;
  return true;
}

bool CJpegStream::ReadImage(CSurface& dest) {
  // A picture that ends early decodes whole (its missing rows grey) and is
  // reported by its warning.
  const int code = DecodeJpegInto(m_decoder, m_buffer.data(), m_buffer.size(), dest);
  const bool whole = code == 0 && m_decoder.LastWarning() == 0;
  if (!whole) LogMessage("Jpg %d\n", code != 0 ? code : m_decoder.LastWarning());
  m_buffer.clear();
  // clear() alone would keep the memory allocated. Another ReadImage needs a new ReadParams first.
  m_buffer.shrink_to_fit();
  return whole;
}

bool CJpegStream::Read(void* buffer, unsigned size) {
  if (m_handle == 0) return false;
  // Precedes the null check because an empty vector may hand over a null pointer, as an empty
  // alpha chunk can. A short read, by contrast, counts as failure.
  if (size == 0) return true;
  if (buffer == nullptr || !HasEntry()) return false;
  return m_files->Read(m_handle, buffer, int(size)) == int(size);
}

bool CJpegStream::Write(const void* data, unsigned size) {
  if (m_handle == 0) return false;
  return m_files->Write(m_handle, data, int(size)) == int(size);
}

void CJpegStream::Seek(int offset, bool relative) {
  if (HasEntry()) m_files->Seek(m_handle, offset, relative ? 1 : 0);
}

// Gives 0 when no handle is bound, but -1 when the handle has no file entry.
int CJpegStream::Tell() {
  if (m_handle == 0) return 0;
  return HasEntry() ? m_files->Tell(m_handle) : -1;
}

int CJpegStream::GetSize() { return HasEntry() ? m_files->GetFileSize(m_handle) : 0; }

bool CJpegStream::ReadByte(uint8_t& byte) { return Read(&byte, 1); }

// JPEG stores the high byte first, unlike the container around it: 0x01 0xE0 is 480.
bool CJpegStream::ReadBigEndian16(uint16_t& value) {
  uint8_t bytes[2];
  if (!Read(bytes, 2)) return false;
  value = uint16_t(bytes[0] << 8 | bytes[1]);
  return true;
}

int CJpegStream::NextMarker() {
  // Starting at 0xFF makes the loop read at least once and pass over fill bytes: FF FF C0 yields
  // C0.
  uint8_t byte = 0xFF;
  while (byte == 0xFF) {
    if (!ReadByte(byte)) return -1;
  }
  // A stuffed 0xFF 0x00 is data: search on for the next 0xFF and take the
  // byte after it.
  while (byte == 0) {
    do {
      if (!ReadByte(byte)) return -1;
    } while (byte != 0xFF);
    if (!ReadByte(byte)) return -1;
  }
  return byte;
}

void CJpegStream::SkipSegment() {
  uint16_t length = 0;
  // The length includes its own two bytes, already read, so 16 skips 14 more. The cast keeps the
  // step from being negative, so the scan cannot move backwards.
  if (ReadBigEndian16(length)) Seek(uint16_t(length - 2), true);
}

bool CJpegStream::ReadFrameHeader() {
  // Passes over the segment length and the sample precision. Height comes before width in the
  // file, and the members change only once all reads have succeeded.
  uint8_t skipped[3];
  uint16_t height = 0, width = 0;
  uint8_t components = 0;
  if (!Read(skipped, 3) || !ReadBigEndian16(height) || !ReadBigEndian16(width) || !ReadByte(components)) {
    return false;
  }
  m_height = height;
  m_width = width;
  if (components == 1) m_pixelFormat = CPixelFormat(kPixelL8);
  if (components == 3) m_pixelFormat = CPixelFormat(PIXEL_R8G8B8);
  return true;
}

// Stops at the first frame header. Skipping application segments whole keeps a JPEG thumbnail
// inside one from being taken for the picture.
bool CJpegStream::ReadHeader() {
  // Every step reads at least one byte, so the scan ends with the file.
  for (int code = NextMarker(); code >= 0; code = NextMarker()) {
    if (IsStartOfFrame(code)) return ReadFrameHeader();
    if (HasSegment(code)) SkipSegment();
  }
  return false;
}
