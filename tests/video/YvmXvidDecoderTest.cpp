#include "video/YvmXvidDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/video/GuardedBytes.h"
#include "tests/video/MovieFixtures.h"

namespace {

using namespace moviefixtures;

std::vector<uint8_t> Grey(int width, int height, uint8_t level) {
  std::vector<uint8_t> bgra;
  for (int i = 0; i < width * height; ++i) bgra.insert(bgra.end(), {level, level, level, 255});
  return bgra;
}

// A stream's header as a hostile file may give it: its picture size, found
// by its bits (marker, 13-bit width, marker, 13-bit height, marker), replaced.
bool ResizeStream(std::vector<uint8_t>& stream, int width, int height, int newWidth, int newHeight) {
  const auto fields = [](int w, int h) {
    std::string bits = "1";
    for (int value : {w, h}) {
      for (int b = 12; b >= 0; --b) bits += char('0' + ((value >> b) & 1));
      bits += "1";
    }
    return bits;
  };
  const std::string from = fields(width, height), to = fields(newWidth, newHeight);
  std::string bits;
  for (uint8_t byte : stream) {
    for (int b = 7; b >= 0; --b) bits += char('0' + ((byte >> b) & 1));
  }
  const size_t at = bits.find(from);
  if (at == std::string::npos) return false;
  bits.replace(at, to.size(), to);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(std::stoi(bits.substr(i * 8, 8), nullptr, 2));
  return true;
}

// The decoder's bit reader looks a few bytes ahead; it never reads beyond
// the payload it was handed, which here ends at an unreadable page.
TEST(YvmXvidDecoder, NeverReadsPastThePayload) {
  constexpr int kSize = 16;
  const auto payloads =
      EncodeXvid({Grey(kSize, kSize, 60), Grey(kSize, kSize, 180), Grey(kSize, kSize, 120)}, kSize, kSize);
  ASSERT_EQ(payloads.size(), 3u);
  CYvmXvidDecoder decoder;
  ASSERT_TRUE(decoder.IsReady());
  std::vector<uint8_t> output(kSize * kSize * 4);
  const uint8_t levels[] = {60, 180, 120};
  for (size_t n = 0; n < payloads.size(); ++n) {
    GuardedBytes guarded(payloads[n].size());
    uint8_t* payload = guarded.AtTheEnd(payloads[n].size());
    ASSERT_NE(payload, nullptr);
    std::memcpy(payload, payloads[n].data(), payloads[n].size());
    ASSERT_TRUE(decoder.Decode(payload, payloads[n].size(), output.data(), kSize, kSize)) << "picture " << n;
    EXPECT_NEAR(output[0], levels[n], 6) << "picture " << n;
  }
}

// Whatever size a stream says it has, the decoder writes the movie's
// picture and nothing past it, here into an output that ends at an
// unreadable page: sizes that are no whole number of macroblocks, narrow
// and odd ones included.
TEST(YvmXvidDecoder, AStreamOfAnySizeWritesOnlyTheMoviesPicture) {
  const auto payloads = EncodeXvid({Grey(32, 32, 60), Grey(32, 32, 180)}, 32, 32);
  ASSERT_EQ(payloads.size(), 2u);
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{2, 16}, Case{3, 16}, Case{15, 16}, Case{17, 9}, Case{1, 1}, Case{40, 6}, Case{32, 32}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> first = payloads[0];
    ASSERT_TRUE(ResizeStream(first, 32, 32, c.width, c.height));
    const size_t bytes = size_t(c.width) * size_t(c.height) * 4;
    GuardedBytes guarded(bytes);
    uint8_t* output = guarded.AtTheEnd(bytes);
    ASSERT_NE(output, nullptr);
    CYvmXvidDecoder decoder;
    EXPECT_TRUE(decoder.Decode(first.data(), first.size(), output, c.width, c.height));
    EXPECT_TRUE(decoder.Decode(payloads[1].data(), payloads[1].size(), output, c.width, c.height));
  }
}

}  // namespace
