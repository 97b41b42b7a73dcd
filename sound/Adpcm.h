#pragma once

#include <cstddef>
#include <cstdint>

// The VKT sound format: 16-bit PCM, mono or stereo, coded as IMA ADPCM with
// four bits per sample behind a 32-byte little-endian header. Mono codes fill
// each byte high nibble first; a stereo frame is one byte, left code high.

constexpr int32_t kAdpcmCheckNumber = 0x564B5431;  // the number every caller passes to AdpcmInit
constexpr uint32_t kVktHeaderBytes = 32;
constexpr size_t kAdpcmErrorTextBytes = 256;

enum AdpcmResult : int {
  kAdpcmOk = 0,
  kAdpcmWrongVersion = 1,
  kAdpcmNotInitialized = 2,
  kAdpcmPcmSizeOdd = 3,
  kAdpcmPcmSizeZero = 4,
  kAdpcmPcmSizeNull = 5,
  kAdpcmPcmBufferNull = 6,
  kAdpcmFrequencyNull = 7,
  kAdpcmAdpcmSizeZero = 8,
  kAdpcmAdpcmSizeNull = 9,
  kAdpcmAdpcmBufferNull = 10,
  kAdpcmStereoNull = 11,
  kAdpcmStateNull = 12,
  kAdpcmNotVkt = 13,
  kAdpcmBadVktVersion = 14,
  kAdpcmUnknownError = 15,
  kAdpcmTextNull = 16,
};

// The header as it lies in a file; fields are little-endian.
struct VktHeader {
  char magic[8];    // "VESK_VKT", no closing zero
  char version[4];  // "1.20", no closing zero
  uint32_t frames;  // samples per channel
  uint32_t rate;
  int32_t firstLeft;
  int32_t firstRight;
  uint32_t stereo;  // bit 0
};
static_assert(sizeof(VktHeader) == kVktHeaderBytes);

// Caller-owned decoding state. Codes are read from `data` up to `dataEnd`
// only: a header may promise more frames than the codes that follow it, and
// decoding then stops short instead of reading past them.
struct VktDecoder {
  uint32_t stereo = 0;
  const uint8_t* data = nullptr;
  const uint8_t* dataEnd = nullptr;
  int phase = 0;  // mono: 1 when the low nibble of `byte` is next
  uint32_t rate = 0;
  uint32_t frames = 0;
  uint32_t framesLeft = 0;
  int32_t predictor[2] = {};
  int stepIndex[2] = {};
  int step[2] = {};
  uint16_t byte = 0;
};

// Caller-owned encoding state.
struct VktEncoder {
  uint32_t stereo = 0;
  uint8_t* output = nullptr;
  int phase = 0;  // mono: 1 when the high nibble of `pending` is filled
  uint32_t rate = 0;
  uint32_t framesLeft = 0;
  int32_t difference[2] = {};
  int32_t predictor[2] = {};
  int stepIndex[2] = {};
  int step[2] = {};
  uint8_t code[2] = {};
  uint8_t pending = 0;
};

int AdpcmInit(int32_t check);
// Writes "Adpcm Error : " and the code's text, cut to fit `capacity` bytes.
int AdpcmGetErrorText(int code, char* text, size_t capacity = kAdpcmErrorTextBytes);

// `available` is the number of bytes at `header`, header included: a file
// whose codes end before its frame count says, or whose PCM size passes
// 2^31 - 1 bytes, is not a valid VKT file.
int AdpcmGetInfo(const void* header, size_t available, uint32_t* pcmBytes, uint32_t* rate, uint32_t* stereo);
// Points the decoder at the codes after the header, of which `available`
// bytes (header included) are in memory.
int AdpcmOpenDecoder(const void* header, size_t available, VktDecoder* state);
// Gives the decoder the next `bytes` code bytes of a stream.
void AdpcmSetDecoderData(VktDecoder& state, const void* data, size_t bytes);
// Decodes `framesWanted` frames or the frames left, at `*output`, which
// advances past them; `shortfall` gets the frames not decoded.
int AdpcmDecode(int16_t** output, VktDecoder* state, uint32_t framesWanted, uint32_t* shortfall);
// Decodes every frame of an in-memory file of `available` bytes; the output
// holds the PCM bytes AdpcmGetInfo gives.
int AdpcmDecodeAll(const void* file, size_t available, int16_t* output);

int AdpcmGetEncodeSize(uint32_t pcmBytes, uint32_t* adpcmBytes, uint32_t stereo);
int AdpcmEncode(const int16_t* samples, uint32_t pcmBytes, void* output, uint32_t outputBytes, uint32_t rate,
                uint32_t stereo);
int AdpcmOpenEncoder(VktEncoder* state, const int16_t* samples, uint32_t pcmBytes, void* output, uint32_t rate,
                     uint32_t stereo);
int AdpcmEncodeStream(VktEncoder* state, const int16_t* samples);
