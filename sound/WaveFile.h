#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/MmioFile.h"
#include "sound/SoundCallbacks.h"

class CBigFile;

// PCM read from the "fmt " chunk; a longer chunk (an extensible format) is
// read as far as the context has room and the rest skipped.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// Room for the format chunk: the game's sound files keep a whole PCM record
// with its extra-size word, the library's own reader a record without.
constexpr size_t kGameWaveFormatBytes = 24;
constexpr size_t kLibraryWaveFormatBytes = 20;

// One open WAVE file, made per load or stream by its owner.
struct WaveContext {
  explicit WaveContext(size_t formatCapacity) : formatCapacity(formatCapacity) {}

  std::unique_ptr<plat::CMmioFile> file;
  plat::RiffChunk riff;
  plat::RiffChunk chunk;
  uint32_t formatBytes = 0;
  uint32_t dataBytes = 0;
  uint8_t format[kGameWaveFormatBytes] = {};
  size_t formatCapacity;
  // The library's reader: the archive current at the first open, which
  // later opens of the same sound use again.
  CBigFile* archive = nullptr;
  bool firstOpen = true;
};

// The game's WAV callbacks: the name is a sound file read through the file
// manager's input procedure (see FastIoProc.h).
int GameWaveOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                 void* context);
// The library's WAV callbacks: the name is already an mmio name (see BigFileIoProc.h).
int LibraryWaveOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                    void* context);
// Shared by both: exactly `count` bytes or 0.
int WaveRead(void* destination, uint32_t count, void* context);
// Modes 1, 2, 4; the new position, or -1.
int WaveSeek(int offset, int mode, void* context);
int WaveClose(void* context);

// The format of an open context, as read from its "fmt " chunk.
WaveFormat GetWaveFormat(const WaveContext& context);

inline constexpr SoundCallbacks kGameWaveCallbacks = {GameWaveOpen, WaveRead, WaveSeek, WaveClose};
inline constexpr SoundCallbacks kLibraryWaveCallbacks = {LibraryWaveOpen, WaveRead, WaveSeek, WaveClose};
