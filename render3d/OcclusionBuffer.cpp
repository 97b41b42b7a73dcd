/*
 * Answers whether a screen rectangle could be seen past the depths already stored, using a square
 * grid of 16-bit depths, where larger is nearer, and a pyramid of cells that bound the depths
 * beneath them. Create comes first and SetScreenSize sets the scaling; then Clear, the filling of
 * the depth grid, BuildPyramid and TestRect follow in that order, since the pyramid does not track
 * later depth changes. Hidden is answered only when the depths prove it, and a case left in doubt
 * counts as visible. DownsampleDepth shrinks a 32-bit depth surface by keeping the farthest sample
 * of each block. Vector routines are chosen by CPU features, with plain loops where none applies.
 */
#include "render3d/OcclusionBuffer.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Processor.h"
#include "render3d/MeshPipeline.h"

namespace {

// Both 16-bit halves of two cells, each the larger as signed values: the rule
// of the vector routines, equal to the unsigned one for depths up to 0x7FFF.
uint32_t MergeCellsSigned(uint32_t a, uint32_t b) {
  // The high halves hold inverted depths. For depths up to 0x7FFF these are 0x8000 to 0xFFFF,
  // negative as signed values but in the same order: 0xEFFF (-4097) beats 0xDFFF (-8193) either
  // way.
  const int16_t lowA = static_cast<int16_t>(a), lowB = static_cast<int16_t>(b);
  const int16_t highA = static_cast<int16_t>(a >> 16), highB = static_cast<int16_t>(b >> 16);
  return (static_cast<uint32_t>(static_cast<uint16_t>(std::max(highA, highB))) << 16) |
         static_cast<uint16_t>(std::max(lowA, lowB));
}

// Holds for the full 16-bit range of depths, so the scalar path uses it. The high halves are
// compared in place, because masking off the low bits does not change their order.
uint32_t MergeCellsUnsigned(uint32_t a, uint32_t b) {
  return (std::max(a & 0xFFFF0000u, b & 0xFFFF0000u)) | std::max(a & 0xFFFFu, b & 0xFFFFu);
}

// Packs four depths into one cell: the inverted smallest in the high half, the largest in the low
// half. The inversion turns the minimum into a maximum, so that merging cells needs only one
// operation for both halves. Depths 0x1000, 0x1800, 0x1400 and 0x2000 give 0xEFFF2000.
uint32_t DepthCell(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  const uint16_t smallest = std::min({a, b, c, d});
  const uint16_t largest = std::max({a, b, c, d});
  return (static_cast<uint32_t>(static_cast<uint16_t>(~smallest)) << 16) | largest;
}

// Both levels are square and stored without padding, so the width is also the row stride and the
// output has a quarter of the cells.
template <uint32_t (*Merge)(uint32_t, uint32_t)>
void ReduceLevel(const uint32_t* source, uint32_t* destination, uint32_t width) {
  const uint32_t half = width / 2;
  for (uint32_t y = 0; y < half; ++y) {
    const uint32_t* row0 = source + 2 * y * width;
    const uint32_t* row1 = row0 + width;
    for (uint32_t x = 0; x < half; ++x) {
      destination[y * half + x] =
          Merge(Merge(row0[2 * x], row0[2 * x + 1]), Merge(row1[2 * x], row1[2 * x + 1]));
    }
  }
}

// Signed 16-bit lane minima and maxima, with the same values both ways: the
// integer-SSE instructions, or the MMX way, a compare and a select by and,
// and-not and or.
struct SseLanes {
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
};

struct MmxLanes {
  // The mask must be all ones or all zeros in each lane, as the compare leaves it; each lane then
  // comes whole from a or from b.
  static __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
  }
  static __m128i Min(__m128i a, __m128i b) { return Select(_mm_cmpgt_epi16(a, b), b, a); }
  static __m128i Max(__m128i a, __m128i b) { return Select(_mm_cmpgt_epi16(a, b), a, b); }
};

// Cells of one level 2 x 2 reduced, four output cells per step of eight.
template <typename Lanes>
void ReduceLevelVector(const uint32_t* source, uint32_t* destination, uint32_t width) {
  // The width must be a multiple of eight and the source rows aligned to 16 bytes, because the
  // loads are aligned ones. The stores need no alignment.
  const uint32_t half = width / 2;
  for (uint32_t y = 0; y < half; ++y) {
    const uint32_t* row0 = source + 2 * y * width;
    const uint32_t* row1 = row0 + width;
    for (uint32_t x = 0; x < width; x += 8) {
      const __m128i a = Lanes::Max(_mm_load_si128(reinterpret_cast<const __m128i*>(row0 + x)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(row1 + x)));
      const __m128i b = Lanes::Max(_mm_load_si128(reinterpret_cast<const __m128i*>(row0 + x + 4)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(row1 + x + 4)));
      // The shift lays the odd cell of each pair over the even one, so slots 0 and 2 hold the
      // finished cells and slots 1 and 3 are leftovers.
      const __m128i pa = Lanes::Max(a, _mm_srli_epi64(a, 32));
      const __m128i pb = Lanes::Max(b, _mm_srli_epi64(b, 32));
      // Moves slots 0 and 2 side by side into the low half, from where the unpack joins both
      // halves into four neighbouring output cells.
      const __m128i lo = _mm_shuffle_epi32(pa, _MM_SHUFFLE(3, 1, 2, 0));
      const __m128i hi = _mm_shuffle_epi32(pb, _MM_SHUFFLE(3, 1, 2, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + y * half + x / 2), _mm_unpacklo_epi64(lo, hi));
    }
  }
}

// The first pyramid level, four cells per eight depths of two rows.
template <typename Lanes>
void FirstLevelVector(const uint16_t* depths, uint32_t* cells, uint32_t side) {
  const __m128i lowMask = _mm_set1_epi32(0xFFFF);
  const __m128i ones = _mm_set1_epi32(-1);
  const uint32_t half = side / 2;
  for (uint32_t y = 0; y < half; ++y) {
    const uint16_t* row0 = depths + 2 * y * side;
    const uint16_t* row1 = row0 + side;
    for (uint32_t x = 0; x < side; x += 8) {
      const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(row0 + x));
      const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(row1 + x));
      const __m128i high = Lanes::Max(a, b);
      const __m128i low = Lanes::Min(a, b);
      // Each 32-bit lane holds two neighbouring depths. The shift brings the upper one down, so
      // only the low 16 bits of the result are meaningful, here and for the minimum below.
      const __m128i largest = Lanes::Max(high, _mm_srli_epi32(high, 16));
      const __m128i smallest = Lanes::Min(low, _mm_srli_epi32(low, 16));
      // Builds the same layout as DepthCell: shifting left by 16 drops the useless upper half of
      // the minimum, and the mask drops that of the maximum.
      const __m128i cell = _mm_or_si128(_mm_slli_epi32(_mm_xor_si128(smallest, ones), 16),
                                        _mm_and_si128(largest, lowMask));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + y * half + x / 2), cell);
    }
  }
}

// Every level after the first, each from the one before; the levels of
// fewer than eight cells a row go cell by cell.
template <typename Lanes>
void ReducePyramid(uint32_t* levelOne, int levelCount, uint32_t width) {
  // The levels lie back to back, so a level of width 8 takes 64 cells and the next starts right
  // after them. The count includes the first level, which must already be filled; a count of 4 at
  // width 8 therefore makes the widths 4, 2 and 1.
  uint32_t* level = levelOne;
  for (int k = 1; k < levelCount; ++k) {
    uint32_t* next = level + width * width;
    if (width >= 8) {
      ReduceLevelVector<Lanes>(level, next, width);
    } else {
      // The signed merge keeps the small levels under the same ordering rule as the vector steps
      // above them.
      ReduceLevel<MergeCellsSigned>(level, next, width);
    }
    level = next;
    width /= 2;
  }
}

template <typename Lanes>
void BuildPyramid(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side) {
  FirstLevelVector<Lanes>(depths, pyramid, side);
  ReducePyramid<Lanes>(pyramid, levelCount, side / 2);
}

// 4 x 4 source samples to one, four destination samples per step.
template <typename Lanes>
void DownsampleVector(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes,
                      size_t destinationRowBytes, size_t sourceWidthBytes, size_t destinationWidthBytes) {
  // The row count is taken from the destination's width (two bytes a sample), so the destination
  // must be square.
  const size_t rows = destinationWidthBytes / 2;
  // One step writes four samples (8 bytes) and reads sixteen (64 bytes); the smaller count keeps
  // both rows within their widths.
  const size_t steps = std::min(destinationWidthBytes / 8, sourceWidthBytes / 64);
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* block = reinterpret_cast<const uint8_t*>(source) + 4 * y * sourceRowBytes;
    uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(destination) + y * destinationRowBytes);
    for (size_t step = 0; step < steps; ++step) {
      // 0x7FFF is the largest signed lane value, so it gives way to whatever the first row brings.
      __m128i left = _mm_set1_epi16(0x7FFF), right = left;
      for (int r = 0; r < 4; ++r) {
        const __m128i* in = reinterpret_cast<const __m128i*>(block + r * sourceRowBytes) + 4 * step;
        // Keeps the upper 16 bits of each sample. The pack saturates as signed, so 0x9000 becomes
        // 0x7FFF; the results thus stay in the range where the signed pyramid routines order
        // depths correctly.
        const __m128i a = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(in), 16),
                                          _mm_srli_epi32(_mm_loadu_si128(in + 1), 16));
        const __m128i b = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(in + 2), 16),
                                          _mm_srli_epi32(_mm_loadu_si128(in + 3), 16));
        left = Lanes::Min(left, a);
        right = Lanes::Min(right, b);
      }
      // Folds each group of four lanes into its lowest one: first neighbours, then pairs. The
      // zeros shifted in spoil only upper lanes, and just lanes 0 and 4 are read below.
      left = Lanes::Min(left, _mm_srli_epi64(left, 16));
      left = Lanes::Min(left, _mm_srli_epi64(left, 32));
      right = Lanes::Min(right, _mm_srli_epi64(right, 16));
      right = Lanes::Min(right, _mm_srli_epi64(right, 32));
      out[4 * step] = static_cast<uint16_t>(_mm_extract_epi16(left, 0));
      out[4 * step + 1] = static_cast<uint16_t>(_mm_extract_epi16(left, 4));
      out[4 * step + 2] = static_cast<uint16_t>(_mm_extract_epi16(right, 0));
      out[4 * step + 3] = static_cast<uint16_t>(_mm_extract_epi16(right, 4));
    }
  }
}

}  // namespace

// The CPU features are set before Create runs, because Create ends in Clear, which chooses its
// routine by them.
COcclusionBuffer::COcclusionBuffer(uint32_t size) : m_cpuFeatures(::CpuFeatures) { Create(size); }

// The size must be a power of two, so that halving ends exactly at one cell and rows can be
// addressed by shifts. A size of 256 gives nine levels: the depths at level 0 and cell levels of
// widths 128 down to 1.
bool COcclusionBuffer::Create(uint32_t size) {
  if (size < 2 || !std::has_single_bit(size) || size > (1u << (kMaxLevels - 1))) return false;
  m_size = size;
  m_largestX = m_largestY = static_cast<float>(size - 1);
  const int shifts = std::countr_zero(size);
  if (!m_depth.Create(size, size, CPixelFormat(PIXEL_Z16), 0, 1) ||
      !m_pyramid.Create(size / 2, size / 2, CPixelFormat(PIXEL_A8R8G8B8), static_cast<int32_t>(size / 2),
                        static_cast<uint32_t>(shifts))) {
    return false;
  }
  m_levelCount = shifts + 1;
  m_levels[0] = m_depth.pixels;
  // Level 0 is addressed by the surface's pitch, while the cell levels use their own widths.
  m_widths[0] = static_cast<uint32_t>(m_depth.pitch);
  m_levels[1] = m_pyramid.pixels;
  m_widths[1] = size / 2;
  for (int k = 2; k < m_levelCount; ++k) {
    // Each further level starts where the previous one ends, the same layout ReducePyramid assumes
    // when it writes them.
    m_levels[k] = static_cast<uint32_t*>(m_levels[k - 1]) + m_widths[k - 1] * m_widths[k - 1];
    m_widths[k] = m_widths[k - 1] / 2;
  }
  // The row shift is the base-2 logarithm of the width: 128 has a bit width of 8 and gives 7.
  for (int k = 0; k < m_levelCount; ++k) m_shifts[k] = static_cast<uint8_t>(std::bit_width(m_widths[k]) - 1);
  Clear();
  return true;
}

// Stores grid cells per screen pixel: a grid of 256 on a screen 1024 wide gives 0.25. A zero
// dimension gives a scale of 0 instead of a division by zero.
void COcclusionBuffer::SetScreenSize(uint32_t width, uint32_t height) {
  m_scaleX = width != 0 ? static_cast<float>(m_size) / static_cast<float>(width) : 0.0f;
  m_scaleY = height != 0 ? static_cast<float>(m_size) / static_cast<float>(height) : 0.0f;
}

// Zero is the farthest depth, and no depth is below it, so a cleared grid hides nothing. Only the
// depths are reset; the pyramid keeps its cells until BuildPyramid runs.
void COcclusionBuffer::Clear() {
  if (m_depth.IsEmpty()) return;
  const size_t bytes = static_cast<size_t>(m_size) * m_size * sizeof(uint16_t);
  const OcclusionRoutines routines = ChooseOcclusionRoutines(m_cpuFeatures);
  if (routines.clear != nullptr) {
    routines.clear(bytes, m_depth.pixels);
  } else {
    std::memset(m_depth.pixels, 0, bytes);
  }
}

uint16_t COcclusionBuffer::Depth(uint32_t x, uint32_t y) const {
  return static_cast<const uint16_t*>(m_levels[0])[(y << m_shifts[0]) + x];
}

// Valid from level 1 up; level 0 holds 16-bit depths and is read through Depth.
uint32_t COcclusionBuffer::Cell(int level, uint32_t x, uint32_t y) const {
  return static_cast<const uint32_t*>(m_levels[level])[(y << m_shifts[level]) + x];
}

void COcclusionBuffer::BuildPyramid() {
  if (m_depth.IsEmpty() || m_pyramid.IsEmpty()) return;
  const uint16_t* depths = static_cast<const uint16_t*>(m_levels[0]);
  // The vector routines take sixteen depths of a row per step.
  const OcclusionRoutines routines = ChooseOcclusionRoutines(m_cpuFeatures);
  if (routines.pyramid != nullptr && m_size >= 16) {
    // The count passed leaves out level 0, since the routine counts only the cell levels.
    routines.pyramid(depths, static_cast<uint32_t*>(m_levels[1]), m_levelCount - 1, m_size);
    return;
  }
  const uint32_t half = m_size / 2;
  uint32_t* cells = static_cast<uint32_t*>(m_levels[1]);
  for (uint32_t y = 0; y < half; ++y) {
    const uint16_t* row0 = depths + 2 * y * m_size;
    const uint16_t* row1 = row0 + m_size;
    for (uint32_t x = 0; x < half; ++x) {
      cells[y * half + x] = DepthCell(row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]);
    }
  }
  for (int k = 2; k < m_levelCount; ++k) {
    ReduceLevel<MergeCellsUnsigned>(static_cast<const uint32_t*>(m_levels[k - 1]),
                                    static_cast<uint32_t*>(m_levels[k]), m_widths[k - 1]);
  }
}

namespace {

// One cell's verdict: -1 undecided, 0 hidden, 1 possibly visible.
int CellVerdict(uint32_t cell, uint16_t depth) {
  // For the cell 0xEFFF2000 the bounds are 0x1000 and 0x2000: depth 0x0FFF is hidden, 0x2000 is
  // possibly visible, and 0x1800 needs a finer level.
  const uint16_t nearest = static_cast<uint16_t>(cell);
  const uint16_t farthest = static_cast<uint16_t>(~(cell >> 16));
  if (depth < farthest) return 0;
  if (depth >= nearest) return 1;
  return -1;
}

}  // namespace

// Returns true once the level settles the question, with the answer in result: one visible cell is
// enough, while hidden needs every cell of the box to be hidden. The first undecided cell ends the
// scan with false, and the caller goes one level finer. The box is in level 0 coordinates with
// both ends included.
bool COcclusionBuffer::ScanLevel(int level, const uint32_t box[4], uint16_t depth, int& result) const {
  for (uint32_t y = box[1] >> level; y <= box[3] >> level; ++y) {
    for (uint32_t x = box[0] >> level; x <= box[2] >> level; ++x) {
      const int verdict = CellVerdict(Cell(level, x, y), depth);
      if (verdict == 1) {
        result = 1;
        return true;
      }
      if (verdict < 0) return false;
    }
  }
  result = 0;
  return true;
}

int COcclusionBuffer::TestRect(float left, float top, float right, float bottom, float nearest) const {
  if (m_levelCount == 0) return 1;
  // Rectangles past the far edge are held on the grid as well, so that no
  // read leaves it; the callers never pass one.
  const uint32_t largest = m_size - 1;
  const float big = static_cast<float>(largest);
  const uint32_t box[4] = {static_cast<uint32_t>(TruncateClamped(left * m_scaleX, 0.0f, big)),
                           static_cast<uint32_t>(TruncateClamped(top * m_scaleY, 0.0f, big)),
                           static_cast<uint32_t>(TruncateClamped(right * m_scaleX, 0.0f, big)),
                           static_cast<uint32_t>(TruncateClamped(bottom * m_scaleY, 0.0f, big))};
  // An inverted rectangle covers no cells, so nothing can prove it hidden.
  if (box[2] < box[0] || box[3] < box[1]) return 1;
  // A nearest depth of 0.5 becomes 16384, the same scale DownsampleDepth applies to float depths.
  const uint16_t depth = static_cast<uint16_t>(TruncateClamped(32768.0f * nearest, 0.0f, 65535.0f));
  const uint32_t spread = std::max(box[0] ^ box[2], box[1] ^ box[3]);
  if (spread == 0) return depth < Depth(box[0], box[1]) ? 0 : 1;
  // The highest differing bit gives the lowest level at which one cell covers the whole box.
  // Columns 5 to 6 differ by 5 ^ 6 = 3, which gives level 2, where both fall in column 1.
  // Coordinates stay below the grid size, so the level never passes the top one.
  int level = std::bit_width(spread);
  const int verdict = CellVerdict(Cell(level, box[0] >> level, box[1] >> level), depth);
  if (verdict >= 0) return verdict;
  // Goes finer only while cells are undecided, and stops at level 1; a box still undecided there
  // counts as visible without reading single depths.
  for (--level; level >= 1; --level) {
    int result = 1;
    if (ScanLevel(level, box, depth, result)) return result;
  }
  return 1;
}

// The streaming stores need a destination aligned to 16 bytes. They bypass the cache and are
// weakly ordered, so the fence makes them visible before any later store.
void ClearBufferSse(size_t bytes, void* destination) {
  __m128i* out = static_cast<__m128i*>(destination);
  const __m128i zero = _mm_setzero_si128();
  for (size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(out + i, zero);
  _mm_sfence();
}

void ClearBufferMmx(size_t bytes, void* destination) {
  long long* out = static_cast<long long*>(destination);
  for (size_t i = 0; i < bytes / 8; ++i) _mm_stream_si64(out + i, 0);
  _mm_sfence();
}

void DownsampleDepthSse(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes,
                        size_t destinationRowBytes, size_t sourceWidthBytes, size_t destinationWidthBytes) {
  DownsampleVector<SseLanes>(source, destination, sourceRowBytes, destinationRowBytes, sourceWidthBytes,
                             destinationWidthBytes);
}

void DownsampleDepthMmx(const uint32_t* source, uint16_t* destination, size_t sourceRowBytes,
                        size_t destinationRowBytes, size_t sourceWidthBytes, size_t destinationWidthBytes) {
  DownsampleVector<MmxLanes>(source, destination, sourceRowBytes, destinationRowBytes, sourceWidthBytes,
                             destinationWidthBytes);
}

void BuildDepthPyramidSse(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side) {
  BuildPyramid<SseLanes>(depths, pyramid, levelCount, side);
}

void BuildDepthPyramidMmx(const uint16_t* depths, uint32_t* pyramid, int levelCount, uint32_t side) {
  BuildPyramid<MmxLanes>(depths, pyramid, levelCount, side);
}

// Expects the first cell level to be filled already and writes the remaining ones behind it in the
// same memory.
void ReduceDepthPyramidSse(uint32_t* levelOne, int levelCount, uint32_t width) {
  ReducePyramid<SseLanes>(levelOne, levelCount, width);
}

void ReduceDepthPyramidMmx(uint32_t* levelOne, int levelCount, uint32_t width) {
  ReducePyramid<MmxLanes>(levelOne, levelCount, width);
}

// The clear routine is chosen apart from the other two, by different feature bits. Callers test
// each entry for null and then use their own plain code.
OcclusionRoutines ChooseOcclusionRoutines(uint32_t cpuFeatures) {
  OcclusionRoutines routines;
  if (cpuFeatures & kCpuSse) {
    routines.clear = ClearBufferSse;
  } else if (cpuFeatures & kCpuMmxExt) {
    routines.clear = ClearBufferMmx;
  }
  if (cpuFeatures & kCpuMmxExt) {
    routines.downsample = DownsampleDepthSse;
    routines.pyramid = BuildDepthPyramidSse;
  } else if (cpuFeatures & kCpuMmx) {
    routines.downsample = DownsampleDepthMmx;
    routines.pyramid = BuildDepthPyramidMmx;
  }
  return routines;
}

namespace {

template <typename Sample, typename Convert>
void DownsampleBlocks(CSurface& destination, const CSurface& source, Convert convert) {
  // Whole-number block sizes: 10 source columns for 4 destination columns give blocks of 2, and
  // the last two columns are not read.
  const uint32_t bw = source.width / destination.width;
  const uint32_t bh = source.height / destination.height;
  for (uint32_t r = 0; r < destination.height; ++r) {
    uint16_t* out = reinterpret_cast<uint16_t*>(destination.Row(static_cast<int>(r)));
    for (uint32_t c = 0; c < destination.width; ++c) {
      // Starting from the block's own first sample avoids needing a largest value for each sample
      // type.
      Sample smallest = reinterpret_cast<const Sample*>(source.Row(static_cast<int>(r * bh)))[c * bw];
      for (uint32_t y = 0; y < bh; ++y) {
        const Sample* row = reinterpret_cast<const Sample*>(source.Row(static_cast<int>(r * bh + y)));
        for (uint32_t x = 0; x < bw; ++x) smallest = std::min(smallest, row[c * bw + x]);
      }
      // Converting once, after the search, gives the same result as converting each sample, since
      // both conversions keep the order of depths.
      out[c] = convert(smallest);
    }
  }
}

}  // namespace

// The smallest, and so farthest, depth of a block is kept so that a reduced sample does not claim
// more cover than its whole block gives. Unsuitable sizes or formats leave the destination
// untouched.
void DownsampleDepth(CSurface& destination, CSurface& source, uint32_t cpuFeatures) {
  if (destination.width == 0 || destination.height == 0 || source.width < destination.width ||
      source.height < destination.height) {
    return;
  }
  const int to = destination.format.GetId();
  const int from = source.format.GetId();
  if (to != PIXEL_Z16 || (from != PIXEL_Z32 && from != PIXEL_D32)) return;
  CSurfaceLock destinationLock(destination, SURFACE_LOCK_WRITE);
  CSurfaceLock sourceLock(source, SURFACE_LOCK_READ);
  if (destination.IsEmpty() || source.IsEmpty()) return;
  const bool fourByFour =
      source.width / destination.width == 4 && source.height / destination.height == 4 && destination.width % 4 == 0;
  // The vector reduction reads exactly four source samples per destination
  // sample each way; any other ratio goes through the exact routine.
  const OcclusionRoutines routines = ChooseOcclusionRoutines(cpuFeatures);
  // The destination must be square because the vector routine takes its row count from the width,
  // and a multiple of four wide because it writes four samples a step. Float depths cannot take
  // this path, as it works on the upper 16 bits of integers.
  if (from == PIXEL_Z32 && fourByFour && destination.width == destination.height && routines.downsample != nullptr) {
    routines.downsample(static_cast<const uint32_t*>(source.pixels), static_cast<uint16_t*>(destination.pixels),
                        static_cast<size_t>(source.RowBytes()), static_cast<size_t>(destination.RowBytes()),
                        source.width * 4u, destination.width * 2u);
    return;
  }

  if (from == PIXEL_Z32) {
    DownsampleBlocks<uint32_t>(destination, source, [](uint32_t v) { return static_cast<uint16_t>(v >> 16); });
  } else {
    DownsampleBlocks<float>(destination, source, [](float v) {
      return static_cast<uint16_t>(TruncateClamped(v * 32768.0f, 0.0f, 65535.0f));
    });
  }
}
