#include "platform/system/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace plat {
namespace {

std::atomic<WriteFault> g_writeFault{WriteFault::None};

constexpr const char* kPartSuffix = ".part";

bool Refuse(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

std::optional<std::string> Fail(std::string* error, const std::string& reason) {
  Refuse(error, reason);
  return std::nullopt;
}

// What stands where a plain file was expected.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

std::string NotAFile(mode_t mode) { return std::string("is ") + KindOf(mode) + ", not a file"; }

// The reason of a failure leaves the path to the caller, which may name the
// file as the player knows it.
// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it changes
// nothing for a regular file. With O_NOFOLLOW a link fails with ELOOP.
std::optional<std::string> Read(const std::filesystem::path& path, bool followLinks, std::string* error,
                                bool* missing) {
  if (missing) *missing = false;
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int reason = errno;
    if (missing) *missing = reason == ENOENT;
    if (reason == ELOOP && !followLinks) return Fail(error, NotAFile(S_IFLNK));
    return Fail(error, std::strerror(reason));
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(error, NotAFile(info.st_mode));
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

// Writes everything, then flushes it to the disk: a rename made before the
// data reached the disk could leave an empty file after a power cut.
bool WriteAndSync(int fd, const std::string& bytes) {
  const bool diskFull = g_writeFault.load() == WriteFault::DiskFull;
  const size_t room = diskFull ? bytes.size() / 2 : bytes.size();
  size_t written = 0;
  while (written < room) {
    const ssize_t n = ::write(fd, bytes.data() + written, room - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += size_t(n);
  }
  if (diskFull) {
    errno = ENOSPC;
    return false;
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

// A leftover of an interrupted write, or whatever else bears the temporary
// file's name, goes first: the temporary file is always made new, so a link
// or a FIFO put there is never opened.
int CreateTemporary(const std::filesystem::path& temporary, const struct stat* old) {
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0 && old != nullptr) ::fchmod(fd, old->st_mode & 07777);
  return fd;
}

}  // namespace

void SetWriteFaultForTests(WriteFault fault) { g_writeFault.store(fault); }

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  return Read(path, true, error, nullptr);
}

std::optional<std::string> ReadOwnFile(const std::filesystem::path& path, std::string* error, bool* missing) {
  return Read(path, false, error, missing);
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return Refuse(error, path.string() + ": " + NotAFile(old.st_mode));
  std::filesystem::path temporary = path;
  temporary += kPartSuffix;
  const auto abandon = [&](const std::filesystem::path& named) {
    const int reason = errno;
    ::unlink(temporary.c_str());
    return Refuse(error, named.string() + ": " + std::strerror(reason));
  };
  const int fd = CreateTemporary(temporary, exists ? &old : nullptr);
  if (fd < 0) return Refuse(error, temporary.string() + ": " + std::strerror(errno));
  if (!WriteAndSync(fd, bytes)) {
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

bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
  const auto bytes = ReadOwnFile(from, error);
  if (!bytes) return false;
  std::error_code ignored;
  std::filesystem::create_directories(to.parent_path(), ignored);
  return WriteFileAtomically(to, *bytes, error);
}

bool UpdateFileAtomically(const std::filesystem::path& path, const FileChange& change, std::string* error) {
  bool missing = false;
  std::string reason;
  const std::optional<std::string> current = ReadOwnFile(path, &reason, &missing);
  if (!current && !missing) return Refuse(error, path.string() + ": " + reason);
  const std::optional<std::string> next = change(current.value_or(std::string()));
  return !next || WriteFileAtomically(path, *next, error);
}

std::vector<std::filesystem::path> RemoveLeftoverParts(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    std::error_code ignored;
    if (path.extension() != kPartSuffix || it->symlink_status(ignored).type() == std::filesystem::file_type::directory) {
      continue;
    }
    if (std::filesystem::remove(path, ignored)) removed.push_back(path);
  }
  return removed;
}

}  // namespace plat
