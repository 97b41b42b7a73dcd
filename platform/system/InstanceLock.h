#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace plat {

// A lock one process at a time holds on a file, from Acquire for as long as
// the object lives; the system drops it when the process ends, however it
// ends, so a killed game never leaves it behind. It is advisory: it keeps
// out the copies of the game that ask for it, nothing else.
class CInstanceLock {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  // Takes the lock on `file`, made with its folders when missing, and writes
  // this process's id into it. Null when it is not taken: `outcome` says
  // whether another process holds it (`reason` then names that process's id
  // when it wrote one) or the file could not be made or locked (`reason`
  // says why).
  static std::unique_ptr<CInstanceLock> Acquire(const std::filesystem::path& file, Outcome& outcome,
                                                std::string& reason);
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

 private:
  explicit CInstanceLock(int fd) : m_fd(fd) {}
  int m_fd;
};

}  // namespace plat
