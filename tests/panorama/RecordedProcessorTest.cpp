// Real processors, from their CPUID answers to the routine sets the engine
// runs on them. The panorama's test program links every floor that chooses
// routines by the feature word: the mesh stages, the rasterizer and the warp
// renderer.
#include <gtest/gtest.h>

#include "base/Processor.h"
#include "panorama/WarpRasterizer.h"
#include "raster/RasterRoutineTable.h"
#include "raster/Rasterizer.h"
#include "render3d/MeshPipeline.h"
#include "tests/FakeCpuid.h"

namespace {

struct RecordedProcessor {
  const char* name;
  const char* vendor;
  uint32_t signature;  // leaf 1 EAX
  uint32_t standard;   // leaf 1 EDX
  uint32_t extended;   // leaf 0x80000001 EDX, 0 where the processor has no such leaf
  int type;
  uint32_t features;
  MeshStageSet meshStages;
  uint32_t rasterClass;
  uint32_t warpClass;
};

using enum MeshStageSet;

// The answers as the processors' manuals and published dumps give them; the
// EPYC's are those of this project's machines, whose hypervisor hides fast
// FXSAVE (extended bit 25) but shows 1 GB pages (extended bit 26).
constexpr RecordedProcessor kProcessors[] = {
    {"Intel Pentium MMX", "GenuineIntel", 0x00000543, 0x008001BF, 0, 6, 0x008001BF, kPortable, CLASS_MMX,
     WARP_CLASS_MMX},
    {"Intel Pentium III (Katmai)", "GenuineIntel", 0x00000672, 0x0387FBFF, 0, 9, 0x03C7FBFF, kSse, CLASS_PIII,
     WARP_CLASS_PII},
    {"Intel Pentium 4 (Northwood): bit 31 is not 3DNow!", "GenuineIntel", 0x00000F27, 0xBFEBFBFF, 0, 10, 0x3FEBFBFF,
     kSse, CLASS_PIII, WARP_CLASS_PIV},
    {"Intel Core i9-13900K: low bits of an early Pentium III", "GenuineIntel", 0x000B0671, 0xBFEBFBFF, 0x2C100800,
     10, 0x3FEBFBFF, kSse, CLASS_PIII, WARP_CLASS_PIV},
    {"AMD K6-2", "AuthenticAMD", 0x0000058C, 0x008021BF, 0x808029BF, 19, 0x808029BF, k3DNow, CLASS_K63D,
     WARP_CLASS_K63D},
    {"AMD Athlon XP: SSE in leaf 1 only", "AuthenticAMD", 0x00000662, 0x0383FBFF, 0xC1C3FBFF, 0, 0xC3C3FBFF, kSse,
     CLASS_K63D, WARP_CLASS_K7},
    {"AMD Athlon 64: extended bit 25 is fast FXSAVE", "AuthenticAMD", 0x00000F48, 0x078BFBFF, 0xE3D3FBFF, 0,
     0xE7D3FBFF, kSse, CLASS_K63D, WARP_CLASS_K7},
    {"AMD Ryzen 7 5800X", "AuthenticAMD", 0x00A20F10, 0x178BFBFF, 0x2FD3FBFF, 0, 0x2FD3FBFF, kSse, CLASS_PIII,
     WARP_CLASS_PIV},
    {"AMD EPYC under this project's hypervisor", "AuthenticAMD", 0x00B00F21, 0x178BFBFF, 0x25D3FBFF, 0, 0x27D3FBFF,
     kSse, CLASS_PIII, WARP_CLASS_PIV},
    {"Cyrix 6x86", "CyrixInstead", 0x00000520, 0x00000001, 0, 22, 0x00000001, kPortable, CLASS_FPU, WARP_CLASS_FPU},
    {"Cyrix 6x86MX", "CyrixInstead", 0x00000600, 0x0080A135, 0, 24, 0x0080A135, kX87, CLASS_PII, WARP_CLASS_PII},
    {"Cyrix MediaGX MMX (GXm)", "CyrixInstead", 0x00000540, 0x00808131, 0, 25, 0x00808131, kX87, CLASS_PII,
     WARP_CLASS_PII},
    {"Hygon Dhyana: a vendor the engine does not know", "HygonGenuine", 0x00900F01, 0x178BFBFF, 0x2FD3FBFF, 0, 1,
     kPortable, CLASS_FPU, WARP_CLASS_FPU},
};

TEST(RecordedProcessorTest, AnswersGiveTypeWordAndRoutineSets) {
  CRasterizer rasterizer;
  CWarpRasterizer warp;
  for (const RecordedProcessor& p : kProcessors) {
    const CpuIdentity identity = IdentifyCpu(FakeCpuid(p.vendor, p.signature, p.standard, p.extended));
    EXPECT_EQ(identity.type, p.type) << p.name;
    EXPECT_EQ(identity.features, p.features) << p.name << std::hex << ": 0x" << identity.features;
    EXPECT_EQ(ChooseMeshStageSet(identity.features), p.meshStages) << p.name;
    rasterizer.SetProcessorClass(identity.features);
    EXPECT_EQ(rasterizer.Index() & 0xFF, p.rasterClass) << p.name;
    warp.SetProcessorClass(identity.features);
    EXPECT_EQ(warp.GetProcessorClass(), p.warpClass) << p.name;
  }
}

}  // namespace
