/*
 * Packs 16-bit PCM into 4-bit ADPCM codes behind a VKT header and unpacks it again. Each channel
 * carries a predictor and a step: a code moves the predictor by an amount scaled from the step,
 * then selects the next step. Encoder and decoder apply the same Delta and NextStep from the same
 * first sample, so the codes need no step stored beside them. Data passes in one call
 * (AdpcmEncode, AdpcmDecodeAll) or through a state that is opened first and then fed. AdpcmInit
 * must succeed before the other functions that return a result code do any work.
 */
#include "sound/Adpcm.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

namespace {

// One flag for the whole process; nothing here clears it once AdpcmInit has set it.
std::atomic<bool> g_enabled{false};

constexpr char kMagic[8] = {'V', 'E', 'S', 'K', '_', 'V', 'K', 'T'};

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Replacement codes for a code that would take the predictor out of 16 bits.
constexpr uint8_t kOverflowCode[16] = {9, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 15};
constexpr uint8_t kUnderflowCode[16] = {1, 2, 3, 4, 5, 6, 7, 7, 1, 0, 9, 10, 11, 12, 13, 14};

// Indexed directly by result code, so the order must follow the codes up to kAdpcmTextNull, the
// last one AdpcmGetErrorText accepts.
constexpr const char* kErrorTexts[] = {
    "The request completed successfully.",
    "Wrong Adpcm library version.",
    "You must call Adpcm_Init() first.",
    "PcmSize parameter must be even (Pcm samples are 16 bits).",
    "PcmSize parameter must not be 0.",
    "PcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "Frequency parameter must not be NULL.",
    "AdpcmSize parameter must not be 0.",
    "AdpcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "fStereo parameter must not be NULL.",
    "StreamDatas parameter must not be NULL.",
    "File is not a valid VKT file.",
    "Invalid VKT file version.",
    "Unknown ErrorCode parameter",
    "szOutStr parameter must not be NULL.",
};

bool Enabled() { return g_enabled.load(std::memory_order_acquire); }

// Bit 8 is the sign; bits 4, 2 and 1 add the whole, half and quarter step to a fixed eighth. With
// step 16, code 5 gives 2 + 16 + 4 = 22 and code 13 gives -22. The shifts round down, and both
// directions must round alike or the decoder drifts from the encoder.
int Delta(int code, int step) {
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  return (code & 8) ? -delta : delta;
}

// The sign bit is masked off, so only the size of the change moves the step. The clamp keeps the
// index inside the 89 entries: from index 0, code 7 leads to index 8 and step 16, while code 0
// stays at index 0.
void NextStep(int code, int& index, int& step) {
  index = std::clamp(index + kIndexTable[code & 7], 0, 88);
  step = kStepTable[index];
}

// `bytes` holds the whole header: the callers have checked its length.
VktHeader ReadHeader(const void* bytes) {
  // The fields are read one by one in stored order, which must stay the order WriteHeader uses.
  CByteReader in(bytes, kVktHeaderBytes);
  VktHeader header;
  in.Bytes(header.magic, sizeof header.magic);
  in.Bytes(header.version, sizeof header.version);
  header.frames = in.U32();
  header.rate = in.U32();
  header.firstLeft = in.I32();
  header.firstRight = in.I32();
  header.stereo = in.U32();
  return header;
}

void WriteHeader(const VktHeader& header, void* bytes) {
  CByteWriter out;
  out.Bytes(header.magic, sizeof header.magic);
  out.Bytes(header.version, sizeof header.version);
  out.U32(header.frames);
  out.U32(header.rate);
  out.I32(header.firstLeft);
  out.I32(header.firstRight);
  out.U32(header.stereo);
  std::memcpy(bytes, out.Data().data(), kVktHeaderBytes);
}

int CheckHeader(const VktHeader& header) {
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return kAdpcmNotVkt;
  if (std::memcmp(header.version, "1.20", 4) != 0) return kAdpcmBadVktVersion;
  return kAdpcmOk;
}

uint32_t Channels(uint32_t stereo) { return (stereo & 1) ? 2 : 1; }

// Code bytes of `frames` frames; 64-bit so that no frame count wraps it.
uint64_t CodeBytes(uint32_t frames, uint32_t stereo) { return (uint64_t(frames) * Channels(stereo) + 1) / 2; }

// Refuses a header that promises more codes than the file holds: three mono frames need (3 + 1) /
// 2 = 2 code bytes after the header. The INT32_MAX limit also lets AdpcmGetInfo compute the PCM
// size in 32 bits without wrapping.
int CheckLength(const VktHeader& header, size_t available) {
  const uint64_t pcmBytes = uint64_t(header.frames) * Channels(header.stereo) * 2;
  if (pcmBytes > INT32_MAX || kVktHeaderBytes + CodeBytes(header.frames, header.stereo) > available) {
    return kAdpcmNotVkt;
  }
  return kAdpcmOk;
}

// The code is applied with the step in force before it; NextStep then sets the step for the
// channel's next code. Swapping the two would decode every later sample differently from what
// EncodeSample assumed.
int16_t DecodeCode(int code, VktDecoder& state, int channel) {
  // The predictor is never clamped, and a damaged file may drive it past
  // 32 bits: it wraps in unsigned arithmetic, which keeps the low 16 bits
  // (the sample) that any wider sum would give.
  const uint32_t predictor = uint32_t(state.predictor[channel]) + uint32_t(Delta(code, state.step[channel]));
  state.predictor[channel] = int32_t(predictor);
  NextStep(code, state.stepIndex[channel], state.step[channel]);
  return int16_t(uint16_t(predictor));
}

// Decodes up to `frames` frames; fewer when the codes run out.
uint32_t DecodeFrames(int16_t* out, VktDecoder& state, uint32_t frames) {
  uint32_t done = 0;
  // A stereo byte is one whole frame, left in the high half and right in the low half, so this
  // branch needs no phase.
  if (state.stereo & 1) {
    for (; done < frames && state.data < state.dataEnd; ++done) {
      const int byte = *state.data++;
      *out++ = DecodeCode(byte >> 4, state, 0);
      *out++ = DecodeCode(byte & 15, state, 1);
    }
    return done;
  }
  for (; done < frames; ++done) {
    int code;
    // A mono byte holds two frames, the earlier one in the high half. The byte and the phase live
    // in the state, so a call may stop between them: three frames from two bytes leave the last
    // low half for the next call, even if the data pointer has been changed meanwhile. Only phase
    // 0 needs a new byte, hence the end test here alone.
    if (state.phase == 0) {
      if (state.data >= state.dataEnd) break;
      state.byte = *state.data++;
      code = state.byte >> 4;
    } else {
      code = state.byte & 15;
    }
    state.phase ^= 1;
    *out++ = DecodeCode(code, state, 0);
  }
  return done;
}

// The state keeps pointers into the caller's memory, which must stay valid while decoding goes on.
// The header's first samples seed the predictors, just as StartEncoder seeded its own from them.
void StartDecoder(const VktHeader& header, const uint8_t* codes, const uint8_t* end, VktDecoder& state) {
  state = VktDecoder{};
  state.stereo = header.stereo & 1;
  state.data = codes;
  state.dataEnd = end;
  state.rate = header.rate;
  state.frames = state.framesLeft = header.frames;
  state.predictor[0] = header.firstLeft;
  state.predictor[1] = header.firstRight;
  state.step[0] = state.step[1] = kStepTable[0];
}

// One sample of one channel; gives the code, the predictor never leaving 16 bits.
int EncodeSample(int sample, VktEncoder& state, int channel) {
  int& predictor = state.predictor[channel];
  const int step = state.step[channel];
  // The gap between two 16-bit values can need 17 bits: from -32768 to 32767 it is 65535, cut here
  // to 32767. The following samples close what remains.
  const int difference = std::clamp(sample - predictor, -32768, 32767);
  int code = difference < 0 ? 8 : 0;
  int magnitude = difference < 0 ? -difference : difference;
  // Takes the whole, half and quarter step in turn from what is left. With step 16 and a
  // difference of 23, the whole step leaves 7, the half (8) does not fit and the quarter (4) does:
  // code 5, which Delta turns into 22.
  if (magnitude >= step) {
    code |= 4;
    magnitude -= step;
  }
  if (magnitude >= step >> 1) {
    code |= 2;
    magnitude -= step >> 1;
  }
  if (magnitude >= step >> 2) code |= 1;
  int next = predictor + Delta(code, step);
  // The eighth that Delta adds can push the predictor over the edge even for a perfect match. At
  // 32767 with step 16, code 0 gives 32769; the table replaces it with code 9, which moves by -6
  // to 32761. Without this the decoder's 16-bit sample would wrap to the opposite sign.
  while (next >= 32768 || next < -32768) {
    code = next >= 32768 ? kOverflowCode[code] : kUnderflowCode[code];
    next = predictor + Delta(code, step);
  }
  // The predictor takes the value the decoder will reach, not the true sample, so a rounding error
  // is part of the next difference instead of adding up.
  predictor = next;
  state.difference[channel] = difference;
  state.code[channel] = uint8_t(code);
  NextStep(code, state.stepIndex[channel], state.step[channel]);
  return code;
}

// The first code of a pair waits in `pending` and nothing is written until the second arrives:
// codes 5 and 9 become the byte 0x59. DecodeFrames takes the high half first to match.
void PutNibble(VktEncoder& state, int code) {
  if (state.phase == 0) {
    state.pending = uint8_t(code << 4);
    state.phase = 1;
  } else {
    *state.output++ = uint8_t(state.pending | code);
    state.pending = 0;
    state.phase = 0;
  }
}

int CheckEncodeBuffers(const int16_t* samples, uint32_t pcmBytes, const void* output) {
  if (!samples) return kAdpcmPcmBufferNull;
  if (pcmBytes == 0) return kAdpcmPcmSizeZero;
  if (!output) return kAdpcmAdpcmBufferNull;
  return kAdpcmOk;
}

// A stereo frame is four bytes; a lone mono byte holds no sample at all.
int CheckEncodeFrames(uint32_t pcmBytes, uint32_t stereo) {
  // Six stereo bytes would be one and a half frames and are refused. Passing this check also
  // guarantees the first frame that StartEncoder reads.
  if ((stereo & 1) && pcmBytes % 4 != 0) return kAdpcmPcmSizeOdd;
  if (!(stereo & 1) && pcmBytes < 2) return kAdpcmPcmSizeZero;
  return kAdpcmOk;
}

// Writes the header and prepares the state; `versionFormat` differs between
// the two encoders but gives the same text.
void StartEncoder(VktEncoder& state, const int16_t* samples, uint32_t pcmBytes, void* output, uint32_t rate,
                  uint32_t stereo, const char* versionFormat) {
  state = VktEncoder{};
  state.stereo = stereo & 1;
  state.rate = rate;
  state.framesLeft = state.stereo ? pcmBytes / 4 : pcmBytes / 2;
  // The first frame goes into the header as the starting predictor and is still encoded like the
  // others; its difference is 0, so it gets code 0, and Delta(0, 7) is 0.
  state.predictor[0] = samples[0];
  state.predictor[1] = state.stereo ? samples[1] : 0;
  state.step[0] = state.step[1] = kStepTable[0];

  VktHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  char version[8];
  std::snprintf(version, sizeof version, versionFormat, 1, 20);
  // Copies the four characters "1.20" without the terminator, the same four that CheckHeader
  // compares.
  std::memcpy(header.version, version, 4);
  header.frames = state.framesLeft;
  header.rate = rate;
  header.firstLeft = state.predictor[0];
  header.firstRight = state.predictor[1];
  header.stereo = state.stereo;
  WriteHeader(header, output);
  state.output = static_cast<uint8_t*>(output) + sizeof header;
}

void EncodeAll(VktEncoder& state, const int16_t* samples) {
  if (state.stereo) {
    for (; state.framesLeft > 0; --state.framesLeft, samples += 2) {
      const int left = EncodeSample(samples[0], state, 0);
      *state.output++ = uint8_t(left << 4 | EncodeSample(samples[1], state, 1));
    }
    return;
  }
  for (; state.framesLeft > 0; --state.framesLeft) PutNibble(state, EncodeSample(*samples++, state, 0));
  // An odd number of mono frames leaves half a byte waiting; a zero code fills it so that it gets
  // written. The decoder does not play the filler, because the frame count in the header ends
  // before it.
  if (state.phase) PutNibble(state, 0);
}

}  // namespace

int AdpcmInit(int32_t check) {
  if (check != kAdpcmCheckNumber) return kAdpcmWrongVersion;
  // The release store pairs with the acquire load in Enabled. A wrong check number returns earlier
  // and leaves the flag as it was.
  g_enabled.store(true, std::memory_order_release);
  return kAdpcmOk;
}

int AdpcmGetErrorText(int code, char* text, size_t capacity) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (code < 0 || code > kAdpcmTextNull) return kAdpcmUnknownError;
  if (!text || capacity == 0) return kAdpcmTextNull;
  // A text longer than the buffer is cut, and snprintf still ends it with a terminator.
  std::snprintf(text, capacity, "Adpcm Error : %s", kErrorTexts[code]);
  return kAdpcmOk;
}

int AdpcmGetInfo(const void* header, size_t available, uint32_t* pcmBytes, uint32_t* rate, uint32_t* stereo) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!header) return kAdpcmAdpcmBufferNull;
  if (!pcmBytes) return kAdpcmPcmSizeNull;
  if (!rate) return kAdpcmFrequencyNull;
  if (!stereo) return kAdpcmStereoNull;
  if (available < kVktHeaderBytes) return kAdpcmNotVkt;
  const VktHeader fields = ReadHeader(header);
  if (const int result = CheckHeader(fields); result != kAdpcmOk) return result;
  // The outputs are written only after every check has passed, so a failed call leaves them
  // untouched.
  if (const int result = CheckLength(fields, available); result != kAdpcmOk) return result;
  *pcmBytes = fields.frames * Channels(fields.stereo) * 2;
  *rate = fields.rate;
  *stereo = fields.stereo & 1;
  return kAdpcmOk;
}

// Unlike AdpcmGetInfo, this does not require all the codes to be present: the header alone is
// enough to open, and AdpcmSetDecoderData can supply the codes in pieces.
int AdpcmOpenDecoder(const void* header, size_t available, VktDecoder* state) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!header) return kAdpcmAdpcmBufferNull;
  if (!state) return kAdpcmStateNull;
  if (available < kVktHeaderBytes) return kAdpcmNotVkt;
  const VktHeader fields = ReadHeader(header);
  if (const int result = CheckHeader(fields); result != kAdpcmOk) return result;
  const auto* bytes = static_cast<const uint8_t*>(header);
  StartDecoder(fields, bytes + kVktHeaderBytes, bytes + available, *state);
  return kAdpcmOk;
}

// Only the data range changes; predictors, steps, phase and remaining frames carry on. Codes not
// yet read from the previous range are skipped, so switch once AdpcmDecode has used it up.
void AdpcmSetDecoderData(VktDecoder& state, const void* data, size_t bytes) {
  state.data = static_cast<const uint8_t*>(data);
  state.dataEnd = state.data + bytes;
}

int AdpcmDecode(int16_t** output, VktDecoder* state, uint32_t framesWanted, uint32_t* shortfall) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!output || !*output) return kAdpcmPcmSizeZero;
  if (!state) return kAdpcmAdpcmBufferNull;
  // Stops at the request, the end of the stream or the end of the data, whichever comes first.
  // With 1000 frames wanted and 600 left, 600 are decoded, `*output` moves past them and the
  // shortfall is 400.
  const uint32_t done = DecodeFrames(*output, *state, std::min(framesWanted, state->framesLeft));
  state->framesLeft -= done;
  *output += done * Channels(state->stereo);
  if (shortfall) *shortfall = framesWanted - done;
  return kAdpcmOk;
}

int AdpcmDecodeAll(const void* file, size_t available, int16_t* output) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!file) return kAdpcmAdpcmBufferNull;
  if (available < kVktHeaderBytes) return kAdpcmNotVkt;
  if (std::memcmp(file, "\0\0\0\0", 4) == 0) return kAdpcmPcmSizeZero;
  if (!output) return kAdpcmAdpcmBufferNull;
  const VktHeader header = ReadHeader(file);
  if (const int result = CheckLength(header, available); result != kAdpcmOk) return result;
  const auto* bytes = static_cast<const uint8_t*>(file);
  VktDecoder state;
  StartDecoder(header, bytes + kVktHeaderBytes, bytes + available, state);
  // No output size is passed in: the caller must provide room for every frame of every channel,
  // the byte count AdpcmGetInfo reports.
  DecodeFrames(output, state, state.frames);
  return kAdpcmOk;
}

// AdpcmEncode demands exactly this size: 1000 PCM bytes give 250 + 33 = 283.
int AdpcmGetEncodeSize(uint32_t pcmBytes, uint32_t* adpcmBytes, uint32_t stereo) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (pcmBytes == 0) return kAdpcmPcmSizeZero;
  if ((stereo & 1) && pcmBytes % 4 != 0) return kAdpcmPcmSizeOdd;
  if (!adpcmBytes) return kAdpcmAdpcmSizeNull;
  *adpcmBytes = pcmBytes / 4 + 33;
  return kAdpcmOk;
}

int AdpcmEncode(const int16_t* samples, uint32_t pcmBytes, void* output, uint32_t outputBytes, uint32_t rate,
                uint32_t stereo) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (const int result = CheckEncodeBuffers(samples, pcmBytes, output); result != kAdpcmOk) return result;
  // The size must match exactly; a larger buffer is refused as well.
  if (outputBytes == 0 || outputBytes != pcmBytes / 4 + 33) return kAdpcmAdpcmSizeZero;
  if (const int result = CheckEncodeFrames(pcmBytes, stereo); result != kAdpcmOk) return result;
  VktEncoder state;
  StartEncoder(state, samples, pcmBytes, output, rate, stereo, "%d.%02d");
  EncodeAll(state, samples);
  return kAdpcmOk;
}

// Writes the header at once and remembers where the codes go, so `output` must stay valid until
// AdpcmEncodeStream has run. Its size is not passed in; AdpcmGetEncodeSize tells how much to
// allocate.
int AdpcmOpenEncoder(VktEncoder* state, const int16_t* samples, uint32_t pcmBytes, void* output, uint32_t rate,
                     uint32_t stereo) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!state) return kAdpcmStateNull;
  if (const int result = CheckEncodeBuffers(samples, pcmBytes, output); result != kAdpcmOk) return result;
  if (const int result = CheckEncodeFrames(pcmBytes, stereo); result != kAdpcmOk) return result;
  StartEncoder(*state, samples, pcmBytes, output, rate, stereo, "%1d.%02d");
  return kAdpcmOk;
}

int AdpcmEncodeStream(VktEncoder* state, const int16_t* samples) {
  if (!Enabled()) return kAdpcmNotInitialized;
  if (!state) return kAdpcmStateNull;
  if (!samples) return kAdpcmPcmBufferNull;
  // Encodes all the frames counted at opening in one go, so `samples` must hold them all, the
  // first frame included. The count is then 0 and a further call writes nothing.
  EncodeAll(*state, samples);
  return kAdpcmOk;
}
