#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// A sequence with a gap of spare slots kept where the last insertion went:
// runs of insertions at or near one place (at the front, at the back, halfway
// down a list as it fills) move only the elements between the old place and
// the new one, while any element is still reached by its index at once.
template <typename T>
class CGapBuffer {
 public:
  size_t Size() const { return m_slots.size() - GapLength(); }

  const T& operator[](size_t index) const { return m_slots[Slot(index)]; }

  // `index` at most Size().
  void Insert(size_t index, T value) {
    if (GapLength() == 0) Grow();
    MoveGapTo(index);
    m_slots[m_gapBegin++] = std::move(value);
  }

  void Clear() {
    m_slots.clear();
    m_gapBegin = m_gapEnd = 0;
  }

  // The index of the first element equal to `value`; Size() when none.
  size_t Find(const T& value) const {
    const auto before = std::find(m_slots.begin(), m_slots.begin() + Offset(m_gapBegin), value);
    if (before != m_slots.begin() + Offset(m_gapBegin)) return size_t(before - m_slots.begin());
    const auto after = std::find(m_slots.begin() + Offset(m_gapEnd), m_slots.end(), value);
    return m_gapBegin + size_t(after - (m_slots.begin() + Offset(m_gapEnd)));
  }

 private:
  using Difference = typename std::vector<T>::difference_type;

  static Difference Offset(size_t slot) { return Difference(slot); }
  size_t GapLength() const { return m_gapEnd - m_gapBegin; }
  size_t Slot(size_t index) const { return index < m_gapBegin ? index : index + GapLength(); }

  void MoveGapTo(size_t index) {
    const auto slots = m_slots.begin();
    if (index < m_gapBegin) {
      std::move_backward(slots + Offset(index), slots + Offset(m_gapBegin), slots + Offset(m_gapEnd));
    } else {
      std::move(slots + Offset(m_gapEnd), slots + Offset(m_gapEnd + index - m_gapBegin), slots + Offset(m_gapBegin));
    }
    m_gapEnd = index + GapLength();
    m_gapBegin = index;
  }

  // Doubles the slots, the elements after the gap moved to the new end, so
  // that the growth costs a constant time per element inserted.
  void Grow() {
    const size_t tail = m_slots.size() - m_gapEnd;
    std::vector<T> slots(std::max<size_t>(16, 2 * m_slots.size()));
    std::move(m_slots.begin(), m_slots.begin() + Offset(m_gapBegin), slots.begin());
    std::move(m_slots.begin() + Offset(m_gapEnd), m_slots.end(), slots.end() - Offset(tail));
    m_gapEnd = slots.size() - tail;
    m_slots = std::move(slots);
  }

  std::vector<T> m_slots;
  size_t m_gapBegin = 0;
  size_t m_gapEnd = 0;
};
