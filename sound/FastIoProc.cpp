/*
 * Installs an input procedure that lets WAVE reading go through the file manager. The first
 * AcquireFastIoProc installs it and the last ReleaseFastIoProc removes it. In between, opening a
 * name built by FastIoName yields a source that owns one file-manager handle until it is
 * destroyed.
 */
#include "sound/FastIoProc.h"

#include <cstdio>
#include <mutex>

#include "files/FileManager.h"
#include "platform/audio/MmioFile.h"

namespace {

constexpr uint32_t kFast = plat::MakeFourCC("FAST");

std::mutex g_usersLock;
int g_users = 0;

class CFileManagerSource : public plat::IMmioSource {
 public:
  CFileManagerSource(CFileManager& files, int handle) : m_files(files), m_handle(handle) {}
  ~CFileManagerSource() override { m_files.Close(m_handle); }

  // A read that leaves the file at its end gives 0, as the procedure always did.
  int Read(void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    const int done = m_files.Read(m_handle, buffer, count);
    return m_files.IsEof(m_handle) ? 0 : done;
  }

  // Gives the new position, or -1 on failure; the index of the matching origin is the file
  // manager's own code, so SEEK_END passes 2.
  int Seek(int offset, int origin) override {
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    for (int index = 0; index < 3; ++index) {
      if (origin == kOrigins[index]) return m_files.Seek(m_handle, offset, index) ? m_files.Tell(m_handle) : -1;
    }
    return -1;
  }

 private:
  CFileManager& m_files;
  int m_handle;
};

}  // namespace

void AcquireFastIoProc(CFileManager& files) {
  std::lock_guard lock(g_usersLock);
  // Only the first user's `files` is captured, by reference, so it must stay alive until the last
  // release. The lock is held through the install, so no second user returns before the procedure
  // exists.
  if (g_users++ > 0) return;
  plat::MmioInstallProcedure(kFast, [&files](const std::string& path) -> std::unique_ptr<plat::IMmioSource> {
    int handle = -1;
    if (!files.Open(handle, path.c_str(), "rb")) {
      files.Close(handle);
      return nullptr;
    }
    return std::make_unique<CFileManagerSource>(files, handle);
  });
}

void ReleaseFastIoProc() {
  std::lock_guard lock(g_usersLock);
  if (g_users > 0 && --g_users == 0) plat::MmioRemoveProcedure(kFast);
}

std::string FastIoName(const std::string& path) { return plat::MmioCompoundName(path, kFast); }
