// mkogg: encodes a 16-bit PCM WAV file as Ogg Vorbis (the game's voices).

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/OggEncoder.h"
#include "tools/VktSound.h"

// Reads the WAV into PCM samples, encodes them in memory and writes the Ogg bytes. The output is
// opened even when the encoder returns nothing; that empty result is reported as a write failure,
// with status 1, like a failed write or flush.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: mkogg IN.wav OUT.ogg    8 or 16-bit PCM, mono or stereo, to Ogg Vorbis\n", stderr);
    return 2;
  }
  vkt::Pcm pcm;
  std::string error;
  if (!vkt::ReadWave(argv[1], pcm, error)) {
    std::fprintf(stderr, "mkogg: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> ogg = EncodeOgg(pcm.samples, int(pcm.channels), long(pcm.rate));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (ogg.empty() || !out.write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size())) ||
      !out.flush()) {
    std::fprintf(stderr, "mkogg: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
