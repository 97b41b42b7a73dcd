#pragma once

#include <cstdint>
#include <vector>

#include "sound/Adpcm.h"
#include "sound/SoundCallbacks.h"

class CFileManager;

// A VKT sound read through the file manager: loaded whole (the file is read
// into memory and decoded at once) or streamed (codes read and decoded one
// portion at a time).
struct VktContext {
  explicit VktContext(CFileManager* files) : files(files) {}

  CFileManager* files;
  int handle = -1;
  std::vector<uint8_t> file;  // whole loads only
  uint32_t pcmBytes = 0;
  uint32_t bits = 16;
  uint32_t channels = 1;
  VktDecoder decoder;
  uint8_t header[kVktHeaderBytes] = {};
  bool headerPending = false;
};

int VktLoadOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context);
// Decodes the whole file; `count` must be the PCM size the open gave.
int VktLoadRead(void* destination, uint32_t count, void* context);
int VktStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                  void* context);
int VktStreamRead(void* destination, uint32_t count, void* context);
// Modes 1, 2, 4 seek the file; 1 on success, 0 on failure, -1 for another mode.
int VktStreamSeek(int offset, int mode, void* context);
int VktClose(void* context);

inline constexpr SoundCallbacks kVktLoadCallbacks = {VktLoadOpen, VktLoadRead, nullptr, VktClose};
inline constexpr SoundCallbacks kVktStreamCallbacks = {VktStreamOpen, VktStreamRead, VktStreamSeek, VktClose};
