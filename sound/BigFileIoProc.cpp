#include "sound/BigFileIoProc.h"

#include <cstdio>

#include "files/BigFile.h"
#include "platform/audio/MmioFile.h"

namespace {

constexpr uint32_t kCbfm = plat::MakeFourCC("CBFM");

CBigFile* g_current = nullptr;

// Reads, seeks and closes through the archive that opened the file, not
// the one current later.
class CArchiveSource : public plat::IMmioSource {
 public:
  CArchiveSource(CBigFile& archive, int handle) : m_archive(archive), m_handle(handle) {}
  ~CArchiveSource() override { m_archive.CloseFile(m_handle); }

  // A read cut at the end of the entry gives the bytes that arrived; 0 only
  // when none did.
  int Read(void* buffer, int count) override {
    int done = 0;
    if (!m_archive.ReadFile(m_handle, buffer, count, &done)) return -1;
    return done;
  }

  int Seek(int offset, int origin) override {
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
    // The archive counts an offset from the end backwards.
    const int archiveOrigin = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? 1 : 2;
    if (!m_archive.Seek(m_handle, archiveOrigin == 2 ? -offset : offset, archiveOrigin)) return -1;
    return m_archive.Tell(m_handle);
  }

 private:
  CBigFile& m_archive;
  int m_handle;
};

std::unique_ptr<plat::IMmioSource> OpenInCurrentArchive(const std::string& path) {
  CBigFile* archive = GetCurrentBigFile();
  int handle = 0;
  if (!archive || !archive->OpenFile(path.c_str(), &handle, kBigFileBinary)) return nullptr;
  return std::make_unique<CArchiveSource>(*archive, handle);
}

}  // namespace

bool InstallBigFileIoProc() { return plat::MmioInstallProcedure(kCbfm, OpenInCurrentArchive); }

bool RemoveBigFileIoProc() { return plat::MmioRemoveProcedure(kCbfm); }

std::recursive_mutex& BigFileArchiveLock() {
  static std::recursive_mutex lock;
  return lock;
}

void SetCurrentBigFile(CBigFile* archive) {
  std::lock_guard lock(BigFileArchiveLock());
  g_current = archive;
}

CBigFile* GetCurrentBigFile() {
  std::lock_guard lock(BigFileArchiveLock());
  return g_current;
}

std::string MakeBigFileName(const std::string& path) {
  std::lock_guard lock(BigFileArchiveLock());
  return g_current ? plat::MmioCompoundName(path, kCbfm) : path;
}
