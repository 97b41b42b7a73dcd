/*
 * Reads and writes panorama files through one CJpegStream bound to a file handle that the loader
 * itself opens and closes. Reading runs from OpenRead, which parses the header and puts its
 * entries in face order, through ReadFace, with ReadExtra going back over the face just taken, to
 * Close. Writing runs from BeginWrite through WriteChunk to EndWrite, which returns to the start
 * to complete the header. Both paths share m_faceIndex, the number of faces already taken, so the
 * current face is entry m_faceIndex - 1.
 */
#include "panorama/JP6Loader.h"

#include <cstring>
#include <vector>

#include "base/ByteReader.h"
#include "core/Core.h"
#include "display/Surface.h"
#include "files/FileManager.h"
#include "panorama/JpegStream.h"

namespace {

CFileManager& Files() { return GetCore()->GetFileManager(); }

uint8_t* Pixels(CSurface& surface) { return static_cast<uint8_t*>(surface.pixels); }

}  // namespace

CJP6Loader::CJP6Loader() = default;

CJP6Loader::~CJP6Loader() { Close(); }

// Copies without a length, so `out` must have room for the longest text and its terminator. Codes
// count downwards: -8103 gives index 2, and anything outside the table gets the fallback text.
bool CJP6Loader::GetErrorText(int code, char* out) {
  // Two literals are split after \xe9 because the next letter, e or c, is a hex digit and would be
  // taken into the escape.
  static const char* const kTexts[] = {
      "Erreur de lecture !",
      "Erreur allocation buffer de lecture !",
      "Erreur Lecture des donn\xe9s impossible !",
      "Erreur decompression des donn\xe9"
      "es impossible !",
      "Erreur interne !",
      "Erreur Source de donn\xe9 inconnu !",
      "Erreur Format de couleur inconnu !",
      "Erreur pointeur de fichier null !",
      "Erreur flux invalide !",
      "Erreur d'\xe9" "criture !",
  };
  const int index = -8101 - code;
  std::strcpy(out, index >= 0 && index < int(std::size(kTexts)) ? kTexts[index] : "Erreur inconu !");
  return false;
}

// The result is stored, so a later call with another text, or with null, withdraws an earlier
// agreement.
bool CJP6Loader::CheckVersion(const char* text) {
  m_accepted = text != nullptr && std::strcmp(text, kVersionText) == 0;
  return m_accepted;
}

bool CJP6Loader::OpenRead(const char* file) {
  if (!m_accepted) return false;
  m_faceIndex = 0;
  m_handle = 0;
  if (!Files().Open(m_handle, file, "rb")) {
    m_handle = 0;
    return false;
  }
  m_stream = std::make_unique<CJpegStream>();
  m_stream->Open(m_handle);
  m_fileSize = uint32_t(m_stream->GetSize());
  m_header = Jp6::Header{};
  // When the headers are refused the handle stays open, and Close or the destructor still has to
  // release it.
  return ReadHeaders();
}

// Peeks at the version word at byte 4 first, because it decides whether 40 or 110 header bytes
// follow from the start of the file.
bool CJP6Loader::ReadHeaders() {
  uint8_t versionBytes[4];
  m_stream->Seek(4, false);
  if (!m_stream->Read(versionBytes, 4)) return false;
  const uint32_t version = LoadLe32(versionBytes);
  m_stream->Seek(0, false);
  if (version == Jp6::kVersionOld) {
    uint8_t bytes[Jp6::kOldHeaderSize];
    Jp6::Header fileOrder;
    if (!m_stream->Read(bytes, sizeof bytes) || !Jp6::ParseOldHeader(bytes, m_fileSize, fileOrder)) return false;
    fileOrder = Jp6::InFaceOrder(fileOrder, Jp6::kOldOffsetOfFace);
    // Old files store no flags, so each face gets the bit of its reading position here, after the
    // reordering.
    for (int k = 0; k < Jp6::kFaceCount; ++k) fileOrder.entries[size_t(k)].flags |= 1u << k;
    m_header = fileOrder;
    // The result is not checked: if the first face cannot be read, the file still opens, with a
    // size of 0 x 0.
    MeasureFirstFace();
    return true;
  }
  if (version != Jp6::kVersionStreams && version != Jp6::kVersionChunks) return false;
  uint8_t bytes[Jp6::kHeaderSize];
  Jp6::Header fileOrder;
  if (!m_stream->Read(bytes, sizeof bytes) || !Jp6::ParseHeader(bytes, fileOrder)) return false;
  m_header = Jp6::InFaceOrder(fileOrder, Jp6::kEntryOfFace);
  return true;
}

void CJP6Loader::MeasureFirstFace() {
  const Jp6::FaceEntry& first = m_header.entries[0];
  if (!FitsInFile(first.offset, first.size)) return;
  m_stream->Seek(int(first.offset), false);
  m_stream->SetStreamSize(first.size);
  if (!m_stream->ReadParams()) return;
  m_header.width = uint16_t(m_stream->GetWidth());
  m_header.height = uint16_t(m_stream->GetHeight());
}

bool CJP6Loader::FitsInFile(uint32_t offset, uint32_t size) const {
  // Compares by subtraction because offset + size could wrap: in a file of 1000 bytes, offset 900
  // with size 0xFFFFFFF0 would add up to 884 and pass.
  return offset <= m_fileSize && size <= m_fileSize - offset;
}

bool CJP6Loader::ReadChunkHeader(Jp6::ChunkHeader& chunk) {
  uint8_t bytes[Jp6::kChunkHeaderSize];
  if (!m_stream->Read(bytes, sizeof bytes)) return false;
  Jp6::ReadChunkHeader(bytes, chunk);
  return true;
}

// The returns before the increment leave the face to be asked for again. Once ReadParams has run
// the face counts as taken and the result is true, so the caller learns of a bad picture only from
// m_lastFaceWhole.
bool CJP6Loader::ReadFace(CSurface& dest) {
  m_lastFaceWhole = false;
  if (!IsOpen() || m_faceIndex >= m_faceCount) return false;
  const Jp6::FaceEntry& entry = m_header.entries[m_faceIndex];
  if (!FitsInFile(entry.offset, entry.size)) return false;
  m_stream->Seek(int(entry.offset), false);
  uint32_t streamSize = entry.size;
  // The low version bit separates chunked files from bare streams. Old files pass as bare streams
  // too, since their parsed header keeps version 0.
  if ((m_header.version & 1) != 0) {
    if (!ReadChunkHeader(m_chunk) || !Jp6::TagIs(m_chunk, "JPG") || m_chunk.length < 4) return false;
    // A chunk's length counts its own four bytes, so 1004 means 1000 bytes of JPEG data. The check
    // for less than 4 above keeps this from wrapping.
    streamSize = m_chunk.length - 4;
    if (!FitsInFile(entry.offset + uint32_t(Jp6::kChunkHeaderSize), streamSize)) return false;
  }
  m_stream->SetStreamSize(streamSize);
  const bool read = m_stream->ReadParams();
  ++m_faceIndex;
  // A face that does not decode leaves the surface as it was; reading goes on.
  m_lastFaceWhole = read && m_stream->ReadImage(dest);
  return true;
}

// Serves the face last taken by ReadFace, hence the refusal while m_faceIndex is 0. It seeks back
// to the start of the entry and walks all its chunks, so it does not depend on where ReadFace left
// the file.
bool CJP6Loader::ReadExtra(CSurface& dest, unsigned kind) {
  if (!IsOpen() || m_faceIndex > m_faceCount || m_faceIndex == 0) return false;
  const Jp6::FaceEntry& entry = m_header.entries[m_faceIndex - 1];
  const bool pixelsOf4 = dest.pixels != nullptr && dest.BytesPerPixel() == 4;
  // A face without alpha is made opaque, so a reused surface keeps no alpha from an earlier face.
  if ((entry.flags & kind) == 0) {
    if (kind == Jp6::kHasAlpha && pixelsOf4) {
      for (uint32_t y = 0; y < dest.height; ++y)
        for (uint32_t x = 0; x < dest.width; ++x) dest.Row(int(y))[x * 4 + 3] = 255;
    }
    return false;
  }
  if ((m_header.version & 1) == 0 || kind == Jp6::kHasJpeg || !FitsInFile(entry.offset, entry.size)) return false;
  m_stream->Seek(int(entry.offset), false);
  for (uint32_t walked = 0; walked < entry.size;) {
    Jp6::ChunkHeader chunk;
    if (!ReadChunkHeader(chunk) || chunk.length < 4 || chunk.length - 4 > entry.size - walked) return false;
    const uint32_t dataSize = chunk.length - 4;
    if (kind == Jp6::kHasAlpha && Jp6::TagIs(chunk, "AL")) {
      // The buffer is bounded by the entry size, which FitsInFile has already held to the file
      // size.
      std::vector<uint8_t> runs(dataSize);
      if (!m_stream->Read(runs.data(), dataSize)) return false;
      if (pixelsOf4) Jp6::DecodeAlphaRuns(runs.data(), runs.size(), Pixels(dest), int(dest.width), int(dest.height), dest.RowBytes());
    } else {
      m_stream->Seek(int(dataSize), true);
    }
    // A chunk takes up its four tag bytes plus its length: with length 104 that is 8 header bytes
    // and 100 data bytes, 108 in all.
    walked += chunk.length + 4;
  }
  return true;
}

// Does nothing when no file is open, so the destructor may follow an explicit Close or EndWrite.
void CJP6Loader::Close() {
  if (!IsOpen()) return;
  m_faceIndex = 0;
  m_stream.reset();
  Files().Close(m_handle);
  m_handle = 0;
}

// Takes only the size and depth from `picture`, never its pixels. The header written here has zero
// offsets and sizes; it reserves the first 110 bytes until EndWrite knows the real values.
bool CJP6Loader::BeginWrite(const char* file, const CSurface& picture) {
  if (!m_accepted || picture.format.bitsPerPixel != 24) return false;
  m_faceIndex = 0;
  if (!Files().Open(m_handle, file, "wb")) {
    m_handle = 0;
    return false;
  }
  m_stream = std::make_unique<CJpegStream>();
  m_stream->Open(m_handle);
  m_header = Jp6::Header{};
  m_header.version = Jp6::kVersionChunks;
  m_header.width = uint16_t(picture.width);
  m_header.height = uint16_t(picture.height);
  m_header.bitsPerPixel = 24;
  m_header.faceCount = Jp6::kFaceCount;
  for (int i = 0; i < Jp6::kFaceCount; ++i) m_header.entries[size_t(i)].flags = Jp6::kHasJpeg | 1u << i;
  uint8_t bytes[Jp6::kHeaderSize];
  Jp6::WriteHeader(m_header, bytes);
  return m_stream->Write(bytes, sizeof bytes);
}

bool CJP6Loader::WriteChunkWithData(const char* tag, const void* data, unsigned size) {
  if (!BeginChunk(tag)) return false;
  const bool written = size == 0 || m_stream->Write(data, size);
  // Runs even after a failed write, so the length field matches the bytes that reached the file.
  EndChunk();
  return written;
}

// Faces fill the entries in file order, which is not the order of reading: the first face written
// becomes entry 0, which ReadFace delivers second because kEntryOfFace[1] is 0.
bool CJP6Loader::WriteChunk(unsigned kind, const void* data, unsigned size) {
  if (!IsOpen()) return false;
  if (kind == Jp6::kHasJpeg) {
    if (m_faceIndex >= m_faceCount) return false;
    Jp6::FaceEntry& entry = m_header.entries[m_faceIndex];
    entry.flags |= kind;
    // Must be taken before the chunk begins, since the entry points at the chunk header and not at
    // the JPEG data.
    entry.offset = uint32_t(m_stream->Tell());
    ++m_faceIndex;
    // The face's JPEG stream goes into its chunk when one is given.
    return WriteChunkWithData("JPG", data, data != nullptr ? size : 0);
  }
  // Depth and alpha belong to the face started last, so they are refused until a JPEG chunk has
  // been begun.
  if (m_faceIndex == 0 || m_faceIndex > m_faceCount) return false;
  m_header.entries[m_faceIndex - 1].flags |= kind;
  if (data == nullptr || size == 0) return false;
  if (kind == Jp6::kHasDepth) return WriteChunkWithData("ZBF", data, size);
  if (kind == Jp6::kHasAlpha) return WriteChunkWithData("AL", data, size);
  return false;
}

// Tags stop at three characters so that the fourth byte stays zero. There is a single m_chunkMark,
// so chunks cannot be nested: EndChunk must come before the next BeginChunk.
bool CJP6Loader::BeginChunk(const char* tag) {
  if (std::strlen(tag) > 3) return false;
  std::memset(m_chunk.tag, 0, sizeof m_chunk.tag);
  std::memcpy(m_chunk.tag, tag, std::strlen(tag));
  m_chunkMark = uint32_t(m_stream->Tell());
  uint8_t bytes[Jp6::kChunkHeaderSize] = {};
  std::memcpy(bytes, m_chunk.tag, 4);
  // The length is not known yet; the chunk's own position holds its place until EndChunk
  // overwrites it.
  for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(m_chunkMark >> (8 * i));
  return m_stream->Write(bytes, sizeof bytes);
}

void CJP6Loader::EndChunk() {
  const uint32_t end = uint32_t(m_stream->Tell());
  // Counts the length field and the data but not the tag: a chunk begun at 110 with 100 data bytes
  // ends at 218, giving 104.
  const uint32_t length = end - m_chunkMark - 4;
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(length >> (8 * i));
  m_stream->Seek(int(m_chunkMark + 4), false);
  m_stream->Write(bytes, 4);
  // Goes back to the end, or the next chunk would overwrite this one's data.
  m_stream->Seek(int(end), false);
}

// Needs all six faces written, because each size is the distance to the next entry's offset, and
// for the last one to the end of the file. Faces at 110 and 318 give the first a size of 208, its
// depth and alpha chunks included.
void CJP6Loader::EndWrite() {
  if (!IsOpen()) return;
  const uint32_t end = uint32_t(m_stream->Tell());
  for (int i = 0; i < Jp6::kFaceCount; ++i) {
    Jp6::FaceEntry& entry = m_header.entries[size_t(i)];
    const uint32_t next = i + 1 < Jp6::kFaceCount ? m_header.entries[size_t(i + 1)].offset : end;
    entry.size = next - entry.offset;
  }
  uint8_t bytes[Jp6::kHeaderSize];
  Jp6::WriteHeader(m_header, bytes);
  m_stream->Seek(0, false);
  m_stream->Write(bytes, sizeof bytes);
  m_faceIndex = 0;
  Files().Close(m_handle);
  m_handle = 0;
  m_stream.reset();
}
