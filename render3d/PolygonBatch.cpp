#include "render3d/PolygonBatch.h"

#include <utility>
#include <array>
#include <bit>

#include "math3d/Camera.h"
#include "platform/system/Time.h"
#include "render3d/Renderer3D.h"

namespace {

constexpr size_t kReserved = 2048;
// Polygons drawn ahead of the one whose corners are fetched early: about a
// memory latency's worth of drawing.
constexpr size_t kFetchAhead = 8;
constexpr uintptr_t kCacheLine = 64;

// The depth as an unsigned key that orders as the floats do; both zeros
// give one key, as they compare equal.
uint32_t DepthKey(float depth) {
  const uint32_t bits = depth == 0.0f ? 0u : std::bit_cast<uint32_t>(depth);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Up to this many keys are sorted by insertion: the radix passes clear and
// sum bucket tables that cost more than a few keys (a sprite's one quad).
constexpr size_t kInsertionSortLimit = 32;

// A stable sort of the upper halves: equal keys keep the order of their
// lower halves.
void InsertUpperHalves(std::vector<uint64_t>& keys) {
  for (size_t i = 1; i < keys.size(); ++i) {
    const uint64_t key = keys[i];
    size_t at = i;
    for (; at > 0 && keys[at - 1] >> 32 > key >> 32; --at) keys[at] = keys[at - 1];
    keys[at] = key;
  }
}

// A least-significant-digit radix sort of the upper halves, 11 bits a pass:
// each pass is stable, so equal keys keep the order of their lower halves.
void SortUpperHalves(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
  constexpr int kDigitBits = 11;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  if (keys.size() <= kInsertionSortLimit) {
    InsertUpperHalves(keys);
    return;
  }
  scratch.resize(keys.size());
  for (int shift = 32; shift < 64; shift += kDigitBits) {
    std::array<size_t, kBuckets> start{};
    for (uint64_t key : keys) ++start[(key >> shift) & (kBuckets - 1)];
    size_t total = 0;
    for (size_t& bucket : start) total += std::exchange(bucket, total);
    for (uint64_t key : keys) scratch[start[(key >> shift) & (kBuckets - 1)]++] = key;
    keys.swap(scratch);
  }
}

}  // namespace

CPolygonBatch::CPolygonBatch() {
  vertices.reserve(kReserved);
  polygons.reserve(kReserved);
  m_keys.reserve(kReserved);
  m_keyScratch.reserve(kReserved);
}

void CPolygonBatch::Clear() {
  vertices.clear();
  polygons.clear();
}

void CPolygonBatch::BeginPolygon(const CMaterial* material) {
  CBatchPolygon polygon;
  polygon.material = material;
  polygon.firstVertex = static_cast<uint32_t>(vertices.size());
  polygons.push_back(polygon);
  passWord = 0;
}

void CPolygonBatch::AddCorner(const CBatchVertex& corner, uint32_t clipCode) {
  CBatchPolygon& polygon = polygons.back();
  if (polygon.count == BATCH_REJECTED) return;
  if (clipCode & CLIP_NEAR) {
    polygon.count = BATCH_REJECTED;
    return;
  }
  vertices.push_back(corner);
  polygon.clipFlags |= clipCode;
  polygon.depth += corner.rhw;
  ++polygon.count;
}

void CPolygonBatch::AddCorner(const CCamera& camera, const C3DVector& point, float u, float v) {
  const uint32_t clipCode = camera.ClassifyPoint(point);
  CBatchVertex vertex;
  vertex.u0 = u;
  vertex.v0 = v;
  if ((clipCode & CLIP_NEAR) == 0) {
    float projected[4];
    camera.ProjectVertex(projected, point);
    vertex.x = projected[0];
    vertex.y = projected[1];
    vertex.z = projected[2];
    vertex.rhw = projected[3];
  }
  AddCorner(vertex, clipCode);
}

void CPolygonBatch::EndPolygon() {
  CBatchPolygon& polygon = polygons.back();
  if (polygon.count == BATCH_REJECTED || polygon.count == 0) {
    polygons.pop_back();
    return;
  }
  polygon.depth /= static_cast<float>(polygon.count);
}

void CPolygonBatch::FlushDeferredPolygons() {
  if (polygons.empty() || m_output == nullptr || m_state == nullptr) return;
  SortByDepth();
  startTime = plat::ClockSeconds();
  const CMaterial* material = nullptr;
  uint32_t secondKey = 0;
  for (size_t i = 0; i < m_keys.size(); ++i) {
    // The order jumps about the arrays, which a batch larger than the cache
    // reads at a memory latency per line: the polygon two distances ahead
    // and every line of the corners of the one a distance ahead are fetched
    // early. (In a function of its own, the fetches would be dropped as a
    // call without effects.)
    if (i + 2 * kFetchAhead < m_keys.size()) __builtin_prefetch(&PolygonAt(i + 2 * kFetchAhead));
    if (i + kFetchAhead < m_keys.size()) {
      const CBatchPolygon& ahead = PolygonAt(i + kFetchAhead);
      if (ahead.CornersWithin(vertices.size())) {
        const auto first = reinterpret_cast<uintptr_t>(vertices.data() + ahead.firstVertex);
        const auto last = reinterpret_cast<uintptr_t>(vertices.data() + ahead.firstVertex + ahead.count);
        for (uintptr_t line = first & ~(kCacheLine - 1); line < last; line += kCacheLine) {
          __builtin_prefetch(reinterpret_cast<const void*>(line));
        }
      }
    }
    const CBatchPolygon* polygon = &PolygonAt(i);
    if (polygon->material != material || polygon->secondKey != secondKey) {
      m_output->Flush();
      material = polygon->material;
      secondKey = polygon->secondKey;
      m_state->BindMaterial(*m_output, material);
    }
    Draw(*polygon);
  }
  m_output->Flush();
  batchTime += plat::ClockSeconds() - startTime;
}

void CPolygonBatch::SortByDepth() {
  m_keys.clear();
  for (size_t i = 0; i < polygons.size(); ++i) m_keys.push_back(uint64_t{DepthKey(polygons[i].depth)} << 32 | i);
  SortUpperHalves(m_keys, m_keyScratch);
}

void CPolygonBatch::Draw(const CBatchPolygon& polygon) {
  // Only polygons the producers completed reach here; a count that does not
  // fit the deferred vertices draws nothing rather than reading past them.
  if (!polygon.CornersWithin(vertices.size())) return;
  m_output->BeginPolygon(polygon.count);
  m_output->accumulatedFlags |= polygon.clipFlags;
  for (uint32_t i = 0; i < polygon.count; ++i) {
    const CBatchVertex& corner = vertices[polygon.firstVertex + i];
    CTLVertex& vertex = m_output->CursorVertex();
    if (polygon.fieldMask & BATCH_DIFFUSE) vertex.diffuse = corner.diffuse;
    if (polygon.fieldMask & BATCH_SPECULAR) vertex.specular = corner.specular;
    if (polygon.fieldMask & BATCH_FIRST_PAIR) {
      vertex.u0 = corner.u0;
      vertex.v0 = corner.v0;
    }
    if (polygon.fieldMask & BATCH_SECOND_PAIR) {
      vertex.u1 = corner.u1;
      vertex.v1 = corner.v1;
    }
    const float position[4] = {corner.x, corner.y, corner.z, corner.rhw};
    m_output->EmitVertex(position);
  }
}
