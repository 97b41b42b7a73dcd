#pragma once

namespace plat {

// Whether the processor runs AVX2 instructions. The pixel loops that have an
// AVX2 build ask this at their first use rather than leaving the choice to
// the loader, whose choice runs before a sanitizer's runtime is up.
inline bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

// Whether the processor runs the AVX-512 instructions of the byte-permuting
// loops: the foundation, byte and word lanes, 256-bit forms, and byte
// permutations across registers.
inline bool HasAvx512Vbmi() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace plat
