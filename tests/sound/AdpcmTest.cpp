/*
 * Checks the ADPCM codec for VKT files against samples worked out by hand, against its own encoder
 * and against damaged or cut input. VktFile builds a file from header values and code bytes, which
 * is then decoded in one go or step by step through a VktDecoder that keeps the predictor and the
 * frames left. AdpcmInit must come before the other calls, which refuse to work until then. Output
 * buffers are often filled with a marker value first, so that a write past the allowed end or
 * after a refusal is noticed.
 */
#include "sound/Adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sound/SoundFixtures.h"

namespace {

// Enables the codec before each test that uses this fixture, so these tests do not depend on the
// order in which they run.
class Adpcm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AdpcmInit(kAdpcmCheckNumber), kAdpcmOk); }
};

// Decodes a whole file the way a caller has to: the size in bytes comes from AdpcmGetInfo first,
// and the buffer gets one sample per two bytes. The checks are EXPECT ones because ASSERT cannot
// be used in a function that returns a value.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& file) {
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  EXPECT_EQ(AdpcmGetInfo(file.data(), file.size(), &pcmBytes, &rate, &stereo), kAdpcmOk);
  std::vector<int16_t> pcm(pcmBytes / 2);
  EXPECT_EQ(AdpcmDecodeAll(file.data(), file.size(), pcm.data()), kAdpcmOk);
  return pcm;
}

TEST_F(Adpcm, DecodesHandComputedMonoBlock) {
  // Codes 7, 7, 0, 8 from predictor 100: steps 7 -> 16 -> 34 -> 31 -> 28.
  const auto file = VktFile(4, 22050, 100, 0, false, {0x77, 0x08});
  // The high half of a byte comes first, so 0x77, 0x08 reads as 7, 7, 0, 8. With step 7 code 7
  // adds 0 + 7 + 3 + 1 = 11 and gives 111; with step 16 it adds 30 and gives 141. Code 0 adds an
  // eighth of 34, which is 4, and code 8 takes away an eighth of 31, which is 3.
  EXPECT_EQ(DecodeAll(file), (std::vector<int16_t>{111, 141, 145, 142}));
}

TEST_F(Adpcm, DecodesHandComputedStereoBlockWithoutClampingThePredictor) {
  // Left codes 9, 3 from -5; right codes 7, 12 from 32760, whose first step
  // passes 32767: the sample is the low 16 bits of the unclamped predictor.
  const auto file = VktFile(2, 44100, -5, 32760, true, {0x97, 0x3C});
  // The left code sits in the high half of each byte and the right code in the low half. On the
  // right 32760 + 11 = 32771 is stored as 32771 - 65536 = -32765, while the predictor stays 32771;
  // the next code takes 18 away and gives 32753. A predictor clamped to 32767 would give 32749
  // instead.
  EXPECT_EQ(DecodeAll(file), (std::vector<int16_t>{-6, -32765, -2, 32753}));
}

TEST_F(Adpcm, DecodesHandComputedMonoBlockThatReachesTheLargestStep) {
  // Codes 7 and 15 alternating from predictor 10,000: every code moves the
  // step index up by 8, from 0 to 88, so the twelfth code uses step 32767
  // (delta 61436); the deltas are 11, 30, 63, 136, 293, 631, 1357, 2910,
  // 6236, 13372, 28666 and 61436, with alternating signs.
  const auto file = VktFile(12, 22050, 10000, 0, false, std::vector<uint8_t>(6, 0x7F));
  // The alternating signs keep the sums inside 16 bits, so a wrong step shows directly in the
  // samples: the last one is 29547 - 61436 = -31889.
  EXPECT_EQ(DecodeAll(file),
            (std::vector<int16_t>{10011, 9981, 10044, 9908, 10201, 9570, 10927, 8017, 14253, 881, 29547, -31889}));
}

// The samples of `codes` copies of code 7 from `first`: each the low 16 bits
// of the first sample plus the deltas so far, the step index climbing by 8
// per code to its top (88) and staying there.
std::vector<int16_t> LargestStepRun(int64_t first, size_t codes) {
  // The steps at indices 0, 8, 16 and so on up to 88, the ones a run of code 7 passes through.
  const int64_t steps[] = {7, 16, 34, 73, 157, 337, 724, 1552, 3327, 7132, 15289, 32767};
  std::vector<int16_t> samples;
  // Held in 64 bits because the sum outgrows 32: 100,000 codes of about 61,436 come to some 6.1
  // billion.
  int64_t predictor = first;
  for (size_t i = 0; i < codes; ++i) {
    const int64_t step = steps[std::min(i, std::size(steps) - 1)];
    // Code 7 has its three size bits set, so the whole step, its half and its quarter are added to
    // the eighth that each code carries. For step 7 that is 0 + 7 + 3 + 1 = 11.
    predictor += (step >> 3) + step + (step >> 1) + (step >> 2);
    // Going through an unsigned type makes the cut to 16 bits a plain remainder, for negative sums
    // too.
    samples.push_back(int16_t(uint16_t(uint64_t(predictor) & 0xFFFF)));
  }
  return samples;
}

TEST_F(Adpcm, LongRunsOfTheLargestCodeAndHeadersAtTheLimitsWrapTheSample) {
  // 100,000 codes of +61436 take the predictor past 2^31 after about 35,000:
  // the sample stays the low 16 bits of the sum.
  const size_t codes = 100000;
  // Two mono codes fit in a byte, so half as many bytes as codes are needed.
  const auto file = VktFile(codes, 22050, 0, 0, false, std::vector<uint8_t>(codes / 2, 0x77));
  EXPECT_EQ(DecodeAll(file), LargestStepRun(0, codes));

  // First samples at the ends of the 32-bit range, one stepping up and one down.
  const auto limits = VktFile(2, 22050, INT32_MAX, INT32_MIN, true, {0x7F, 0x7F});
  // The low 16 bits of INT32_MAX read as -1 and those of INT32_MIN as 0. The first codes add and
  // take away 11, giving 10 and -11; the second ones, at step 16, move by 30 to 40 and -41.
  EXPECT_EQ(DecodeAll(limits), (std::vector<int16_t>{10, -11, 40, -41}));
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(limits.data(), limits.size(), &decoder), kAdpcmOk);
  std::vector<int16_t> out(4);
  int16_t* at = out.data();
  // The count is in frames, so 2 stereo frames fill the four samples. This repeats the check for
  // the incremental decoder, which must wrap in the same way.
  ASSERT_EQ(AdpcmDecode(&at, &decoder, 2, nullptr), kAdpcmOk);
  EXPECT_EQ(out, (std::vector<int16_t>{10, -11, 40, -41}));
}

// Ten bytes of PCM are five samples and need 10 / 4 + 33 = 35 bytes: a 32-byte header and three
// code bytes. The first sample goes into the header as the starting predictor and is encoded as
// well, as code 0.
TEST_F(Adpcm, EncodesHandComputedMonoBlock) {
  const std::vector<int16_t> pcm = {1000, 1000, 1020, 900, 905};
  std::vector<uint8_t> out(10 / 4 + 33, 0xEE);
  ASSERT_EQ(AdpcmEncode(pcm.data(), 10, out.data(), uint32_t(out.size()), 22050, 0), kAdpcmOk);
  // Codes 0, 0, 7, 15, 15; the last low nibble is 0 and the spare byte untouched.
  const auto expected = VktFile(5, 22050, 1000, 0, false, {0x00, 0x7F, 0xF0});
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 35), expected);
  // Shows how the codec lags behind a jump: at step 7 the rise to 1020 can gain 11 at most, so
  // 1011 comes out. The fall to 900 then gets no further than 1011 - 30 = 981, and the next code
  // takes 63 away and ends at 918.
  EXPECT_EQ(DecodeAll(expected), (std::vector<int16_t>{1000, 1000, 1011, 981, 918}));
}

// Both buffers start out zeroed and are compared in full, header included, so the two encoders
// must agree on the whole file.
TEST_F(Adpcm, StreamEncoderWritesTheSameBytesAsTheWholeBufferEncoder) {
  const std::vector<int16_t> pcm = Sine(301, 2, 440.0, 22050, 12000);
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> whole(bytes / 4 + 33), streamed(bytes / 4 + 33);
  ASSERT_EQ(AdpcmEncode(pcm.data(), bytes, whole.data(), uint32_t(whole.size()), 22050, 1), kAdpcmOk);
  VktEncoder encoder;
  ASSERT_EQ(AdpcmOpenEncoder(&encoder, pcm.data(), bytes, streamed.data(), 22050, 1), kAdpcmOk);
  ASSERT_EQ(AdpcmEncodeStream(&encoder, pcm.data()), kAdpcmOk);
  EXPECT_EQ(whole, streamed);
}

TEST_F(Adpcm, RoundTripStaysWithinTheCodecError) {
  for (const int channels : {1, 2}) {
    const std::vector<int16_t> pcm = Sine(4000, channels, 440.0, 22050, 12000);
    const std::vector<uint8_t> file = EncodeVkt(pcm, channels, 22050);
    const std::vector<int16_t> decoded = DecodeAll(file);
    ASSERT_EQ(decoded.size(), pcm.size());
    // Exact in spite of the lossy codec: the predictor starts at the first sample, and code 0 at
    // step 7 adds 7 / 8, rounded down to 0.
    EXPECT_EQ(decoded[0], pcm[0]);
    double error = 0, signal = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
      error += std::pow(decoded[i] - pcm[i], 2);
      signal += std::pow(pcm[i], 2);
    }
    // More than 30 dB means that the energy of the error is below a thousandth of the energy of
    // the signal.
    EXPECT_GT(10 * std::log10(signal / error), 30.0) << channels << " channels";
  }
}

// The decoder does not clamp its predictor, so it is up to the encoder to pick codes that do not
// carry it out of range. Jumps between the two extreme sample values strain this the most.
TEST_F(Adpcm, FullScaleSquareWaveKeepsThePredictorInSixteenBits) {
  std::vector<int16_t> pcm(2000);
  // Seven samples at the top, then seven at the bottom, and so on.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 7) % 2 ? -32768 : 32767;
  const std::vector<uint8_t> file = EncodeVkt(pcm, 1, 22050);
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(file.data(), file.size(), &decoder), kAdpcmOk);
  std::vector<int16_t> out(pcm.size());
  int16_t* at = out.data();
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Decoding a single frame per call lets the predictor be checked after each code; the 16-bit
    // samples alone would hide a sum that had wrapped.
    ASSERT_EQ(AdpcmDecode(&at, &decoder, 1, nullptr), kAdpcmOk);
    ASSERT_GE(decoder.predictor[0], -32768) << i;
    ASSERT_LE(decoder.predictor[0], 32767) << i;
  }
}

TEST_F(Adpcm, EncoderRefusesBadSizes) {
  const std::vector<int16_t> pcm(8, 5);
  std::vector<uint8_t> out(64);
  struct Case {
    uint32_t bytes, outputBytes, stereo;
    int expected;
    const char* why;
  };
  // The output size must match exactly and not merely be large enough: 8 bytes of PCM ask for 8 /
  // 4 + 33 = 35, and 36 is refused. Stereo input must be a multiple of four bytes, while an odd
  // mono count is rounded down, so 7 bytes pass as three samples and 1 byte as none.
  const Case cases[] = {
      {6, 6 / 4 + 33, 1, kAdpcmPcmSizeOdd, "a stereo frame is four bytes"},
      {7, 7 / 4 + 33, 0, kAdpcmOk, "an odd mono byte count drops the last byte"},
      {0, 33, 0, kAdpcmPcmSizeZero, "nothing to encode"},
      {1, 33, 0, kAdpcmPcmSizeZero, "a lone byte holds no sample"},
      {8, 36, 0, kAdpcmAdpcmSizeZero, "the output size must be PCM bytes / 4 + 33"},
      {8, 0, 0, kAdpcmAdpcmSizeZero, "an output size of 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdpcmEncode(pcm.data(), c.bytes, out.data(), c.outputBytes, 22050, c.stereo), c.expected) << c.why;
  }
  uint32_t size = 0;
  // The size follows the same rule that AdpcmEncode enforces, here 10 / 4 + 33 = 35, so a caller
  // can ask first and pass the answer on.
  EXPECT_EQ(AdpcmGetEncodeSize(10, &size, 0), kAdpcmOk);
  EXPECT_EQ(size, 35u);
  EXPECT_EQ(AdpcmGetEncodeSize(6, &size, 1), kAdpcmPcmSizeOdd);
  EXPECT_EQ(AdpcmGetEncodeSize(0, &size, 0), kAdpcmPcmSizeZero);
  EXPECT_EQ(AdpcmGetEncodeSize(8, nullptr, 0), kAdpcmAdpcmSizeNull);

  const std::vector<int16_t> three = {10, 20, 30, 40};
  // Seven bytes cover three samples and half of the fourth, so the header must count 3 frames.
  ASSERT_EQ(AdpcmEncode(three.data(), 7, out.data(), 7 / 4 + 33, 22050, 0), kAdpcmOk);
  VktHeader header;
  std::memcpy(&header, out.data(), sizeof header);
  EXPECT_EQ(header.frames, 3u);
}

TEST_F(Adpcm, HeaderChecksNameTheFault) {
  const auto good = VktFile(4, 22050, 0, 0, false, {0, 0});
  uint32_t pcm = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmGetInfo(good.data(), good.size(), &pcm, &rate, &stereo), kAdpcmOk);
  EXPECT_EQ(pcm, 8u);
  EXPECT_EQ(rate, 22050u);
  // Changes one bit in one byte per round. A fault in bytes 0 to 7 means that the file is no VKT
  // file, one in bytes 8 to 11 that its version is wrong, and the decoder must name the same fault
  // as AdpcmGetInfo.
  for (size_t at = 0; at < 12; ++at) {
    auto bad = good;
    bad[at] ^= 0x20;
    EXPECT_EQ(AdpcmGetInfo(bad.data(), bad.size(), &pcm, &rate, &stereo),
              at < 8 ? kAdpcmNotVkt : kAdpcmBadVktVersion)
        << "byte " << at;
    VktDecoder decoder;
    EXPECT_EQ(AdpcmOpenDecoder(bad.data(), bad.size(), &decoder), at < 8 ? kAdpcmNotVkt : kAdpcmBadVktVersion);
  }
  EXPECT_EQ(AdpcmGetInfo(nullptr, 0, &pcm, &rate, &stereo), kAdpcmAdpcmBufferNull);
  EXPECT_EQ(AdpcmGetInfo(good.data(), good.size(), nullptr, &rate, &stereo), kAdpcmPcmSizeNull);
  EXPECT_EQ(AdpcmGetInfo(good.data(), good.size(), &pcm, nullptr, &stereo), kAdpcmFrequencyNull);
  EXPECT_EQ(AdpcmGetInfo(good.data(), good.size(), &pcm, &rate, nullptr), kAdpcmStereoNull);
}

TEST_F(Adpcm, CountsInTheHeaderNeverPassTheBytesThatFollowIt) {
  struct Case {
    uint32_t frames;
    bool stereo;
    size_t codeBytes;
    int expected;
    const char* why;
  };
  // Five mono frames need 3 code bytes, as the last half byte takes a byte of its own; three
  // stereo frames need 3 as well. The two huge counts guard the size sum: 0xFFFFFFFF frames of 4
  // bytes do not fit in 32 bits, and 0x40000000 frames of 2 bytes make 0x80000000, one more than a
  // signed 32-bit number can hold.
  const Case cases[] = {
      {5, false, 3, kAdpcmOk, "an odd mono count needs its last half byte"},
      {5, false, 2, kAdpcmNotVkt, "one code byte missing"},
      {3, true, 2, kAdpcmNotVkt, "a stereo frame per byte"},
      {0xFFFFFFFF, true, 16, kAdpcmNotVkt, "PCM size of 16 GiB"},
      {0x40000000, false, 16, kAdpcmNotVkt, "PCM size of exactly 2 GiB"},
  };
  for (const Case& c : cases) {
    const auto file = VktFile(c.frames, 22050, 0, 0, c.stereo, std::vector<uint8_t>(c.codeBytes, 0x11));
    uint32_t pcm = 0, rate = 0, stereo = 0;
    EXPECT_EQ(AdpcmGetInfo(file.data(), file.size(), &pcm, &rate, &stereo), c.expected) << c.why;
    // The marker 77 shows that a refused file leaves the output as it was.
    std::vector<int16_t> out(16, 77);
    EXPECT_EQ(AdpcmDecodeAll(file.data(), file.size(), out.data()), c.expected) << c.why;
    if (c.expected != kAdpcmOk) {
      EXPECT_EQ(out, std::vector<int16_t>(16, 77)) << c.why;
    }
  }
  const auto file = VktFile(4, 22050, 0, 0, false, {0, 0});
  uint32_t pcm = 0, rate = 0, stereo = 0;
  // The header takes 32 bytes, so 31 cannot hold one.
  EXPECT_EQ(AdpcmGetInfo(file.data(), 31, &pcm, &rate, &stereo), kAdpcmNotVkt);
}

// The header's fields each come from their own little-endian bytes, and a
// file cut anywhere before its last code byte is no sound.
TEST_F(Adpcm, HeaderFieldsReadAtTheirPlacesAndEveryCutIsRefused) {
  // The values are chosen to expose a misread field: 0x15888 is 88200 and needs more than 16 bits,
  // since its low half alone would be 22664, and -2 comes back right only if the sign is kept.
  const auto file = VktFile(3, 0x00015888, -2, 0x1234, true, {0x12, 0x34, 0x56});
  uint32_t pcm = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmGetInfo(file.data(), file.size(), &pcm, &rate, &stereo), kAdpcmOk);
  EXPECT_EQ(pcm, 12u);
  EXPECT_EQ(rate, 88200u);
  EXPECT_EQ(stereo, 1u);
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(file.data(), file.size(), &decoder), kAdpcmOk);
  EXPECT_EQ(decoder.frames, 3u);
  EXPECT_EQ(decoder.predictor[0], -2);
  EXPECT_EQ(decoder.predictor[1], 0x1234);
  // Runs from an empty buffer up to one byte short of the 35-byte file, so cuts inside the header
  // and inside the codes are both covered.
  for (size_t size = 0; size < file.size(); ++size) {
    EXPECT_EQ(AdpcmGetInfo(file.data(), size, &pcm, &rate, &stereo), kAdpcmNotVkt) << size;
  }
}

TEST_F(Adpcm, DecodeAllChecksOnlyTheFirstWordAndTheOutput) {
  auto file = VktFile(2, 22050, 100, 0, false, {0x77});
  std::vector<int16_t> out(2);
  // Bytes 8 to 11 hold the version. AdpcmGetInfo and AdpcmOpenDecoder would refuse a changed one,
  // whereas AdpcmDecodeAll decodes the file all the same, so a caller who cares about the version
  // has to ask one of those two.
  std::memcpy(file.data() + 8, "2.00", 4);
  EXPECT_EQ(AdpcmDecodeAll(file.data(), file.size(), out.data()), kAdpcmOk);
  EXPECT_EQ(out, (std::vector<int16_t>{111, 141}));
  EXPECT_EQ(AdpcmDecodeAll(file.data(), file.size(), nullptr), kAdpcmAdpcmBufferNull);
  std::memset(file.data(), 0, 4);
  EXPECT_EQ(AdpcmDecodeAll(file.data(), file.size(), out.data()), kAdpcmPcmSizeZero);
}

// Asking for 1000 frames when 600 are left is not an error: 600 are written, the output pointer
// moves by 600 and the shortfall reports the other 400. The caller must look at the shortfall, not
// at the result, to notice the end.
TEST_F(Adpcm, IncrementalDecodeStopsAtTheFramesLeft) {
  const std::vector<int16_t> pcm = Sine(600, 1, 300.0, 22050, 8000);
  const auto file = EncodeVkt(pcm, 1, 22050);
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(file.data(), file.size(), &decoder), kAdpcmOk);
  std::vector<int16_t> out(1000, 77);
  int16_t* at = out.data();
  uint32_t shortfall = 0;
  ASSERT_EQ(AdpcmDecode(&at, &decoder, 1000, &shortfall), kAdpcmOk);
  EXPECT_EQ(at - out.data(), 600);
  EXPECT_EQ(shortfall, 400u);
  EXPECT_EQ(decoder.framesLeft, 0u);
  EXPECT_EQ(out[600], 77);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 600), DecodeAll(file));

  // A decoder that has run out still answers kAdpcmOk and leaves the output pointer where it was.
  ASSERT_EQ(AdpcmDecode(&at, &decoder, 10, &shortfall), kAdpcmOk);
  EXPECT_EQ(at - out.data(), 600);
  EXPECT_EQ(AdpcmDecode(nullptr, &decoder, 10, &shortfall), kAdpcmPcmSizeZero);
  EXPECT_EQ(AdpcmDecode(&at, nullptr, 10, &shortfall), kAdpcmAdpcmBufferNull);
}

TEST_F(Adpcm, IncrementalDecodeInPiecesMatchesTheWholeDecode) {
  const std::vector<int16_t> pcm = Sine(999, 1, 700.0, 22050, 9000);
  const auto file = EncodeVkt(pcm, 1, 22050);
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(file.data(), file.size(), &decoder), kAdpcmOk);
  std::vector<int16_t> out(pcm.size());
  int16_t* at = out.data();
  // Pieces of 1 to 13 frames come in turn, so many calls begin in the middle of a byte and the
  // decoder must remember which half is next. The last call asks for 13 frames with 11 left, which
  // also ends the loop cleanly.
  for (uint32_t piece = 1; decoder.framesLeft > 0; piece = piece % 13 + 1) {
    ASSERT_EQ(AdpcmDecode(&at, &decoder, piece, nullptr), kAdpcmOk);
  }
  EXPECT_EQ(out, DecodeAll(file));
}

// Unlike AdpcmGetInfo, AdpcmOpenDecoder accepts a file that lacks some of its codes, and the
// decoder stops where the bytes end. Two of the four code bytes are there, so 4 samples come out
// and framesLeft stays at 4; a loop that waits for framesLeft to reach 0 would not end on such a
// buffer.
TEST_F(Adpcm, DecoderOnATruncatedBufferStopsAtItsEnd) {
  const auto file = VktFile(8, 22050, 0, 0, false, {0x77, 0x77, 0x77, 0x77});
  VktDecoder decoder;
  ASSERT_EQ(AdpcmOpenDecoder(file.data(), file.size() - 2, &decoder), kAdpcmOk);
  std::vector<int16_t> out(8, 77);
  int16_t* at = out.data();
  uint32_t shortfall = 0;
  ASSERT_EQ(AdpcmDecode(&at, &decoder, 8, &shortfall), kAdpcmOk);
  EXPECT_EQ(at - out.data(), 4);
  EXPECT_EQ(shortfall, 4u);
  EXPECT_EQ(decoder.framesLeft, 4u);
  EXPECT_EQ(out[4], 77);
}

TEST_F(Adpcm, ErrorTextsCarryThePrefix) {
  char text[kAdpcmErrorTextBytes];
  ASSERT_EQ(AdpcmGetErrorText(kAdpcmNotVkt, text), kAdpcmOk);
  EXPECT_STREQ(text, "Adpcm Error : File is not a valid VKT file.");
  ASSERT_EQ(AdpcmGetErrorText(kAdpcmOk, text), kAdpcmOk);
  EXPECT_STREQ(text, "Adpcm Error : The request completed successfully.");
  // A code outside the known ones is refused, whether it is too large or negative.
  EXPECT_EQ(AdpcmGetErrorText(17, text), kAdpcmUnknownError);
  EXPECT_EQ(AdpcmGetErrorText(-1, text), kAdpcmUnknownError);
  EXPECT_EQ(AdpcmGetErrorText(0, nullptr), kAdpcmTextNull);
  EXPECT_EQ(AdpcmInit(kAdpcmCheckNumber + 1), kAdpcmWrongVersion);
}

// Every call but AdpcmInit refuses, and writes nothing, until the codec is enabled.
bool RefusedBeforeInit() {
  char text[kAdpcmErrorTextBytes] = "untouched";
  const auto file = VktFile(2, 22050, 0, 0, false, {0});
  uint32_t a = 0, b = 0, c = 0;
  std::vector<int16_t> out(2);
  // The order of the conditions matters, because && goes from left to right: the refusals must be
  // seen before AdpcmInit enables the codec. The last call repeats the first one to show that
  // AdpcmInit is what made the difference.
  return AdpcmGetErrorText(0, text) == kAdpcmNotInitialized && std::string(text) == "untouched" &&
         AdpcmGetInfo(file.data(), file.size(), &a, &b, &c) == kAdpcmNotInitialized &&
         AdpcmDecodeAll(file.data(), file.size(), out.data()) == kAdpcmNotInitialized &&
         AdpcmInit(kAdpcmCheckNumber) == kAdpcmOk && AdpcmGetErrorText(0, text) == kAdpcmOk;
}

// A plain TEST and not the fixture, whose SetUp would enable the codec before the check.
TEST(AdpcmBeforeInit, EveryCallRefusesAndWritesNothing) {
  // A fresh process: an earlier test of this executable may have enabled the codec.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process can hand back only its exit code, so the bool is turned into 0 for success
  // and 1 for failure.
  EXPECT_EXIT(std::exit(RefusedBeforeInit() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
