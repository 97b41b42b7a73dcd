#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "raster/RasterRoutineTable.h"
#include "raster/RasterSetup.h"
#include "tests/files/RunTool.h"

namespace {

const RasterRoutineEntry* RowNamed(const char* name, uint32_t mask) {
  for (const RasterRoutineEntry& row : RasterRoutineTable) {
    if (std::strcmp(row.name, name) == 0 && row.indexMask == mask) return &row;
  }
  return nullptr;
}

TEST(RasterRoutineTable, CommittedTableIsWhatTheGeneratorWrites) {
  std::string generated;
  ASSERT_EQ(RunTool("mkrastertable", &generated), 0);
  std::ifstream committed(std::string(ENGINE_TEST_DATA) + "/../../raster/RasterRoutineTable.cpp");
  std::stringstream text;
  text << committed.rdbuf();
  EXPECT_EQ(generated, text.str());
}

TEST(RasterRoutineTable, EachClassServesItsNumberOfRows) {
  int byLowByte[256] = {};
  int withClass[6] = {};
  for (const RasterRoutineEntry& row : RasterRoutineTable) {
    ++byLowByte[row.indexMask & 0xff];
    for (int bit = 0; bit < 6; ++bit) withClass[bit] += (row.indexMask >> bit) & 1;
  }
  EXPECT_EQ(withClass[0], 135);  // portable, with the untextured Gouraudmono row
  EXPECT_EQ(withClass[1], 0);    // FPU: always retries as portable
  EXPECT_EQ(withClass[2], 105);  // MMX
  EXPECT_EQ(withClass[3], 139);  // Pentium II
  EXPECT_EQ(withClass[4], 139);  // K6-3D
  EXPECT_EQ(withClass[5], 139);  // Pentium III
  EXPECT_EQ(byLowByte[0x28], 138);
  EXPECT_EQ(byLowByte[0x08], 1);
  EXPECT_EQ(byLowByte[0x20], 1);
}

TEST(RasterRoutineTable, TellingRowsCarryTheirMasksAndFlags) {
  struct Case {
    const char* name;
    uint32_t mask;
    uint32_t flags;
  } cases[] = {
      {"wireframe", 0x601, 0x40000},
      {"Zi32b15C", 0x601, 0x806},
      {"Zi32b32C", 0x601, 0x106},
      {"Zi32FlatC", 0x601, 0x107},
      {"FlatC", 0x601, 0x1},
      {"ShadowFlatC", 0x2001, 0x10117},
      {"Zi32Texture8FastPerspectiveGouraudmono1516K63D", 0x610, 0x4030810e},
      {"Zi32Texture8LinearGouraudmono1516K63D", 0x610, 0x10810e},
      {"Texture8FastPerspectiveOpacity1516MX", 0x604, 0x4060800a},
      {"Texture32FastPerspectiveOpacityGouraudmono24AsmPII", 0x828, 0x70400a},
      {"Zi32Texture32FastPerspectiveOpacityGouraudmono24C", 0x801, 0x70410e},
      {"ShadowFlatP!!!", 0x2020, 0x10117},
      {"ShadowFlatPII", 0x2008, 0x10117},
      // Shortened names still carry every token's flag.
      {"Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156K6", 0x610, 0x5070810e},
      {"Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156MX", 0x604, 0x5070010e},
      // Rows named otherwise than they behave: the flags follow the routine.
      {"Zi32Texture8FastPerspectiveVarTransparency1516C", 0x601, 0x1030810e},
      {"Zi32Texture8FastPerspectiveVarTransparencyOpacity1516C", 0x601, 0x1070810e},
      {"Texture1516LinearAddVarTransparencyGouraudmono1516C", 0x601, 0x12000008},
      {"Zi32Texture1516FastPerspectiveDestSubSrcVarTransparencyGouraudmono1516C", 0x601, 0x1820010e},
      // Named for another class, served by the block's own.
      {"Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516II", 0x610, 0x5420810e},
  };
  for (const Case& c : cases) {
    const RasterRoutineEntry* row = RowNamed(c.name, c.mask);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->featureFlags, c.flags) << c.name;
  }
}

// Each twin-flagged row follows the Linear row of the same routine; the twin
// flag sits exactly on the FastPerspective rows of processor classes drawing
// to 16 bits.
TEST(RasterRoutineTable, EveryLinearTwinDirectlyPrecedesItsPerspectiveRow) {
  int twins = 0;
  for (int i = 0; i < kRasterRoutineCount; ++i) {
    const RasterRoutineEntry& row = RasterRoutineTable[i];
    const bool processor16 = (row.indexMask & 0x01) == 0 && (row.indexMask & 0x600) != 0;
    const bool perspective = (row.featureFlags & RASTER_PERSPECTIVE) != 0;
    EXPECT_EQ((row.featureFlags & RASTER_LINEAR_TWIN) != 0, processor16 && perspective) << row.name;
    if (!(row.featureFlags & RASTER_LINEAR_TWIN)) continue;
    ++twins;
    uint32_t linear = row.featureFlags & ~(RASTER_LINEAR_TWIN | RASTER_PERSPECTIVE);
    if (!(linear & RASTER_ZBUFFER)) linear &= ~RASTER_DEPTH;
    EXPECT_EQ(RasterRoutineTable[i - 1].featureFlags, linear) << row.name;
    EXPECT_EQ(RasterRoutineTable[i - 1].indexMask, row.indexMask) << row.name;
  }
  EXPECT_EQ(twins, 156);
}

TEST(RasterRoutineTable, RowZeroIsTheWireframeAloneAndEveryOtherRowIsComplete) {
  EXPECT_EQ(RasterRoutineTable[0].setup, &RasterWireframe);
  EXPECT_EQ(RasterRoutineTable[0].edgeWalker, nullptr);
  EXPECT_EQ(RasterRoutineTable[0].span, nullptr);
  for (int i = 1; i < kRasterRoutineCount; ++i) {
    const RasterRoutineEntry& row = RasterRoutineTable[i];
    // The MMX, Pentium II/III and K6-3D rows have their own set-ups and walkers.
    const bool ownRoutines = (row.indexMask & (CLASS_MMX | CLASS_PII | CLASS_PIII | CLASS_K63D)) != 0;
    EXPECT_EQ(row.setup == &RasterTriangleSetup, !ownRoutines) << row.name;
    EXPECT_EQ(row.edgeWalker == &RasterEdgeWalker, !ownRoutines) << row.name;
    EXPECT_NE(row.setup, nullptr) << row.name;
    EXPECT_NE(row.edgeWalker, nullptr) << row.name;
    EXPECT_NE(row.span, nullptr) << row.name;
    EXPECT_LE(std::strlen(row.name), (row.indexMask & 0x01) ? 71u : 59u) << row.name;
  }
}

// Rows of the same flags and destination kind share one span routine within
// a family: the spans come from templates keyed by the flags. The MMX and
// the Pentium II row of a name differ only in set-up and walker.
TEST(RasterRoutineTable, RowsWithTheSameFlagsShareTheirSpan) {
  const RasterRoutineEntry* portable = RowNamed("Texture8FastPerspectiveOpacity1516C", 0x601);
  const RasterRoutineEntry* mmx = RowNamed("Texture8FastPerspectiveOpacity1516MX", 0x604);
  const RasterRoutineEntry* pentium2 = RowNamed("Texture8FastPerspectiveOpacity1516II", 0x628);
  ASSERT_TRUE(portable && mmx && pentium2);
  EXPECT_EQ(mmx->span, pentium2->span);
  EXPECT_EQ(mmx->setup, pentium2->setup);
  EXPECT_NE(portable->span, mmx->span);
  const RasterRoutineEntry* to32 = RowNamed("Texture32Linear32C", 0x1001);
  const RasterRoutineEntry* to24 = RowNamed("Texture32Linear24C", 0x801);
  ASSERT_TRUE(to32 && to24);
  EXPECT_NE(to32->span, to24->span);
}

}  // namespace
