#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace plat {
namespace {

// The id the holder wrote, or "" when it has not written it yet.
std::string HolderId(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string id(text, n > 0 ? size_t(n) : 0);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

}  // namespace

// The lock file is never replaced as the program's other files are: the
// lock belongs to the file itself, and a renamed-over file would let a second
// process lock the new one. O_CLOEXEC keeps programs the game starts (the
// printer's command) from holding the lock after it ends.
std::unique_ptr<CInstanceLock> CInstanceLock::Acquire(const std::filesystem::path& file, Outcome& outcome,
                                                      std::string& reason) {
  outcome = Outcome::Failed;
  std::error_code made;
  std::filesystem::create_directories(file.parent_path(), made);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    reason = file.string() + ": not a plain file";
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    if (error == EWOULDBLOCK) {
      outcome = Outcome::HeldElsewhere;
      reason = HolderId(fd);
    } else {
      reason = file.string() + ": " + std::strerror(error);
    }
    ::close(fd);
    return nullptr;
  }
  // The id only helps a second copy's message; the lock holds without it.
  const std::string id = std::to_string(::getpid()) + "\n";
  const bool written = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, id.data(), id.size(), 0) == ssize_t(id.size());
  static_cast<void>(written);
  outcome = Outcome::Held;
  return std::unique_ptr<CInstanceLock>(new CInstanceLock(fd));
}

CInstanceLock::~CInstanceLock() { ::close(m_fd); }

}  // namespace plat
