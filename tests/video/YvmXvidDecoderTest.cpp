#include "video/YvmXvidDecoder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tests/video/MovieFixtures.h"

namespace {

using namespace moviefixtures;

// Two pages, the second unreadable: a payload copied to the end of the first
// ends where any read past it faults.
class GuardedBytes {
 public:
  GuardedBytes() : m_page(size_t(sysconf(_SC_PAGESIZE))) {
    void* pages = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_pages = pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
    if (m_pages && mprotect(m_pages + m_page, m_page, PROT_NONE) != 0) {
      munmap(m_pages, 2 * m_page);
      m_pages = nullptr;
    }
  }
  ~GuardedBytes() {
    if (m_pages) munmap(m_pages, 2 * m_page);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // The copy, or null when it does not fit the page.
  const uint8_t* AtTheEnd(const std::vector<uint8_t>& bytes) {
    if (!m_pages || bytes.size() > m_page) return nullptr;
    uint8_t* start = m_pages + m_page - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    return start;
  }

 private:
  size_t m_page;
  uint8_t* m_pages = nullptr;
};

std::vector<uint8_t> Grey(int width, int height, uint8_t level) {
  std::vector<uint8_t> bgra;
  for (int i = 0; i < width * height; ++i) bgra.insert(bgra.end(), {level, level, level, 255});
  return bgra;
}

// The decoder's bit reader looks a few bytes ahead; it never reads beyond
// the payload it was handed, which here ends at an unreadable page.
TEST(YvmXvidDecoder, NeverReadsPastThePayload) {
  constexpr int kSize = 16;
  const auto payloads =
      EncodeXvid({Grey(kSize, kSize, 60), Grey(kSize, kSize, 180), Grey(kSize, kSize, 120)}, kSize, kSize);
  ASSERT_EQ(payloads.size(), 3u);
  GuardedBytes guarded;
  CYvmXvidDecoder decoder;
  ASSERT_TRUE(decoder.IsReady());
  std::vector<uint8_t> output(kSize * kSize * 4);
  const uint8_t levels[] = {60, 180, 120};
  for (size_t n = 0; n < payloads.size(); ++n) {
    const uint8_t* payload = guarded.AtTheEnd(payloads[n]);
    ASSERT_NE(payload, nullptr);
    ASSERT_TRUE(decoder.Decode(payload, payloads[n].size(), output.data(), kSize, kSize)) << "picture " << n;
    EXPECT_NEAR(output[0], levels[n], 6) << "picture " << n;
  }
}

}  // namespace
