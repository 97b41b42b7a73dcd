#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>

#include "sound/SoundCallbacks.h"

class CFileManager;

// An Ogg Vorbis sound decoded by libvorbisfile from a file-manager handle,
// loaded whole or streamed alike.
struct OggContext {
  explicit OggContext(CFileManager* files) : files(files) {}

  CFileManager* files;
  int handle = -1;
  OggVorbis_File vorbis{};
  bool opened = false;
};

// Gives channels x samples x 2 bytes of 16-bit PCM.
int OggOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
            void* context);
int OggRead(void* destination, uint32_t count, void* context);
// Mode 1 only: a raw seek to `offset`; gives the offset, or 0 on failure.
int OggSeek(int offset, int mode, void* context);
int OggClose(void* context);

// What libvorbisfile reads the handle with.
extern const ov_callbacks kOggFileManagerCallbacks;

inline constexpr SoundCallbacks kOggCallbacks = {OggOpen, OggRead, OggSeek, OggClose};
