#pragma once

#include <cstdint>
#include <cstring>

#include "base/Processor.h"

// A processor that answers the CPUID leaves identification reads: the vendor
// text of leaf 0, EAX (signature) and EDX (standard flags) of leaf 1, and EDX
// (extended flags) of leaf 0x80000001. Any other leaf answers zeros.
inline CpuidSource FakeCpuid(const char* vendor, uint32_t signature, uint32_t standard, uint32_t extended = 0) {
  CpuidSource cpu;
  cpu.present = true;
  cpu.query = [=](uint32_t leaf) {
    CpuidRegisters r;
    if (leaf == 0) {
      std::memcpy(&r.ebx, vendor, 4);
      std::memcpy(&r.edx, vendor + 4, 4);
      std::memcpy(&r.ecx, vendor + 8, 4);
    } else if (leaf == 1) {
      r.eax = signature;
      r.edx = standard;
    } else if (leaf == 0x80000001) {
      r.edx = extended;
    }
    return r;
  };
  return cpu;
}
