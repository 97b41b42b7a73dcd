#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Buffered multimedia file input as the sound code expects it: a name whose
// extension is a four-character code and a plus sign ("Sfx\Door.FAST+wav")
// is served by the input procedure installed under that code, which gets the
// ordinary path back ("Sfx\Door.wav"); any other name is a file on disk. RIFF
// chunks are found and left as the system's multimedia input did.
namespace plat {

constexpr uint32_t MakeFourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

// The bytes behind one open name.
class IMmioSource {
 public:
  virtual ~IMmioSource() = default;
  // Up to `count` bytes; 0 at the end, -1 on failure.
  virtual int Read(void* buffer, int count) = 0;
  // Origins SEEK_SET, SEEK_CUR, SEEK_END; the new position, or -1.
  virtual int Seek(int offset, int origin) = 0;
};

// Opens the ordinary path; null when it cannot.
using MmioProcedure = std::function<std::unique_ptr<IMmioSource>(const std::string& path)>;

// Installing a code again hides the earlier procedure until the later one
// is removed, so that several owners may each install and remove their own.
bool MmioInstallProcedure(uint32_t fourcc, MmioProcedure procedure);
// False when none is installed under that code.
bool MmioRemoveProcedure(uint32_t fourcc);

// "dir\name.ext" -> "dir\name.CODE+ext"; a path without extension gets "dir\name.CODE+".
std::string MmioCompoundName(const std::string& path, uint32_t fourcc);

struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t formType = 0;  // RIFF and LIST chunks
  int64_t dataOffset = 0;
};

class CMmioFile {
 public:
  enum class Find { kChunk, kRiff };

  // Null when the name's procedure is not installed or refuses, or the disk file cannot be opened.
  static std::unique_ptr<CMmioFile> Open(const std::string& name);

  int Read(void* buffer, int count);
  int Seek(int offset, int origin);

  // Finds the next chunk of `id` (Find::kRiff: a RIFF chunk of form type
  // `id`) from the current position, inside `parent` when given, and leaves
  // the file at its data. A chunk whose size passes its parent or the end of
  // the file is not found.
  bool Descend(RiffChunk& chunk, const RiffChunk* parent, Find find, uint32_t id);
  // Moves past the chunk, and the pad byte that follows a chunk of odd size.
  bool Ascend(const RiffChunk& chunk);

 private:
  explicit CMmioFile(std::unique_ptr<IMmioSource> source);

  bool ReadChunkHeader(RiffChunk& chunk, int64_t limit);

  std::unique_ptr<IMmioSource> m_source;
  int64_t m_size = 0;
};

}  // namespace plat
