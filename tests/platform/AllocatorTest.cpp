#include "platform/system/Allocator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Blocks of growing sizes, each freed before the next is made (as surfaces
// are at a display reset), are written without faulting in more pages than
// the largest of them holds: what was freed served the next allocation. The
// system's allocator maps each of them anew, then unmaps it.
TEST(AllocatorTest, FreedMemoryServesTheNextAllocations) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator serves these blocks; the C library's settings do not reach it";
#endif
  plat::KeepFreedMemoryForReuse();
  constexpr size_t kMiB = size_t{1} << 20;
  const long before = PageFaults();
  for (const size_t size : {8 * kMiB, 10 * kMiB, 12 * kMiB, 14 * kMiB}) {
    const std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 1, size);
  }
  EXPECT_LT(PageFaults() - before, long(18 * kMiB / 4096)) << "44 MB written, 14 MB at most at once";
}

}  // namespace
