/*
 * Checks the LZSS codec in its three forms: streams through callbacks, one-shot blocks and streams
 * over a file descriptor. The streaming tests set callbacks and a buffer size, open, read or
 * write, and close before the same codec opens its next stream; a source struct feeds it bytes and
 * a sink collects what it flushes. Expected results come from vectors worked out by hand, from the
 * other form of the encoder, or from a plain bit-by-bit decoder. Because the codec's window
 * survives from one stream to the next, that decoder must have seen the same streams before the
 * two can be compared.
 */
#include "files/Lzss.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/LzssFileStream.h"
#include "tests/TestFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A source that serves its bytes in pieces of at most `piece` bytes.
struct MemorySource {
  Bytes data;
  size_t pos = 0;
  int piece = 1 << 20;
  Bytes buffer = Bytes(1 << 16);

  // Gives the smallest of the request, the piece size and what is left. At the end of the data it
  // still returns the buffer, with 0 in `available`: a null result would mean a failed read to the
  // codec, not the end.
  static uint8_t* Fill(int count, int& available, void* user) {
    auto* self = static_cast<MemorySource*>(user);
    const size_t n = std::min<size_t>({size_t(count), size_t(self->piece), self->data.size() - self->pos});
    std::memcpy(self->buffer.data(), self->data.data() + self->pos, n);
    self->pos += n;
    available = int(n);
    return self->buffer.data();
  }
  static void Seek(int offset, void* user) { static_cast<MemorySource*>(user)->pos = size_t(offset); }
};

struct MemorySink {
  Bytes out;
  size_t pos = 0;
  Bytes buffer;

  // The codec writes into the buffer returned here and passes the byte count at the next call, so
  // `buffer` must have its full size before the codec opens. A count of 0 only asks for the buffer
  // and stores nothing.
  static uint8_t* Flush(int count, int&, void* user) {
    auto* self = static_cast<MemorySink*>(user);
    if (count == 0) return self->buffer.data();
    // Grows only when the write passes the current end. After a seek back, the bytes already there
    // are overwritten and the total size stays, which lets the length header be filled in late.
    if (self->out.size() < self->pos + size_t(count)) self->out.resize(self->pos + size_t(count));
    std::memcpy(self->out.data() + self->pos, self->buffer.data(), size_t(count));
    self->pos += size_t(count);
    return self->buffer.data();
  }
  static void Seek(int offset, void* user) { static_cast<MemorySink*>(user)->pos = size_t(offset); }
};

class LzssTest : public ::testing::Test {
 protected:
  // Init takes the expected check number; another one, such as the 1234 tried further down, is
  // answered with kLzssBadCheck.
  void SetUp() override { ASSERT_EQ(codec.Init(kLzssCheckNumber), kLzssOk); }

  // Allocates the worst case first, since the encoder gets no capacity argument, then shrinks to
  // the size it returns.
  Bytes EncodeBlock(const Bytes& data) {
    Bytes out(size_t(LzssMaxEncodedSize(int(data.size()))));
    out.resize(size_t(LzssEncodeBlock(codec, data.data(), out.data(), int(data.size()))));
    return out;
  }

  // Streams `data` through the encoder in writes of random sizes.
  Bytes EncodeStreaming(const Bytes& data, int bufferSize, std::mt19937& rng) {
    MemorySink sink;
    sink.buffer.resize(size_t(bufferSize));
    // EXPECT is used here because GoogleTest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_EQ(codec.SetCallbacks(&MemorySink::Flush, &MemorySink::Seek, bufferSize, &sink), kLzssOk);
    EXPECT_EQ(codec.Open(kLzssCompress), kLzssOk);
    size_t done = 0;
    while (done < data.size()) {
      const size_t n = std::min<size_t>(data.size() - done, std::uniform_int_distribution<size_t>(1, 3000)(rng));
      EXPECT_GE(codec.Write(data.data() + done, int(n)), 0);
      done += n;
    }
    // A stored stream's close gives its data length, a coded one its size.
    const int closed = codec.Close();
    // Streams of 1 to 16 bytes are stored: 16 bytes give a sink of 20 with the header, yet Close
    // returns 16. An empty stream counts as coded.
    EXPECT_EQ(size_t(closed), (data.size() > 0 && data.size() < 17) ? data.size() : sink.out.size());
    return sink.out;
  }

  // A failed ASSERT leaves only this helper, not the calling test. Open returns the stream's
  // length when decoding, so any value from 0 up is a success.
  void OpenSource(MemorySource& source, int bufferSize = 4096) {
    ASSERT_EQ(codec.SetCallbacks(&MemorySource::Fill, &MemorySource::Seek, bufferSize, &source), kLzssOk);
    ASSERT_GE(codec.Open(kLzssDecode), 0);
  }

  CLzssCodec codec;
};

// Mixed data: runs, repeats near and far, and noise.
Bytes MixedData(size_t size, uint32_t seed) {
  // The generator is seeded by the caller, so a failing size gives the same bytes on every run.
  std::mt19937 rng(seed);
  Bytes data;
  const std::string words[] = {"door ", "key ", "lantern ", "the ", "room\n"};
  while (data.size() < size) {
    switch (rng() % 4) {
      case 0: data.insert(data.end(), rng() % 40 + 1, uint8_t(rng())); break;
      case 1: {
        const std::string& w = words[rng() % 5];
        data.insert(data.end(), w.begin(), w.end());
        break;
      }
      case 2:
        // The guard keeps `from` from wrapping below zero. Distances run from 1 to 2000, so some
        // repeats lie further back than a 10-bit window position can reach, and a short distance
        // repeats bytes this very loop has just added.
        if (data.size() > 2000) {
          const size_t from = data.size() - 1 - rng() % 2000;
          for (size_t i = 0, n = rng() % 30 + 2; i < n; ++i) data.push_back(data[from + i]);
        }
        break;
      default:
        for (int i = 0, n = int(rng() % 20); i < n; ++i) data.push_back(uint8_t(rng()));
    }
  }
  // The last piece usually overshoots, so the data is cut to the exact size asked for.
  data.resize(size);
  return data;
}

// Bit patterns worked out by hand: a round trip alone passes when both
// sides share a mistake.
TEST_F(LzssTest, EncodesHandComputedVectors) {
  // Tokens fill 32-bit words from the top bit, and the words are stored low byte first. For "abc"
  // three 9-bit literals give 0xB0D8AC60, stored as 60 AC D8 B0. For "aaaaa" the literal is
  // followed by flag 0, position 1 in 10 bits and 4 - 2 = 2 in 4 bits, 24 bits in all; the 11-bit
  // end token then runs into a second word.
  const struct {
    std::string input;
    Bytes expected;
    const char* why;
  } cases[] = {
      {"abc", {3, 0, 0, 0, 0x60, 0xAC, 0xD8, 0xB0, 0, 0, 0, 0}, "27 literal bits; the end token needs a second word"},
      {"aaaaa", {5, 0, 0, 0, 0x00, 0x12, 0x80, 0xB0, 0, 0, 0, 0}, "a literal, then a copy of 4 from position 1"},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}, "an empty stream is one all-zero word"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBlock(ToBytes(c.input)), c.expected) << c.why;
    Bytes decoded(c.input.size());
    // The expected bytes are decoded rather than the encoder's output, so the decoder is held to
    // the same vectors on its own.
    EXPECT_EQ(LzssDecodeBlock(codec, c.expected.data(), int(c.expected.size()), decoded.data(), int(decoded.size())),
              int(c.input.size()));
    EXPECT_EQ(decoded, ToBytes(c.input)) << c.why;
  }
}

TEST_F(LzssTest, RunStartsWithLiteralThenLongestCopyFromOneBelow) {
  const Bytes run(20, 'x');
  const Bytes coded = EncodeBlock(run);
  // The first word follows the 4-byte header. Its top 24 bits hold one literal and one copy (9 +
  // 15), and the shift by 8 drops the start of the next token.
  const uint32_t word = uint32_t(coded[4]) | coded[5] << 8 | coded[6] << 16 | uint32_t(coded[7]) << 24;
  // 1 'x' (9 bits) then 0, P = 1, L = 15 (a copy of 17).
  EXPECT_EQ(word >> 8, (0x100u | 'x') << 15 | 1u << 4 | 15u);
}

TEST_F(LzssTest, DecodesStreamsByteByByteAcrossPendingCopies) {
  MemorySource source{{5, 0, 0, 0, 0x00, 0x12, 0x80, 0xB0, 0, 0, 0, 0}};
  OpenSource(source);
  EXPECT_EQ(codec.GetLength(), 5);
  std::string out;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = 0;
    // Read returns the number of bytes it could not deliver, so 0 is full success. The copy of 4
    // is spread over four calls, and the codec must keep the rest of it between them.
    ASSERT_EQ(codec.Read(&b, 1), 0);
    out += char(b);
  }
  EXPECT_EQ(out, "aaaaa");
  EXPECT_FALSE(codec.IsTruncated());
}

TEST_F(LzssTest, StoredStreamReadsUnchanged) {
  // A negative length marks a stored stream: 0xFFFFFFFB is -5, and the 5 bytes follow as they are.
  MemorySource source{{0xFB, 0xFF, 0xFF, 0xFF, 'h', 'e', 'l', 'l', 'o'}};
  OpenSource(source);
  EXPECT_EQ(codec.GetMode(), kLzssReadStored);
  Bytes out(5);
  EXPECT_EQ(codec.Read(out.data(), 5), 0);
  EXPECT_EQ(out, ToBytes("hello"));
  EXPECT_EQ(LzssStoredSize(source.data.data()), 5);
}

TEST_F(LzssTest, ShortFirstWriteMakesStoredStream) {
  MemorySink sink;
  sink.buffer.resize(64);
  ASSERT_EQ(codec.SetCallbacks(&MemorySink::Flush, &MemorySink::Seek, 64, &sink), kLzssOk);
  ASSERT_EQ(codec.Open(kLzssCompress), kLzssOk);
  const Bytes data = ToBytes("sixteen bytes!!!");
  codec.Write(data.data(), 16);
  EXPECT_EQ(codec.Close(), 16);
  // The header is -16, low byte first. Close returns the 16 data bytes and leaves the header out,
  // although the sink holds 20.
  Bytes expected = {0xF0, 0xFF, 0xFF, 0xFF};
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(sink.out, expected);
}

TEST_F(LzssTest, ReportsItsErrorCodes) {
  CLzssCodec fresh;
  EXPECT_EQ(fresh.Init(1234), kLzssBadCheck);
  EXPECT_EQ(fresh.Tell(), kLzssNotOpen);
  EXPECT_EQ(fresh.Open(kLzssDecode), kLzssNoCallback);
  // 16 bytes are refused as a buffer; the round trip below encodes through 17.
  EXPECT_EQ(codec.SetCallbacks(&MemorySource::Fill, nullptr, 16, nullptr), kLzssBufferTooSmall);

  MemorySource source{{3, 0, 0, 0, 0x60, 0xAC, 0xD8, 0xB0, 0, 0, 0, 0}};
  ASSERT_EQ(codec.SetCallbacks(&MemorySource::Fill, nullptr, 64, &source), kLzssOk);
  ASSERT_EQ(codec.Open(kLzssDecode), 3);
  // Opening a codec that is already open is refused with this same code.
  EXPECT_EQ(codec.Open(kLzssDecode), kLzssNotOpen);
  EXPECT_EQ(codec.Write(source.data.data(), 1), kLzssNotWritable);
  uint8_t b = 0;
  ASSERT_EQ(codec.Read(&b, 1), 0);
  // One byte has been read, so position 0 lies behind. This source was set without a seek
  // callback, and the stream cannot be restarted.
  EXPECT_EQ(codec.Seek(0, 0), kLzssNoCallback) << "a backward seek needs the seek callback";
  codec.Close();

  MemorySink sink;
  sink.buffer.resize(64);
  ASSERT_EQ(codec.SetCallbacks(&MemorySink::Flush, &MemorySink::Seek, 64, &sink), kLzssOk);
  ASSERT_EQ(codec.Open(kLzssCompress), kLzssOk);
  EXPECT_EQ(codec.Read(&b, 1), kLzssNotReadable);
  EXPECT_EQ(codec.Seek(0, 0), kLzssNotReadable);
  codec.Close();

  // A lambda without captures converts to the plain function pointer the codec takes. Opening for
  // decoding already needs the header, so the null buffer shows up in Open and not in the first
  // Read.
  auto failing = [](int, int&, void*) -> uint8_t* { return nullptr; };
  ASSERT_EQ(codec.SetCallbacks(failing, nullptr, 64, nullptr), kLzssOk);
  EXPECT_EQ(codec.Open(kLzssDecode), kLzssBufferFailed);
}

// Sizes around the window and far past it, written and read in pieces of
// random sizes, through small and large buffers.
TEST_F(LzssTest, RoundTripsAcrossWindowWraps) {
  std::mt19937 rng(7);
  // 16 is the longest stored stream and 17 the shortest coded one.
  for (const size_t size : {0u, 1u, 16u, 17u, 18u, 1023u, 1024u, 1025u, 5000u, 70000u}) {
    const Bytes data = MixedData(size, uint32_t(size));
    for (const int bufferSize : {17, 4096}) {
      SCOPED_TRACE("size " + std::to_string(size) + " buffer " + std::to_string(bufferSize));
      const Bytes coded = EncodeStreaming(data, bufferSize, rng);
      // Shorter data is left out because the two forms differ there: streaming stores it, while
      // the one-shot encoder codes even "abc".
      if (size >= 17) {
        EXPECT_EQ(coded, EncodeBlock(data)) << "streaming and one-shot forms agree";
      }
      MemorySource source{coded};
      // Pieces of 4 to 200 bytes, in multiples of 4, split a coded stream only between its words.
      source.piece = 4 * int(rng() % 50 + 1);
      // The encoder also runs with 17 bytes, but the decoder is given at least 64 here.
      OpenSource(source, bufferSize < 64 ? 64 : bufferSize);
      ASSERT_EQ(codec.GetLength(), int(size));
      Bytes out(size);
      size_t done = 0;
      while (done < size) {
        const size_t n = std::min<size_t>(size - done, rng() % 700 + 1);
        ASSERT_EQ(codec.Read(out.data() + done, int(n)), 0);
        done += n;
      }
      EXPECT_EQ(out, data);
      EXPECT_FALSE(codec.IsTruncated());
      codec.Close();
    }
  }
}

// A bound the coded size cannot be counted in is reported, never wrapped.
TEST(LzssBlock, MaxEncodedSizeSaysWhenNoBoundFits) {
  EXPECT_EQ(LzssMaxEncodedSize(0), 12);
  // A literal costs 9 bits, so noise grows by an eighth: 1,900,000,000 bytes become about
  // 2,137,500,000, which still fits an int, while 1,950,000,000 become about 2,193,750,000, which
  // does not.
  EXPECT_GT(LzssMaxEncodedSize(1'900'000'000), 1'900'000'000);
  for (const int length : {1'950'000'000, INT_MAX}) EXPECT_EQ(LzssMaxEncodedSize(length), -1) << length;
}

TEST_F(LzssTest, OneShotDecodeStopsAtCapacity) {
  const Bytes data = MixedData(3000, 3);
  const Bytes coded = EncodeBlock(data);
  Bytes out(100);
  // The result is the length from the header, not the bytes written, so a caller can tell that 100
  // bytes were too few.
  EXPECT_EQ(LzssDecodeBlock(codec, coded.data(), int(coded.size()), out.data(), 100), 3000);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
  EXPECT_EQ(LzssDecodeBlock(codec, coded.data(), int(coded.size()) / 2, out.data(), 100), 3000)
      << "the first 100 bytes need only the start of the stream";
  Bytes all(3000);
  // The same half stream fails once the output needs bytes past its end.
  EXPECT_EQ(LzssDecodeBlock(codec, coded.data(), int(coded.size()) / 2, all.data(), 3000), kLzssBufferFailed);
}

TEST_F(LzssTest, SeeksByRestartingAndSkipping) {
  const Bytes data = MixedData(9000, 11);
  MemorySource source{EncodeBlock(data)};
  OpenSource(source);
  Bytes half(4500);
  ASSERT_EQ(codec.Read(half.data(), 4500), 0);
  // Going back from 4500 to 0 calls the source's seek callback.
  EXPECT_EQ(codec.Seek(0, 0), 0);
  uint8_t b = 0;
  ASSERT_EQ(codec.Read(&b, 1), 0);
  EXPECT_EQ(b, data[0]);
  EXPECT_EQ(codec.Seek(0, 2), 9000) << "origin 2 counts backwards from the end";
  EXPECT_EQ(codec.Seek(100, 2), 8900);
  std::mt19937 rng(5);
  for (int i = 0; i < 30; ++i) {
    const int target = int(rng() % 9000);
    ASSERT_EQ(codec.Seek(target, 0), target);
    ASSERT_EQ(codec.Read(&b, 1), 0);
    EXPECT_EQ(b, data[size_t(target)]);
    // The read moved on to target + 1, so one step back from the current position (origin 1) gives
    // the target again.
    EXPECT_EQ(codec.Seek(-1, 1), target);
  }
}

TEST_F(LzssTest, TruncatedStreamDeliversWhatItHasAndReportsTheRest) {
  const Bytes data = MixedData(5000, 2);
  Bytes coded = EncodeBlock(data);
  coded.resize(coded.size() / 2);
  MemorySource source{coded};
  OpenSource(source);
  Bytes out(5000, 0xEE);
  // Unlike the one-shot decoder, which returns an error for such input, Read hands over the bytes
  // it could decode and counts the rest.
  const int missing = codec.Read(out.data(), 5000);
  EXPECT_GT(missing, 0);
  EXPECT_TRUE(codec.IsTruncated());
  const int delivered = codec.Tell();
  EXPECT_EQ(delivered, 5000 - missing);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + delivered, data.begin()));
}

TEST_F(LzssTest, EndTokenBeforeHeaderLengthIsAShortfall) {
  // "abc" coded, with a header that promises 10 bytes.
  MemorySource source{{10, 0, 0, 0, 0x60, 0xAC, 0xD8, 0xB0, 0, 0, 0, 0}};
  OpenSource(source);
  Bytes out(10);
  // Three of the ten promised bytes arrive before the end token, which leaves 7 missing.
  EXPECT_EQ(codec.Read(out.data(), 10), 7);
  EXPECT_TRUE(codec.IsTruncated());
}

// Token streams written by hand rather than by the encoder: copies from any
// window position, also ones not written yet in this stream, and copies
// that overlap their own output, as a damaged or foreign archive may hold.
struct CTokenStream {
  // The first four bytes hold the place of the length header, which is known only when Finish
  // fills it in.
  Bytes coded{0, 0, 0, 0};
  uint32_t word = 0;
  int used = 0;
  int length = 0;

  // Appends the low `bits` bits of `value`, highest first, from the top of the word down. A token
  // may straddle two words: the full one is flushed in the middle of it.
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      word |= (value >> i & 1) << (31 - used);
      if (++used == 32) Flush();
    }
  }
  void Flush() {
    for (int i = 0; i < 4; ++i) coded.push_back(uint8_t(word >> (8 * i)));
    word = 0;
    used = 0;
  }
  void Literal(uint8_t b) {
    Put(0x100u | b, 9);
    ++length;
  }
  // The position is an absolute place in the window, from 1 to 1023, and the count runs from 2 to
  // 17. Copy(1, 4) puts 0x12 in 15 bits, whose top bit is the 0 flag of a copy. Position 0 would
  // read as the end token.
  void Copy(int position, int count) {
    Put(uint32_t(position) << 4 | uint32_t(count - 2), 15);
    length += count;
  }
  // Writes the end token, flag 0 and position 0, and pads the last word with zeros. It must be the
  // last call, since tokens added later would follow the end token.
  Bytes Finish() {
    Put(0, 11);
    if (used > 0) Flush();
    for (int i = 0; i < 4; ++i) coded[size_t(i)] = uint8_t(length >> (8 * i));
    return coded;
  }
};

CTokenStream RandomTokens(std::mt19937& rng, int tokens) {
  CTokenStream stream;
  for (int i = 0; i < tokens; ++i) {
    if (rng() % 3 == 0)
      stream.Literal(uint8_t(rng()));
    else
      stream.Copy(int(rng() % 1023) + 1, int(rng() % 16) + 2);
  }
  return stream;
}

// The decoder as the format describes it: one byte at a time through a
// window that, like the codec's, outlives the stream.
struct CReferenceDecoder {
  // Kept between calls to Decode, so one decoder has to be given the streams in the same order as
  // the codec it is compared with.
  uint8_t window[kLzssWindowSize] = {};

  Bytes Decode(const Bytes& coded) {
    int length = 0;
    std::memcpy(&length, coded.data(), 4);
    size_t bit = 32;
    // Reads bits across word edges. Bit 40, for example, lies in the word at byte 4 and is shifted
    // down by 31 - 8 = 23.
    auto take = [&](int count) {
      uint32_t value = 0;
      for (int i = 0; i < count; ++i, ++bit) {
        const size_t word = bit / 32 * 4;
        const uint32_t w = uint32_t(coded[word]) | coded[word + 1] << 8 | coded[word + 2] << 16 |
                           uint32_t(coded[word + 3]) << 24;
        value = value << 1 | (w >> (31 - bit % 32) & 1);
      }
      return value;
    };
    Bytes out;
    // Each stream starts writing at position 1 again, over whatever the last one left in the
    // window.
    int write = 1;
    auto put = [&](uint8_t b) {
      window[write] = b;
      write = (write + 1) % kLzssWindowSize;
      out.push_back(b);
    };
    // The header's length ends the loop, also inside a copy; the end token is never looked at.
    while (int(out.size()) < length) {
      if (take(1)) {
        put(uint8_t(take(8)));
        continue;
      }
      const int position = int(take(10));
      const int count = int(take(4)) + 2;
      // Each byte enters the window before the next is fetched, so a copy that overlaps its own
      // output repeats it.
      for (int i = 0; i < count && int(out.size()) < length; ++i) put(window[(position + i) % kLzssWindowSize]);
    }
    return out;
  }
};

TEST_F(LzssTest, AnyReadSizesGiveWhatAByteAtATimeDecoderGives) {
  std::mt19937 rng(17);
  CReferenceDecoder reference;
  CLzssCodec blockCodec;
  ASSERT_EQ(blockCodec.Init(kLzssCheckNumber), kLzssOk);
  // The one-shot decoder has its own codec and reference. Decoding each stream twice with one
  // codec would change its window between the two runs and break the match with a reference that
  // saw it once.
  CReferenceDecoder blockReference;
  for (const int tokens : {1, 5, 200, 3000, 3000, 20000}) {
    SCOPED_TRACE(tokens);
    const Bytes coded = RandomTokens(rng, tokens).Finish();
    const Bytes expected = reference.Decode(coded);
    MemorySource source{coded};
    source.piece = 4 * int(rng() % 40 + 1);
    OpenSource(source, 64);
    ASSERT_EQ(codec.GetLength(), int(expected.size()));
    Bytes out(expected.size());
    for (size_t done = 0; done < out.size();) {
      // Two reads in three take at most 40 bytes, so many of them end inside a copy; the others
      // take up to 3000.
      const size_t n = std::min<size_t>(out.size() - done, rng() % 3 ? rng() % 40 + 1 : rng() % 3000 + 1);
      ASSERT_EQ(codec.Read(out.data() + done, int(n)), 0);
      done += n;
    }
    EXPECT_EQ(out, expected);
    codec.Close();

    const Bytes blockExpected = blockReference.Decode(coded);
    // One spare byte is offered as capacity, so the decoder must stop because the data ends and
    // not because the room does.
    Bytes block(blockExpected.size() + 1, 0xEE);
    EXPECT_EQ(LzssDecodeBlock(blockCodec, coded.data(), int(coded.size()), block.data(), int(block.size())),
              int(blockExpected.size()));
    EXPECT_TRUE(std::equal(blockExpected.begin(), blockExpected.end(), block.begin()));
    EXPECT_EQ(block.back(), 0xEE) << "nothing past the data is written";
  }
}

// Copies from 1, 2 and 3 bytes back repeat a short pattern, which the
// decoder stores in pieces: every length, after prefixes that put the copy
// on either side of a piece's edge, cut by the end of the output at every
// byte, and reaching back before the stream's first byte into the window an
// earlier stream left (distances just past the bytes produced so far).
TEST_F(LzssTest, NearCopiesOfEveryLengthGiveWhatAByteAtATimeDecoderGives) {
  CReferenceDecoder reference;
  // Both windows hold an earlier stream's distinct bytes.
  CTokenStream priming;
  // A full window of literals, written from position 1 round to position 0, overwrites every
  // position. The test streams are at most 38 bytes long and never reach positions 1022, 1023 and
  // 0, so priming once is enough for all of them.
  for (int i = 0; i < kLzssWindowSize; ++i) priming.Literal(uint8_t(i * 7 + 3));
  const Bytes primingCoded = priming.Finish();
  Bytes primed(static_cast<size_t>(kLzssWindowSize));
  ASSERT_EQ(LzssDecodeBlock(codec, primingCoded.data(), int(primingCoded.size()), primed.data(), int(primed.size())),
            kLzssWindowSize);
  ASSERT_EQ(reference.Decode(primingCoded), primed);
  for (const int prefix : {1, 2, 3, 4, 5, 8, 15, 16, 17}) {
    for (int distance = 1; distance <= prefix + 3; ++distance) {
      for (int length = 2; length <= kLzssMaxMatch; ++length) {
        SCOPED_TRACE(testing::Message() << "prefix " << prefix << " distance " << distance << " length " << length);
        CTokenStream stream;
        for (int i = 0; i < prefix; ++i) stream.Literal(uint8_t(0x41 + i));
        // Writing starts at window position 1; position 0 is the end token,
        // which a copy cannot name.
        const int position = (1 + prefix - distance) & (kLzssWindowSize - 1);
        if (position == 0) continue;
        stream.Copy(position, length);
        stream.Literal(0x7E);
        // Starts two bytes back, at the last byte of the copy under test, and takes three: that
        // byte, 0x7E and that byte again. It shows that the window, not only the output, received
        // the right end of the copy.
        stream.Copy((1 + prefix + length + 1 - 2) & (kLzssWindowSize - 1), 3);
        const Bytes coded = stream.Finish();
        const Bytes expected = reference.Decode(coded);
        // The smallest capacity ends one byte into the copy under test and the largest takes the
        // whole stream, so the codec's window ends up level with the reference's before the next
        // stream.
        for (int capacity = prefix + 1; capacity <= int(expected.size()); ++capacity) {
          Bytes out(size_t(capacity) + 16, 0xEE);
          ASSERT_EQ(LzssDecodeBlock(codec, coded.data(), int(coded.size()), out.data(), capacity), int(expected.size()));
          ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + capacity, out.begin())) << "capacity " << capacity;
          ASSERT_TRUE(std::all_of(out.begin() + capacity, out.end(), [](uint8_t b) { return b == 0xEE; }))
              << "nothing past the output is written, capacity " << capacity;
        }
      }
    }
  }
}

TEST(LzssFileStream, WritesInPlaceAndReadsBack) {
  const TestFolder folder("lzss");
  const auto path = folder / "stream";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const Bytes prefix = ToBytes("PREFIX--");
  ASSERT_EQ(write(fd, prefix.data(), prefix.size()), ssize_t(prefix.size()));
  const Bytes data = MixedData(40000, 9);

  CLzssFileStream writer;
  // The stream starts at offset 8, behind the prefix, and its sizes and positions count from there
  // or from the decoded data, not from the start of the file.
  ASSERT_EQ(writer.OpenWrite(fd, 8), 1);
  ASSERT_EQ(writer.Write(data.data(), int(data.size())), 1);
  const int coded = writer.Close();
  EXPECT_EQ(writer.GetWriteEnd(), coded);
  EXPECT_EQ(lseek(fd, 0, SEEK_END), 8 + coded) << "the header is patched in place, not appended";

  CLzssFileStream reader;
  ASSERT_EQ(reader.OpenRead(fd, 8), 1);
  Bytes out(data.size());
  int delivered = 0;
  EXPECT_EQ(reader.Read(out.data(), int(out.size()), &delivered), 1);
  EXPECT_EQ(delivered, int(data.size()));
  EXPECT_EQ(out, data);
  EXPECT_EQ(reader.Seek(10, 0), 10);
  EXPECT_EQ(reader.Tell(), 10);
  reader.Close();
  // Closing the writer leaves the descriptor open, since the reader goes on to use it; the test
  // closes it itself.
  close(fd);
}

}  // namespace
