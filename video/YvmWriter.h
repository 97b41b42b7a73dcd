#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds a movie in the engine's chunked format: the 64-byte header, then
// one record per frame of tagged chunks, each padded to a multiple of 4.
// The movie builder and the tests write their movies with it.
class CYvmWriter {
 public:
  struct Header {
    int width = 0, height = 0;
    int period = 0;  // frame rate = 200 / period; 0 plays at 15 frames per second
    int trackCount = 0;
    bool soundPresent = false;
    bool rgbOrder = false;
  };

  explicit CYvmWriter(const Header& header);

  void BeginFrame();
  void AddChunk(const char tag[2], int channel, const std::vector<uint8_t>& payload);
  // False when the record outgrows the format's 24-bit record size.
  bool EndFrame();

  // The movie's bytes, with the number of frames written in the header.
  const std::vector<uint8_t>& Bytes();
  bool WriteFile(const std::string& path);

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_frameStart = 0;
  int m_frames = 0;
};
