#pragma once

#include <cstdint>

// The callbacks through which the sound library reads a sound it does not
// open itself; each takes the caller's context last.

// Opens the source, leaves it at the first PCM byte and gives its format;
// nonzero on success.
using SoundOpenCallback = int (*)(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits,
                                  uint32_t* channels, void* user);
// Nonzero when exactly `count` bytes were produced.
using SoundReadCallback = int (*)(void* destination, uint32_t count, void* user);
// Streams only; the new position (or the format's own answer), -1 for another mode.
using SoundSeekCallback = int (*)(int offset, int mode, void* user);
using SoundCloseCallback = int (*)(void* user);

// Seek modes of the stream callbacks.
constexpr int kSoundSeekStart = 1;
constexpr int kSoundSeekCurrent = 2;
constexpr int kSoundSeekEnd = 4;

// One format's callbacks.
struct SoundCallbacks {
  SoundOpenCallback open;
  SoundReadCallback read;
  SoundSeekCallback seek;  // null for formats that only load whole
  SoundCloseCallback close;
};
