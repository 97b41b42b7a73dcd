/*
 * Keeps one heap-allocated state per surface and finds it by a linear search on the pixels'
 * address; when the vector grows, only the owning pointers move, so the address of a state stays
 * valid until Remove or Clear.
 */
#include "video/DDSurfaceSet.h"

#include <algorithm>

CMemorySurface* CDDSurfaceSet::Add(std::unique_ptr<CMemorySurface> surface, uint32_t caps) {
  auto state = std::make_unique<DDSurfaceState>();
  state->surface = std::move(surface);
  state->caps = caps;
  m_states.push_back(std::move(state));
  return m_states.back()->surface.get();
}

bool CDDSurfaceSet::Remove(const CMemorySurface* surface) {
  return std::erase_if(m_states, [&](const auto& state) { return state->surface.get() == surface; }) != 0;
}

DDSurfaceState* CDDSurfaceSet::Find(const CMemorySurface* surface) {
  const auto found = std::find_if(m_states.begin(), m_states.end(),
                                  [&](const auto& state) { return state->surface.get() == surface; });
  // Add takes an empty pointer too, so without this test a null argument could match such a state.
  return surface != nullptr && found != m_states.end() ? found->get() : nullptr;
}

std::vector<CMemorySurface*> CDDSurfaceSet::List() const {
  std::vector<CMemorySurface*> surfaces;
  for (const auto& state : m_states) surfaces.push_back(state->surface.get());
  return surfaces;
}
