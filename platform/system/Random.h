#pragma once

#include <cstdint>

namespace plat {

// The classic 15-bit C runtime generator (state * 214013 + 2531011, bits
// 16-30 of the state). The game's random choices were made with this range
// and sequence; the host C library's rand has another range, so the engine
// keeps its own.
class CRandom15 {
 public:
  static constexpr int kMax = 0x7FFF;

  explicit CRandom15(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  // The next value, 0 to kMax.
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & kMax);
  }

 private:
  uint32_t m_state;
};

// The generator standing where the runtime's srand/rand stood. Like the
// multithreaded runtime's, its state belongs to the calling thread (each
// thread starts from seed 1), so a sound or movie thread neither races with
// the main thread nor shifts its sequence.
CRandom15& SharedRandom();

}  // namespace plat
