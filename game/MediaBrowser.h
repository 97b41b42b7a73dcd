#pragma once

#include <cstddef>
#include <vector>

#include "game/MediaList.h"

// What the media gallery's buttons and thumbnails do to its list, apart
// from the screen: the grid of `perPage` thumbnails a page, or the single
// view of one entry; the fixed mode that keeps the player in the mode the
// script chose. Every change asks for one rebuild of the view.
class CMediaBrowser {
 public:
  enum Button { kStart, kPrevious, kNext, kEnd, kButtons };
  // A thumbnail press: nothing, a sound entry's music, or the single view.
  enum class ThumbPress { kNone, kPlaySound, kOpen };

  // A browser without thumbnails (0 a page) has only page 0.
  explicit CMediaBrowser(unsigned perPage) : m_perPage(perPage) {}

  void Add(const MediaEntry& entry);
  const std::vector<MediaEntry>& Entries() const { return m_entries; }
  // The entry thumbnail `slot` of the current page shows; null past the list.
  const MediaEntry* Thumb(unsigned slot) const;
  size_t ThumbIndex(unsigned slot) const { return size_t(m_page) * m_perPage + slot; }
  // The single view's entry; null when it is outside the list.
  const MediaEntry* Current() const;
  unsigned LastPage() const;

  bool IsEnabled(Button button) const;
  void Press(Button button);
  ThumbPress PressThumb(unsigned slot);
  // A press on the single view or on the bare screen: back to the grid.
  void PressView();

  void SetGridMode(bool grid) { m_grid = grid; }
  void SetFixedMode(bool fixed) { m_fixed = fixed; }
  void RequestRefresh() { m_refresh = true; }
  // Whether a rebuild was asked for since the last call.
  bool TakeRefresh();

  bool IsGridMode() const { return m_grid; }
  bool IsFixedMode() const { return m_fixed; }
  unsigned GetPage() const { return m_page; }
  unsigned GetCurrent() const { return m_current; }
  unsigned GetPerPage() const { return m_perPage; }

 private:
  void PressInGrid(Button button);
  void PressInView(Button button);
  unsigned LastEntry() const { return static_cast<unsigned>(m_entries.size()) - 1; }

  std::vector<MediaEntry> m_entries;
  unsigned m_perPage;
  unsigned m_page = 0;
  unsigned m_current = 0;
  bool m_grid = true;
  bool m_fixed = false;
  bool m_refresh = false;
};
