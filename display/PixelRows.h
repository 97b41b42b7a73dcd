#pragma once

#include <cstdint>

// The per-pixel loops that run over whole frames, one row per call. Pixels
// may sit at any address; `count` is in pixels. Each set is the same source
// built for one instruction set: the portable build runs everywhere, the
// AVX2 build only where the processor has it.
struct CPixelRows {
  // 5-6-5 and 5-5-5 pixels to 8-8-8 ones (red in bits 16-23): each channel's
  // bits at the top of its byte, the low bits zero, `fill` ORed in.
  void (*widen565)(uint8_t* to, const uint8_t* from, int count, uint32_t fill);
  void (*widen555)(uint8_t* to, const uint8_t* from, int count, uint32_t fill);
  // 8-8-8 pixels (top byte not read) to 5-6-5 and 5-5-5 ones by dropping
  // the low bits of each channel, `fill` ORed in.
  void (*narrow565)(uint8_t* to, const uint8_t* from, int count, uint32_t fill);
  void (*narrow555)(uint8_t* to, const uint8_t* from, int count, uint32_t fill);
  // Copies every source pixel that is not `key`.
  void (*keyed16)(uint8_t* to, const uint8_t* from, int count, uint32_t key);
  void (*keyed32)(uint8_t* to, const uint8_t* from, int count, uint32_t key);
  // Saturating adds of 5-bit components: b to blue, r to red, and to green g
  // (5-5-5) or 2 x g (5-6-5); the top bit of a 5-5-5 pixel becomes 0.
  void (*add565)(uint8_t* pixels, int count, int r, int g, int b);
  void (*add555)(uint8_t* pixels, int count, int r, int g, int b);
  // A saturating add of the bytes of `add` to the bytes of every pixel.
  void (*add32)(uint8_t* pixels, int count, uint32_t add);
  // Constant-alpha blends of `from` into `to`, alpha 0 to 256: each field
  // (5-6-5, 5-5-5) or byte (32-bit) d becomes (d x (256 - alpha) + s x
  // alpha) / 256, truncated; 0 keeps `to`, 256 gives `from`. The top bit of
  // a 5-5-5 pixel becomes 0.
  void (*blend565)(uint8_t* to, const uint8_t* from, int count, int alpha);
  void (*blend555)(uint8_t* to, const uint8_t* from, int count, int alpha);
  void (*blend32)(uint8_t* to, const uint8_t* from, int count, int alpha);
};

const CPixelRows& PortablePixelRows();
// Null where the processor (or the build's target) has no AVX2.
const CPixelRows* Avx2PixelRows();
// The fastest set this processor runs, chosen once.
const CPixelRows& PixelRows();
