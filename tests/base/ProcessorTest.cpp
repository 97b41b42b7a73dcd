/*
 * Feeds fixed CPUID answers, cycle counts and clock readings to the processor code and checks the
 * type codes, feature words and megahertz figures that come out. Identification goes through a
 * fake CPUID source, so those results do not depend on the host; the two host tests read the real
 * processor. Speed is tested in layers: FinishCpuSpeed and SampleMhz on given counts,
 * MeasureCpuSpeed on a scripted sampler, GetCpuSpeed through the installed sampler. Clock and
 * sampler are process-wide, so a test that replaces one puts it back.
 */
#include "base/Processor.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/FakeCpuid.h"

namespace {

constexpr uint32_t kFpu = 1;

// Four inputs for the fake CPUID source, then the expected type code and feature word; a type of 0
// means the processor is not in the tables.
struct IdentifyCase {
  const char* what;
  const char* vendor;
  uint32_t signature;
  uint32_t standard;
  uint32_t extended;
  int type;
  uint32_t features;
};

TEST(IdentifyCpuTest, VendorFamilyAndModelTables) {
  const uint32_t mmx = kFpu | kCpuTsc | kCpuMmx;
  const uint32_t sse = mmx | kCpuSse;
  // The signature holds the family in bits 8 to 11, the model in bits 4 to 7 and the stepping in
  // bits 0 to 3, so 0x0672 is family 6, model 7, stepping 2. Steppings 0 and 1 of that model lose
  // SSE and get type 8, while stepping 2 keeps it and gets type 9. Wherever SSE survives, the
  // expected word also gains kCpuMmxExt, even when neither input word has it.
  const IdentifyCase cases[] = {
      {"486", "GenuineIntel", 0x0480, kFpu, 0, 4, kFpu},
      {"Pentium", "GenuineIntel", 0x0521, kFpu | kCpuTsc, 0, 5, kFpu | kCpuTsc},
      {"Pentium MMX", "GenuineIntel", 0x0543, mmx, 0, 6, mmx},
      {"Pentium Pro", "GenuineIntel", 0x0619, kFpu | kCpuTsc, 0, 7, kFpu | kCpuTsc},
      {"Pentium II", "GenuineIntel", 0x0652, mmx, 0, 8, mmx},
      {"family 8 without MMX: past the table", "GenuineIntel", 0x0800, kFpu, 0, 0, kFpu},
      {"processor-type bits push the index past the table", "GenuineIntel", 0x1652, mmx, 0, 0, mmx},
      {"SSE2: the family is not consulted", "GenuineIntel", 0x0F29, sse | kCpuSse2, 0, 10,
       sse | kCpuSse2 | kCpuMmxExt},
      {"SSE only", "GenuineIntel", 0x0683, sse, 0, 9, sse | kCpuMmxExt},
      {"early Pentium III stepping 0", "GenuineIntel", 0x0670, sse | kCpuSse2, 0, 8, mmx | kCpuSse2},
      {"early Pentium III stepping 1", "GenuineIntel", 0x0671, sse, 0, 8, mmx},
      {"Pentium III stepping 2", "GenuineIntel", 0x0672, sse, 0, 9, sse | kCpuMmxExt},
      {"extended model B over the early Pentium III's low bits", "GenuineIntel", 0xB0671, sse | kCpuSse2, 0, 10,
       sse | kCpuSse2 | kCpuMmxExt},
      {"bit 31 cleared for Intel", "GenuineIntel", 0x0543, mmx | kCpu3dNow, 0, 6, mmx},
      {"Cyrix 6x86", "CyrixInstead", 0x0524, kFpu, 0, 22, kFpu},
      {"Cyrix 6x86MX", "CyrixInstead", 0x0600, mmx | kCpu3dNow, 0, 24, mmx},
      {"Cyrix other", "CyrixInstead", 0x0700, kFpu, 0, 0, kFpu},
      {"AMD K6-2", "AuthenticAMD", 0x058C, mmx, mmx | kCpu3dNow, 19, mmx | kCpu3dNow},
      {"AMD K7 model 1", "AuthenticAMD", 0x0612, mmx, mmx | kCpuMmxExt | kCpu3dNow, 21, mmx | kCpuMmxExt | kCpu3dNow},
      {"AMD: extended bits 25 and 26 are not SSE and SSE2", "AuthenticAMD", 0x0F48, mmx, mmx | kCpuSse | kCpuSse2, 0,
       mmx},
      {"AMD: SSE and SSE2 from leaf 1, bit 22 with them", "AuthenticAMD", 0x0662, sse | kCpuSse2, mmx | kCpu3dNow, 0,
       sse | kCpuSse2 | kCpuMmxExt | kCpu3dNow},
      {"AMD: every bit but SSE and SSE2 from the extended flags, which here lack MMX and the time stamp",
       "AuthenticAMD", 0x0662, sse | kCpuSse2, kFpu | kCpu3dNow, 0, kFpu | kCpuSse | kCpuSse2 | kCpuMmxExt | kCpu3dNow},
      {"AMD: the MMX extensions stay without SSE", "AuthenticAMD", 0x0642, mmx, mmx | kCpuMmxExt, 0, mmx | kCpuMmxExt},
      {"AMD family 6 other model keeps its extended word", "AuthenticAMD", 0x0622, mmx, mmx | kCpu3dNow, 0,
       mmx | kCpu3dNow},
      {"unknown vendor", "NotARealCpu!", 0x0652, mmx, 0, 0, kFpu},
  };
  for (const IdentifyCase& c : cases) {
    const CpuIdentity identity =
        IdentifyCpu(FakeCpuid(c.vendor, c.signature, c.standard, c.extended));
    EXPECT_EQ(identity.type, c.type) << c.what;
    EXPECT_EQ(identity.features, c.features) << c.what;
  }
}

// A default-constructed source stands for a processor without CPUID and gives the same answer as
// an unknown vendor.
TEST(IdentifyCpuTest, NoCpuidMeansUnknownWithTheFpuAlone) {
  const CpuIdentity identity = IdentifyCpu(CpuidSource{});
  EXPECT_EQ(identity.type, 0);
  EXPECT_EQ(identity.features, kFpu);
}

TEST(IdentifyCpuTest, NamesByTypeCode) {
  EXPECT_STREQ(CpuTypeName(0), "Unknown");
  EXPECT_STREQ(CpuTypeName(10), "Intel Pentium IV");
  EXPECT_STREQ(CpuTypeName(25), "Cyrix GXm");
  EXPECT_STREQ(CpuTypeName(26), "Unknown");
  EXPECT_STREQ(CpuTypeName(-1), "Unknown");
}

// The test starts no detection itself, so the word must already be filled in; the FPU bit alone
// makes it non-zero even for an unknown vendor.
TEST(IdentifyCpuTest, HostDetectionHasRun) {
  EXPECT_NE(CpuFeatures, 0u);
  EXPECT_EQ(GetCpuName().empty(), !HasCpuid(HostCpuid()));
}

#if defined(__x86_64__)
// Every 64-bit x86 processor runs SSE and SSE2, so a known vendor's word
// that lacks them was read from the wrong place.
TEST(IdentifyCpuTest, HostWordOfAKnownVendorHasSseAndSse2) {
  if (GetCpuVendor(HostCpuid()) < 0) GTEST_SKIP() << "a vendor the engine does not know gets the FPU alone";
  EXPECT_EQ(CpuFeatures & (kCpuSse | kCpuSse2), kCpuSse | kCpuSse2);
}
#endif

// The whole quotient goes to mhz, and mhzRounded is one higher only when the tenths digit reaches
// 6. For 73356 / 100 = 733.56 the hundredths digit 6 lifts the tenths from 5 to 6, which gives
// 734; 733.55 stays at 733.
TEST(CpuSpeedTest, RoundsAtSixTenthsAndSixHundredths) {
  struct Case {
    uint32_t cycles, microseconds, mhz, rounded;
  };
  const Case cases[] = {
      {7339, 10, 733, 734},      // 733.9
      {7335, 10, 733, 733},      // 733.5: five tenths stay down
      {73355, 100, 733, 733},    // 733.55
      {73356, 100, 733, 734},    // 733.56: the hundredths lift the tenths to 6
      {73396, 100, 733, 734},    // 733.96
      {4000000000u, 1000000, 4000, 4000},
      {4294967295u, 1000003, 4294, 4295},  // products beyond 32 bits stay exact
  };
  for (const Case& c : cases) {
    CpuSpeed speed{c.cycles, c.microseconds, 0, 0};
    FinishCpuSpeed(speed);
    EXPECT_EQ(speed.mhz, c.mhz) << c.cycles << "/" << c.microseconds;
    EXPECT_EQ(speed.mhzRounded, c.rounded) << c.cycles << "/" << c.microseconds;
  }
}

TEST(CpuSpeedTest, SampleMhzRoundsUpPastHalf) {
  EXPECT_EQ(SampleMhz({7335, 10}), 733u);
  EXPECT_EQ(SampleMhz({7336, 10}), 734u);
  // A sample of no duration gives 0 instead of a division by zero.
  EXPECT_EQ(SampleMhz({10, 0}), 0u);
}

// Replays per-sample megahertz figures as 60,000-microsecond samples.
struct ScriptedSamples {
  std::vector<uint32_t> mhz;
  size_t taken = 0;
  CpuSample operator()() {
    // The last figure repeats once the script runs out. The script must not be empty, because
    // size() - 1 would wrap around.
    const uint32_t f = mhz[std::min(taken, mhz.size() - 1)];
    ++taken;
    return {f * 60000, 60000};
  }
};

TEST(CpuSpeedTest, StopsWhenThreeSamplesAgreeOrAfterTwenty) {
  ScriptedSamples settling{{500, 733, 734, 735}};
  CpuSpeed speed;
  // Passed by reference so that the count of samples taken can be read here; a copy would keep its
  // own count.
  MeasureCpuSpeed(speed, std::ref(settling));
  EXPECT_EQ(settling.taken, 4u);
  EXPECT_EQ(speed.microseconds, 4u * 60000);

  ScriptedSamples alternating;
  for (int i = 0; i < 30; ++i) alternating.mhz.push_back(i % 2 ? 700 : 720);
  // The same CpuSpeed is used again, so the measurement must begin from zero: ten samples of 720
  // and ten of 700 average 710 only without the earlier totals.
  MeasureCpuSpeed(speed, std::ref(alternating));
  EXPECT_EQ(alternating.taken, 20u);
  EXPECT_EQ(speed.mhz, 710u);

  ScriptedSamples fastUnsettled;  // twenty samples hold more than 2^32 cycles
  for (int i = 0; i < 20; ++i) fastUnsettled.mhz.push_back(i % 2 ? 4000 : 4020);
  MeasureCpuSpeed(speed, std::ref(fastUnsettled));
  // The sum is 4,812,000,000 cycles, above the 32-bit limit of 4,294,967,295, hence the 64-bit
  // literal.
  EXPECT_EQ(speed.cycles, 20ull * 4010 * 60000);
  EXPECT_EQ(speed.mhz, 4010u);
  EXPECT_EQ(speed.mhzRounded, 4010u);
}

double g_manualTime = 0;
double ManualTime() { return g_manualTime; }

TEST(ClockTest, RisesMonotonicallyAndCanBeDrivenByHand) {
  const double first = GetClockTime();
  EXPECT_GE(GetClockTime(), first);
  const ClockSource previous = SetClockSource(ManualTime);
  g_manualTime = 12.5;
  EXPECT_EQ(GetClockTime(), 12.5);
  SetClockSource(previous);
  EXPECT_GE(GetClockTime(), first);
}

TEST(ClockTest, SamplerSeamMakesSpeedMeasurementFree) {
  // 44,034,000 cycles in 60,000 microseconds are 733.9 MHz, which rounds to 734.
  SetCpuSampler([] { return CpuSample{7339 * 6000, 60000}; });
  const int mhz = GetCpuSpeed();
  SetCpuSampler({});
  EXPECT_TRUE(mhz == 734 || mhz == 0);  // 0 only on a processor without a time-stamp counter
}

}  // namespace
