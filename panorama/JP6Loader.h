#pragma once

#include <cstdint>
#include <memory>

#include "panorama/Jp6Format.h"

class CJpegStream;
class CSurface;

// Reads the six faces of a JP6 panorama picture one after the other, in the
// cube's face order, and writes such files. Nothing works until the caller
// has agreed the interface version with CheckVersion("v2.00.00").
class CJP6Loader {
 public:
  static constexpr const char* kVersionText = "v2.00.00";

  CJP6Loader();
  // Closes a file still open.
  virtual ~CJP6Loader();
  CJP6Loader(const CJP6Loader&) = delete;
  CJP6Loader& operator=(const CJP6Loader&) = delete;

  // The text of a loader error code (-8101 to -8110); always false.
  virtual bool GetErrorText(int code, char* out);
  virtual bool CheckVersion(const char* text);

  // Writing: BeginWrite, then per face WriteChunk(64, its JPEG stream)
  // optionally followed by kinds 128 (depth) and 256 (alpha runs), EndWrite.
  virtual bool BeginWrite(const char* file, const CSurface& picture);
  virtual bool WriteChunk(unsigned kind, const void* data, unsigned size);
  virtual void EndWrite();

  virtual bool OpenRead(const char* file);
  // Decodes the next face into a 24-bit surface of the face's size. A face
  // whose data runs past the file, or a chunked face without its "JPG"
  // chunk first, fails and is not consumed.
  virtual bool ReadFace(CSurface& dest);
  // Whether the face ReadFace took last decoded whole: a face that does not
  // decode is consumed all the same, its surface left as it was.
  bool WasLastFaceWhole() const { return m_lastFaceWhole; }
  // Kind 256: the last face's alpha runs into the fourth byte of each
  // 4-byte pixel (all 255 when the face has none, with false).
  virtual bool ReadExtra(CSurface& dest, unsigned kind);
  virtual void Close();

  virtual bool BeginChunk(const char* tag);
  virtual void EndChunk();

  int GetWidth() const { return m_header.width; }
  int GetHeight() const { return m_header.height; }
  int GetFaceIndex() const { return int(m_faceIndex); }
  const Jp6::Header& GetHeader() const { return m_header; }

 private:
  bool IsOpen() const { return m_accepted && m_handle != 0; }
  bool ReadHeaders();
  // Version-1 files carry no face size: it comes from the first face.
  void MeasureFirstFace();
  bool FitsInFile(uint32_t offset, uint32_t size) const;
  bool ReadChunkHeader(Jp6::ChunkHeader& chunk);
  bool WriteChunkWithData(const char* tag, const void* data, unsigned size);

  Jp6::Header m_header;
  uint32_t m_faceCount = Jp6::kFaceCount;
  uint32_t m_faceIndex = 0;
  bool m_lastFaceWhole = false;
  uint32_t m_fileSize = 0;
  Jp6::ChunkHeader m_chunk;
  uint32_t m_chunkMark = 0;
  int m_handle = 0;
  bool m_accepted = false;
  std::unique_ptr<CJpegStream> m_stream;
};
