#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/Deadline.h"

// A FIFO where a file is expected: opening it to read waits for a writer
// that never comes.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `work` on a thread of its own: work that waits on the FIFO fails the
// test instead of hanging it, and is let go by a writer opening the FIFO.
template <typename Work>
bool ReturnsWithoutWaitingOn(const std::filesystem::path& fifo, Work work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const bool returned = WaitUntil([&] { return done.load(); }, std::chrono::seconds(5));
  if (!returned) {
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    worker.join();
    ::close(writer);
  } else {
    worker.join();
  }
  return returned;
}
