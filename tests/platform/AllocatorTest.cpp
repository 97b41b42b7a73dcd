#include "platform/system/Allocator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>

namespace {

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A frame-sized block freed and made again is written without faulting its
// pages in anew: the freed memory stayed with the program.
TEST(AllocatorTest, AFreedFrameSizedBlockIsReusedWithoutNewPageFaults) {
  plat::KeepFreedMemoryForReuse();
  constexpr size_t kBytes = 1024 * 768 * 4;
  for (int i = 0; i < 2; ++i) {
    auto block = std::make_unique<char[]>(kBytes);
    std::memset(block.get(), i, kBytes);
  }
  const long before = PageFaults();
  auto again = std::make_unique<char[]>(kBytes);
  std::memset(again.get(), 2, kBytes);
  EXPECT_LT(PageFaults() - before, 16) << "a 3 MB block has 768 pages";
}

}  // namespace
