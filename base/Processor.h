#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Processor identification, speed measurement and the engine clock.
//
// Identification reads CPUID through a CpuidSource so that the tables of
// vendor, family and model can be checked against made-up processors.

// The processor type code (0 to 25, see GetCpuName) and the feature word that
// the rasterizer and the 3D routines choose their variants by; both are set
// once by DetectCpu before main.
extern int CpuType;
extern uint32_t CpuFeatures;

// Feature bits the engine tests.
inline constexpr uint32_t kCpuTsc = 0x10;
inline constexpr uint32_t kCpuMmxExt = 0x400000;
inline constexpr uint32_t kCpuMmx = 0x800000;
inline constexpr uint32_t kCpuFxsr = 0x1000000;
inline constexpr uint32_t kCpuSse = 0x2000000;
inline constexpr uint32_t kCpuSse2 = 0x4000000;
inline constexpr uint32_t kCpu3dNow = 0x80000000;

struct CpuidRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Where CPUID answers come from: the host processor or a test's table.
struct CpuidSource {
  bool present = false;  // the CPUID instruction exists
  std::function<CpuidRegisters(uint32_t leaf)> query;
};

const CpuidSource& HostCpuid();

bool HasCpuid(const CpuidSource& cpu);
// 0 "GenuineIntel", 1 "CyrixInstead", 2 "AuthenticAMD", -1 anything else.
int GetCpuVendor(const CpuidSource& cpu);
// Stepping, model, family and processor type: the low 16 bits of leaf 1's EAX.
uint16_t GetCpuSignature(const CpuidSource& cpu);
// The standard flags of leaf 1 without bit 31; for AMD the extended flags
// (leaf 0x80000001) with SSE and SSE2 (bits 25, 26) from the standard ones.
// Bit 22 follows bit 25 in both.
uint32_t GetCpuFeatures(const CpuidSource& cpu);

struct CpuIdentity {
  int type = 0;
  uint32_t features = 1;  // the floating-point unit alone when nothing better is known
};

// The type code and adjusted feature word of the processor `cpu` describes.
// The operating system is taken to support SSE whenever the processor has it.
CpuIdentity IdentifyCpu(const CpuidSource& cpu);

// Fills CpuType and CpuFeatures from the host processor, once per process.
void DetectCpu();

// The display name of a type code; "Unknown" outside the table.
const char* CpuTypeName(int type);
// The name of CpuType, or an empty text when the processor has no CPUID.
std::string GetCpuName();

// Result of a clock-rate measurement.
struct CpuSpeed {
  // Time-stamp-counter cycles over all samples: 64 bits, since twenty samples
  // of a processor above 3.58 GHz pass 2^32.
  uint64_t cycles = 0;
  uint32_t microseconds = 0;  // sampled time over all samples
  uint32_t mhz = 0;           // cycles / microseconds, truncated
  uint32_t mhzRounded = 0;    // the same, rounded at 6 tenths (see FinishCpuSpeed)
};

struct CpuSample {
  uint32_t cycles = 0;
  uint32_t microseconds = 0;
};
using CpuSampler = std::function<CpuSample()>;

// Takes samples until three in a row agree within 3 MHz or 20 were taken,
// and fills `speed` from their totals.
CpuSpeed& MeasureCpuSpeed(CpuSpeed& speed, const CpuSampler& takeSample);
// The same with the current sampler (by default about 63 ms of the host's
// time-stamp counter per sample).
CpuSpeed& MeasureCpuSpeed(CpuSpeed& speed);
// Replaces the sampler (tests, so that start-up costs no time); an empty
// function restores the host's.
void SetCpuSampler(CpuSampler sampler);

// One sample's megahertz, rounded up when the remainder exceeds half the divisor.
uint32_t SampleMhz(const CpuSample& sample);
// Sets mhz and mhzRounded from the totals. Rounding goes up from 6, not 5, at
// both the hundredths and the tenths: 733.9 MHz gives 733 and 734.
void FinishCpuSpeed(CpuSpeed& speed);

// The rounded clock rate in MHz, measured anew, or 0 without a time-stamp counter.
int GetCpuSpeed();

// The engine clock: seconds since an arbitrary origin on a monotonic clock;
// callers use differences.
double GetClockTime();

// Replaces the clock (tests drive time by hand); null restores the monotonic
// clock. Returns the previous source.
using ClockSource = double (*)();
ClockSource SetClockSource(ClockSource source);
