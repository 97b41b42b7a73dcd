/*
 * Identifies an x86 processor through CPUID and measures its clock rate. DetectCpu fills the two
 * globals once; the type it finds is an index into kCpuNames, chosen by tables for each vendor.
 * The speed path adds up timed samples until three in a row agree, then rounds the totals. CPUID,
 * the sampler and the clock are passed in or replaceable, so the decisions can be run on prepared
 * values.
 */
#include "base/Processor.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/system/Time.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ENGINE_HAS_CPUID 1
#endif

// Both globals have constant initial values, set before any constructor runs, so they cannot
// overwrite what the probe stores during static initialisation.
int CpuType = 0;
uint32_t CpuFeatures = 0;

namespace {

// Intel type codes by family index (family and processor-type bits); 0 past the table.
constexpr std::array<int, 9> kIntelWithoutMmx = {1, 1, 2, 3, 4, 5, 7, 11, 0};
// Values are indices into kCpuNames: family 5 gives 6, the Pentium MMX, where the table above
// gives 5, the plain Pentium.
constexpr std::array<int, 10> kIntelWithMmx = {1, 1, 2, 3, 4, 6, 8, 9, 10, 0};

struct SignatureType {
  uint16_t familyModel;
  int type;
};
constexpr SignatureType kCyrixTypes[] = {{0x520, 22}, {0x440, 23}, {0x600, 24}, {0x540, 25}};
constexpr SignatureType kAmdTypes[] = {{0x400, 12}, {0x500, 13}, {0x510, 14}, {0x520, 15}, {0x530, 16},
                                       {0x560, 17}, {0x570, 18}, {0x580, 19}, {0x590, 20}, {0x610, 21}};

// The position is the type code used by the tables above, so a name inserted in the middle would
// shift the codes after it.
constexpr const char* kCpuNames[] = {
    "Unknown",           "Intel 8086",          "Intel 80286",        "Intel 80386",      "Intel 80486",
    "Intel Pentium",     "Intel Pentium MMX",   "Intel Pentium Pro",  "Intel Pentium II", "Intel Pentium III",
    "Intel Pentium IV",  "Intel Pentium Pro+",  "AMD 486/5X86",       "AMD K5 Model 0",   "AMD K5 Model 1",
    "AMD K5 Model 2",    "AMD K5 Model 3",      "AMD K6 Model 6",     "AMD K6 Model 7",   "AMD K6-2 Model 8",
    "AMD K6-III Model 9", "AMD K7 Model 1",     "Cyrix 6x86",         "Cyrix MediaGX",    "Cyrix 6x86MX / M II",
    "Cyrix GXm"};

enum Vendor { kIntel = 0, kCyrix = 1, kAmd = 2 };

template <size_t N>
int TypeBySignature(const SignatureType (&table)[N], uint16_t signature) {
  for (const SignatureType& row : table) {
    // The mask drops the stepping in the low four bits: 0x58C becomes 0x580 and gives type 19.
    if (row.familyModel == (signature & 0xFF0)) return row.type;
  }
  return 0;
}

template <size_t N>
int TypeByFamily(const std::array<int, N>& table, unsigned familyIndex) {
  return familyIndex < N ? table[familyIndex] : 0;
}

// `extendedModel` is bits 16-19 of leaf 1's EAX, which the 16-bit signature
// leaves out.
CpuIdentity IdentifyIntel(uint16_t signature, uint32_t extendedModel, uint32_t features) {
  const unsigned familyIndex = signature >> 8;
  if ((features & kCpuMmx) == 0) return {TypeByFamily(kIntelWithoutMmx, familyIndex), features};
  if ((features & kCpuSse) == 0) return {TypeByFamily(kIntelWithMmx, familyIndex), features};
  // Early Pentium III steppings report SSE they cannot run reliably. Current
  // processors share their low 16 bits (a 13th-generation Core is 0xB0671)
  // and are told apart by the extended model.
  if (extendedModel == 0 && (signature & 0xFF0) == 0x670 && (signature & 0xF) <= 1) {
    // Type 8 is the Pentium II, which fits the features left once SSE and the MMX extensions are
    // removed.
    return {8, features & ~(kCpuMmxExt | kCpuSse)};
  }
  // With SSE present the family no longer counts: SSE2 alone decides between types 10 and 9.
  return {(features & kCpuSse2) != 0 ? 10 : 9, features};
}

#ifdef ENGINE_HAS_CPUID
CpuidRegisters HostQuery(uint32_t leaf) {
  CpuidRegisters r;
  // Basic and extended leaves have separate upper limits. The mask picks the range, so leaf
  // 0x80000001 is checked against the limit reported by 0x80000000.
  const auto highestLeaf = static_cast<uint32_t>(__get_cpuid_max(leaf & 0x80000000u, nullptr));
  if (highestLeaf >= leaf) __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// About 63 ms: 3 ms to start on a fresh millisecond, then 60 ms counted.
CpuSample HostSample() {
  const uint32_t t0 = plat::TimeMilliseconds();
  uint32_t t1;
  // The differences are unsigned, so they stay right when the millisecond counter wraps between
  // two readings.
  while ((t1 = plat::TimeMilliseconds()) - t0 < 3) {
  }
  const auto c0 = static_cast<uint32_t>(__rdtsc());
  uint32_t t2;
  while ((t2 = plat::TimeMilliseconds()) - t1 < 60) {
  }
  const auto c1 = static_cast<uint32_t>(__rdtsc());
  // The low 32 bits of the counter are enough, as 60 ms at 4 GHz is 240 million cycles.
  // Milliseconds become microseconds because cycles per microsecond are MHz.
  return {c1 - c0, (t2 - t1) * 1000};
}
#else
CpuSample HostSample() { return {}; }
#endif

CpuSampler g_sampler;

double MonotonicClock() { return plat::ClockSeconds(); }
ClockSource g_clock = MonotonicClock;

uint32_t Quotient(uint64_t numerator, uint32_t divisor) {
  return divisor == 0 ? 0 : static_cast<uint32_t>(numerator / divisor);
}

// Runs detection during static initialisation, as the processor globals are
// read by routine tables that are built early.
struct CpuProbe {
  CpuProbe() { DetectCpu(); }
} g_cpuProbe;

}  // namespace

const CpuidSource& HostCpuid() {
#ifdef ENGINE_HAS_CPUID
  // Built on first use, so the probe can call this during static initialisation whatever the order
  // of other globals.
  static const CpuidSource host{__get_cpuid_max(0, nullptr) != 0, HostQuery};
#else
  static const CpuidSource host{};
#endif
  return host;
}

bool HasCpuid(const CpuidSource& cpu) { return cpu.present && cpu.query; }

int GetCpuVendor(const CpuidSource& cpu) {
  const CpuidRegisters r = cpu.query(0);
  char vendor[12];
  // CPUID returns the vendor text in the order EBX, EDX, ECX. The 12 bytes have no terminator,
  // hence the view with an explicit length.
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  const std::string_view text(vendor, sizeof vendor);
  if (text == "GenuineIntel") return kIntel;
  if (text == "CyrixInstead") return kCyrix;
  if (text == "AuthenticAMD") return kAmd;
  return -1;
}

uint16_t GetCpuSignature(const CpuidSource& cpu) { return static_cast<uint16_t>(cpu.query(1).eax); }

uint32_t GetCpuFeatures(const CpuidSource& cpu) {
  const uint32_t standard = cpu.query(1).edx;
  // Leaf 1 does not report 3DNow!, so whatever stands at that bit is cleared; only the AMD branch
  // below can set it.
  uint32_t features = standard & ~kCpu3dNow;
  if (GetCpuVendor(cpu) == kAmd) {
    // AMD's extended flags carry 3DNow! and the MMX extensions, but their
    // bits 25 and 26 are fast FXSAVE and 1 GB pages: SSE and SSE2 are read
    // where every vendor reports them.
    constexpr uint32_t kStandardOnly = kCpuSse | kCpuSse2;
    features = (cpu.query(0x80000001).edx & ~kStandardOnly) | (standard & kStandardOnly);
  }
  // SSE includes the MMX extensions, so their flag follows from it even where the processor does
  // not report them separately.
  if ((features & kCpuSse) != 0) features |= kCpuMmxExt;
  return features;
}

CpuIdentity IdentifyCpu(const CpuidSource& cpu) {
  if (!HasCpuid(cpu)) return {};
  const int vendor = GetCpuVendor(cpu);
  // An unrecognised vendor gets the default identity; its feature flags are not read.
  if (vendor < 0) return {};
  const uint16_t signature = GetCpuSignature(cpu);
  const uint32_t features = GetCpuFeatures(cpu);
  switch (vendor) {
    case kIntel:
      // The signature keeps only 16 bits, so EAX is queried again for the extended model: 0xB0671
      // gives 0xB.
      return IdentifyIntel(signature, cpu.query(1).eax >> 16 & 0xF, features);
    case kCyrix:
      return {TypeBySignature(kCyrixTypes, signature), features};
    default:
      return {TypeBySignature(kAmdTypes, signature), features};
  }
}

void DetectCpu() {
  // Whichever call comes first, the probe or another one, does the work; later calls leave the
  // globals alone.
  static bool detected = false;
  if (detected) return;
  detected = true;
  const CpuIdentity identity = IdentifyCpu(HostCpuid());
  CpuType = identity.type;
  CpuFeatures = identity.features;
}

const char* CpuTypeName(int type) {
  if (type < 0 || type >= static_cast<int>(std::size(kCpuNames))) return kCpuNames[0];
  return kCpuNames[type];
}

std::string GetCpuName() { return HasCpuid(HostCpuid()) ? CpuTypeName(CpuType) : ""; }

uint32_t SampleMhz(const CpuSample& sample) {
  if (sample.microseconds == 0) return 0;
  const uint32_t quotient = sample.cycles / sample.microseconds;
  const uint64_t remainder = sample.cycles % sample.microseconds;
  // A remainder of exactly half rounds down: 150 cycles in 100 microseconds give 1, and 151 give
  // 2. The 64-bit remainder can be doubled without overflow.
  return remainder * 2 > sample.microseconds ? quotient + 1 : quotient;
}

void FinishCpuSpeed(CpuSpeed& speed) {
  const uint64_t cycles = speed.cycles;
  speed.mhz = Quotient(cycles, speed.microseconds);
  uint32_t tenths = Quotient(cycles * 10, speed.microseconds);
  // Rounds in two steps, each going up from a digit of 6. For 256 cycles in 100 microseconds,
  // tenths goes from 25 to 26 and the result from 2 to 3; for 255 cycles it stays 25 and the
  // result 2.
  if (Quotient(cycles * 100, speed.microseconds) % 10 >= 6) ++tenths;
  speed.mhzRounded = tenths - 10 * speed.mhz >= 6 ? speed.mhz + 1 : speed.mhz;
}

CpuSpeed& MeasureCpuSpeed(CpuSpeed& speed, const CpuSampler& takeSample) {
  constexpr int kMaxSamples = 20;
  speed = {};
  int64_t previous1 = 0;
  int64_t previous2 = 0;
  for (int n = 1; n <= kMaxSamples; ++n) {
    const CpuSample sample = takeSample();
    speed.cycles += sample.cycles;
    speed.microseconds += sample.microseconds;
    const int64_t current = SampleMhz(sample);
    if (n >= 3) {
      const int64_t sum = current + previous1 + previous2;
      // Comparing three times a value with the sum tests, without division, that it lies within 1
      // MHz of the average. 2999, 3000 and 3001 sum to 9000 and differ by 3, 0 and 3, so sampling
      // stops; 3000, 3000 and 3002 give 4 for the last and it goes on.
      if (std::llabs(3 * current - sum) <= 3 && std::llabs(3 * previous1 - sum) <= 3 &&
          std::llabs(3 * previous2 - sum) <= 3) {
        break;
      }
    }
    previous2 = previous1;
    previous1 = current;
  }
  // The totals cover all samples taken, including those before the agreement, and are used even
  // when 20 samples never agreed.
  FinishCpuSpeed(speed);
  return speed;
}

CpuSpeed& MeasureCpuSpeed(CpuSpeed& speed) { return MeasureCpuSpeed(speed, g_sampler ? g_sampler : HostSample); }

void SetCpuSampler(CpuSampler sampler) { g_sampler = std::move(sampler); }

int GetCpuSpeed() {
  const CpuidSource& cpu = HostCpuid();
  // The host sampler reads the time stamp counter, so its feature flag is required first. The call
  // then blocks for at least three samples, about 190 ms with that sampler.
  if (!HasCpuid(cpu) || (GetCpuFeatures(cpu) & kCpuTsc) == 0) return 0;
  CpuSpeed speed;
  return static_cast<int>(MeasureCpuSpeed(speed).mhzRounded);
}

double GetClockTime() { return g_clock(); }

ClockSource SetClockSource(ClockSource source) {
  const ClockSource previous = g_clock;
  // Null brings back the monotonic clock, so GetClockTime can call the pointer without a test.
  g_clock = source != nullptr ? source : MonotonicClock;
  return previous;
}
