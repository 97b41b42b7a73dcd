#include "platform/system/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace plat {
namespace {

std::optional<std::string> Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

std::atomic<WriteFault> g_writeFault{WriteFault::None};

bool Refuse(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Writes everything, then flushes it to the disk: a rename made before the
// data reached the disk could leave an empty file after a power cut.
bool WriteAndSync(int fd, const std::string& bytes) {
  if (g_writeFault.load() == WriteFault::DiskFull) {
    errno = ENOSPC;
    return false;
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += size_t(n);
  }
  return ::fsync(fd) == 0;
}

// The rename itself lives in the folder's entry: flushing the folder keeps it.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void SetWriteFaultForTests(WriteFault fault) { g_writeFault.store(fault); }

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  const auto abandon = [&](const std::filesystem::path& named) {
    const int reason = errno;
    ::unlink(temporary.c_str());
    return Refuse(error, named.string() + ": " + std::strerror(reason));
  };
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse(error, temporary.string() + ": " + std::strerror(errno));
  const bool written = WriteAndSync(fd, bytes);
  if (!written) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return abandon(temporary);
  }
  if (::close(fd) != 0) return abandon(temporary);
  if (g_writeFault.load() == WriteFault::KilledBeforeRename) return Refuse(error, "killed before the rename");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(path);
  SyncFolder(path.parent_path());
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, std::strerror(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(error, S_ISDIR(info.st_mode) ? "is a folder, not a file" : "not a regular file");
  }
  std::string bytes;
  // The size is a hint only: the file may change while it is read.
  bytes.reserve(size_t(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int reason = errno;
      ::close(fd);
      return Fail(error, std::strerror(reason));
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace plat
