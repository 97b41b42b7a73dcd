#pragma once

#include <cstdint>
#include <vector>

// A zone's rectangle: left, top, right, bottom as the text layout gives them.
struct CZoneRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Screen zones in insertion order, each a rectangle with one value (the text
// layout stores a line's position in its text there).
class CZoneList {
 public:
  // Appends (left, top, left + width, top + height); always true.
  bool Add(int left, int top, int width, int height, intptr_t value);
  // False, writing nothing, for an index past the end or a null output.
  bool GetRect(unsigned index, CZoneRect* out) const;
  bool GetValue(unsigned index, intptr_t* out) const;
  int Count() const { return static_cast<int>(m_zones.size()); }
  // Empties the list; new zones are numbered from 0 again.
  void Clear() { m_zones.clear(); }

 private:
  struct CZone {
    CZoneRect rect;
    intptr_t value;
  };
  std::vector<CZone> m_zones;
};
