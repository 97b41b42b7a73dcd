#pragma once

#include <benchmark/benchmark.h>

#include "platform/d3d/Device3D.h"

// Takes every call and draws nothing: what the callers of a device cost
// alone. Counts the vertices it was given.
class NullDevice : public plat::IDevice3D {
 public:
  NullDevice() : IDevice3D(plat::FullCaps()) {}
  void Clear(uint32_t, uint32_t, float) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void DrawPrimitive(uint32_t, uint32_t, const plat::TLVertex* vertices, uint32_t count, uint32_t) override {
    if (count > 0) benchmark::DoNotOptimize(vertices[count - 1]);
    drawn += count;
  }
  uint64_t drawn = 0;
};
