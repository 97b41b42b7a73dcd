/*
 * Stores zones in a vector, so an index is the insertion position until Clear; the getters copy
 * out and leave the output untouched on failure.
 */
#include "display/ZoneList.h"

bool CZoneList::Add(int left, int top, int width, int height, intptr_t value) {
  m_zones.push_back({{left, top, left + width, top + height}, value});
  return true;
}

bool CZoneList::GetRect(unsigned index, CZoneRect* out) const {
  if (out == nullptr || index >= m_zones.size()) return false;
  *out = m_zones[index].rect;
  return true;
}

bool CZoneList::GetValue(unsigned index, intptr_t* out) const {
  if (out == nullptr || index >= m_zones.size()) return false;
  *out = m_zones[index].value;
  return true;
}
