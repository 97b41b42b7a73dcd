#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <xvid.h>

#include "sound/Adpcm.h"
#include "tools/Jpeg.h"
#include "video/YvmPacing.h"
#include "video/YvmWriter.h"

// Movies built by the tests: pictures as JPEG or IX, sound as one VKT stream
// cut into frame 0's 32 portions and one portion per later frame.
namespace moviefixtures {

// R, G, B bytes: a gradient that differs per frame.
inline std::vector<uint8_t> Picture(int width, int height, int frame) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = uint8_t(y * 255 / std::max(1, height - 1));
      p[2] = uint8_t(frame * 37);
    }
  }
  return rgb;
}

inline std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> bytes;
  std::string error;
  jpeg::Compress(rgb.data(), width, height, 95, bytes, error);
  return bytes;
}

// B, G, R rows (the player's default colour order) of a JPEG, decoded apart.
inline std::vector<uint8_t> DecodeJpegBgr(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  std::string error;
  jpeg::Decompress(stream.data(), stream.size(), width, height, pixels, error);
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// MPEG-4 payloads, one per picture (B, G, R, A rows), without B-frames; the
// first carries the stream's header.
inline std::vector<std::vector<uint8_t>> EncodeXvid(const std::vector<std::vector<uint8_t>>& pictures, int width,
                                                    int height) {
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_enc_create_t create{};
  create.version = XVID_VERSION;
  create.width = width;
  create.height = height;
  create.fincr = 1;
  create.fbase = 25;
  create.max_key_interval = 100;
  create.max_bframes = 0;
  std::vector<std::vector<uint8_t>> payloads;
  if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0) return payloads;
  std::vector<uint8_t> stream(size_t(width) * size_t(height) * 4 + 4096);
  for (const auto& bgra : pictures) {
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.bitstream = stream.data();
    frame.length = int(stream.size());
    frame.input.csp = XVID_CSP_BGRA;
    frame.input.plane[0] = const_cast<uint8_t*>(bgra.data());
    frame.input.stride[0] = width * 4;
    frame.type = XVID_TYPE_AUTO;
    frame.quant = 2;
    const int bytes = xvid_encore(create.handle, XVID_ENC_ENCODE, &frame, nullptr);
    payloads.emplace_back(stream.begin(), stream.begin() + std::max(0, bytes));
  }
  xvid_encore(create.handle, XVID_ENC_DESTROY, nullptr, nullptr);
  return payloads;
}

// One VKT stream of (frames + 31) portions of `portionBytes` code bytes.
struct Sound {
  std::vector<uint8_t> vkt;  // header and codes
  int portionBytes = 0;
  bool stereo = false;

  const uint8_t* Codes() const { return vkt.data() + kVktHeaderBytes; }
  std::vector<uint8_t> Chunk(int frame) const {
    if (frame == 0) return {vkt.begin(), vkt.begin() + kVktHeaderBytes + 32 * portionBytes};
    const uint8_t* at = Codes() + size_t(31 + frame) * size_t(portionBytes);
    return {at, at + portionBytes};
  }
  // The whole stream decoded at once.
  std::vector<uint8_t> Pcm() const {
    uint32_t bytes = 0, rate = 0, isStereo = 0;
    AdpcmGetInfo(vkt.data(), vkt.size(), &bytes, &rate, &isStereo);
    std::vector<uint8_t> pcm(bytes);
    AdpcmDecodeAll(vkt.data(), vkt.size(), reinterpret_cast<int16_t*>(pcm.data()));
    return pcm;
  }
};

inline Sound MakeSound(int frames, int portionBytes, bool stereo, int rate = 22050) {
  AdpcmInit(kAdpcmCheckNumber);
  const size_t codes = size_t(frames + 31) * size_t(portionBytes);
  const size_t samples = codes * 2;  // a code byte holds 2 mono samples or 1 stereo pair
  std::vector<int16_t> pcm(samples);
  for (size_t i = 0; i < samples; ++i) pcm[i] = int16_t(9000 * std::sin(double(i) * 0.031) + 3000 * std::sin(double(i) * 0.17));
  Sound sound;
  sound.portionBytes = portionBytes;
  sound.stereo = stereo;
  const uint32_t pcmBytes = uint32_t(samples * 2);
  sound.vkt.resize(pcmBytes / 4 + 33);
  AdpcmEncode(pcm.data(), pcmBytes, sound.vkt.data(), uint32_t(sound.vkt.size()), uint32_t(rate), stereo ? 1 : 0);
  sound.vkt.resize(kVktHeaderBytes + codes);
  return sound;
}

// A frame timer the test ticks by hand.
struct TimerLog {
  std::mutex lock;
  std::function<void()> tick;
  uint32_t period = 0;
  int starts = 0;

  // One period passed; the tick runs on the caller's thread.
  void Tick() {
    std::lock_guard<std::mutex> guard(lock);
    if (tick) tick();
  }
};

class FakeTimer : public IYvmFrameTimer {
 public:
  explicit FakeTimer(std::shared_ptr<TimerLog> log) : m_log(std::move(log)) {}
  uint32_t Start(uint32_t period, std::function<void()> tick) override {
    std::lock_guard<std::mutex> guard(m_log->lock);
    m_log->tick = std::move(tick);
    m_log->period = period;
    return uint32_t(++m_log->starts);
  }
  void Stop(uint32_t) override {
    std::lock_guard<std::mutex> guard(m_log->lock);
    m_log->tick = nullptr;
  }

 private:
  std::shared_ptr<TimerLog> m_log;
};

}  // namespace moviefixtures
