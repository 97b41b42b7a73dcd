/*
 * Opens sound files through installed procedures or from disk and walks their RIFF chunks. Open
 * turns the name into a source, which the file object then owns and reads through. Descend reads
 * headers from the current position on and uses Ascend to skip the chunks that do not match. The
 * procedures sit in one table for the whole process, behind its own lock.
 */
#include "platform/audio/MmioFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace plat {
namespace {

std::mutex g_proceduresLock;
// An entry's list is not left empty: removal erases the entry with its last procedure, so Open may
// take back() unchecked.
std::map<uint32_t, std::vector<MmioProcedure>> g_procedures;  // the last one serves

class CDiskSource : public IMmioSource {
 public:
  explicit CDiskSource(std::FILE* file) : m_file(file) {}
  ~CDiskSource() override { std::fclose(m_file); }
  int Read(void* buffer, int count) override {
    if (count <= 0) return 0;
    const size_t n = std::fread(buffer, 1, size_t(count), m_file);
    // An error after some bytes still returns those bytes; -1 is given only when none were read.
    return n == 0 && std::ferror(m_file) ? -1 : int(n);
  }
  int Seek(int offset, int origin) override {
    if (std::fseek(m_file, offset, origin) != 0) return -1;
    return int(std::ftell(m_file));
  }

 private:
  std::FILE* m_file;
};

// Low byte first whatever the machine's order, as MakeFourCC packs its codes, so the two can be
// compared.
uint32_t ReadU32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Splits "dir\name.CODE+ext" into the code and "dir\name.ext"; false for any other name.
bool SplitCompoundName(const std::string& name, uint32_t& fourcc, std::string& path) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // The code must be exactly four characters, followed by the plus: in "Sfx\Door.FAST+wav" the dot
  // is at 8 and the plus at 13.
  if (name.size() < dot + 6 || name[dot + 5] != '+') return false;
  char code[5] = {name[dot + 1], name[dot + 2], name[dot + 3], name[dot + 4], 0};
  fourcc = MakeFourCC(code);
  const std::string extension = name.substr(dot + 6);
  path = name.substr(0, dot) + (extension.empty() ? "" : "." + extension);
  return true;
}

}  // namespace

bool MmioInstallProcedure(uint32_t fourcc, MmioProcedure procedure) {
  // An empty std::function would throw when Open calls it.
  if (!procedure) return false;
  std::lock_guard lock(g_proceduresLock);
  g_procedures[fourcc].push_back(std::move(procedure));
  return true;
}

bool MmioRemoveProcedure(uint32_t fourcc) {
  std::lock_guard lock(g_proceduresLock);
  const auto found = g_procedures.find(fourcc);
  if (found == g_procedures.end()) return false;
  found->second.pop_back();
  if (found->second.empty()) g_procedures.erase(found);
  return true;
}

std::string MmioCompoundName(const std::string& path, uint32_t fourcc) {
  const char code[4] = {char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24)};
  const size_t slash = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  const std::string extension = dot < path.size() ? path.substr(dot + 1) : "";
  return path.substr(0, dot) + "." + std::string(code, 4) + "+" + extension;
}

std::unique_ptr<CMmioFile> CMmioFile::Open(const std::string& name) {
  std::unique_ptr<IMmioSource> source;
  uint32_t fourcc = 0;
  std::string path;
  if (SplitCompoundName(name, fourcc, path)) {
    MmioProcedure procedure;
    {
      std::lock_guard lock(g_proceduresLock);
      const auto found = g_procedures.find(fourcc);
      // Copied, so that a removal on another thread cannot destroy the function while it runs.
      if (found != g_procedures.end()) procedure = found->second.back();
    }
    // A procedure may open other names itself, so it runs outside the lock.
    if (procedure) source = procedure(path);
  } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    source = std::make_unique<CDiskSource>(file);
  }
  if (!source) return nullptr;
  return std::unique_ptr<CMmioFile>(new CMmioFile(std::move(source)));
}

CMmioFile::CMmioFile(std::unique_ptr<IMmioSource> source) : m_source(std::move(source)) {
  const int here = m_source->Seek(0, SEEK_CUR);
  // A source that fails to seek gives -1 here, and Descend then finds nothing.
  m_size = m_source->Seek(0, SEEK_END);
  m_source->Seek(here, SEEK_SET);
}

int CMmioFile::Read(void* buffer, int count) { return m_source->Read(buffer, count); }

int CMmioFile::Seek(int offset, int origin) { return m_source->Seek(offset, origin); }

bool CMmioFile::ReadChunkHeader(RiffChunk& chunk, int64_t limit) {
  const int at = m_source->Seek(0, SEEK_CUR);
  uint8_t header[8];
  if (at < 0 || at + 8 > limit || m_source->Read(header, 8) != 8) return false;
  chunk.id = ReadU32(header);
  chunk.size = ReadU32(header + 4);
  chunk.dataOffset = at + 8;
  chunk.formType = 0;
  // The sum is 64-bit, so a size near 4 GB cannot wrap round to below the limit.
  return chunk.dataOffset + chunk.size <= limit;
}

// On failure `chunk` is untouched, but the file position stays where the search stopped.
bool CMmioFile::Descend(RiffChunk& chunk, const RiffChunk* parent, Find find, uint32_t id) {
  const int64_t limit = parent ? std::min(parent->dataOffset + parent->size, m_size) : m_size;
  const uint32_t wanted = find == Find::kRiff ? MakeFourCC("RIFF") : id;
  for (;;) {
    RiffChunk next;
    if (!ReadChunkHeader(next, limit)) return false;
    if (next.id == wanted) {
      if (find == Find::kChunk) {
        chunk = next;
        return true;
      }
      uint8_t form[4];
      // A match leaves the file after the form type, where the first subchunk begins: with
      // dataOffset 8 the position is 12.
      if (next.size >= 4 && m_source->Read(form, 4) == 4 && ReadU32(form) == id) {
        next.formType = id;
        chunk = next;
        return true;
      }
    }
    // Ascend seeks from the chunk's own offsets, so form bytes already read do not matter.
    if (!Ascend(next)) return false;
  }
}

bool CMmioFile::Ascend(const RiffChunk& chunk) {
  // Data at 20 with size 5 ends at 26, pad byte included. Seek takes an int, so an end beyond
  // INT32_MAX is refused.
  const int64_t end = chunk.dataOffset + chunk.size + (chunk.size & 1);
  return end <= INT32_MAX && m_source->Seek(int(end), SEEK_SET) == end;
}

}  // namespace plat
