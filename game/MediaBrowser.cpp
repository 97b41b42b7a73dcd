/*
 * Keeps a list of media entries and the place in it, shown as a grid of pages or a view of one
 * entry. Buttons move the page or the entry, pressing a thumb or the view switches between the
 * two, and a change sets a refresh flag that TakeRefresh hands out once.
 */
#include "game/MediaBrowser.h"

void CMediaBrowser::Add(const MediaEntry& entry) {
  // Growing the list may move it, so pointers from Thumb and Current do not outlive an Add.
  m_entries.push_back(entry);
  m_refresh = true;
}

const MediaEntry* CMediaBrowser::Thumb(unsigned slot) const {
  if (slot >= m_perPage || ThumbIndex(slot) >= m_entries.size()) return nullptr;
  return &m_entries[ThumbIndex(slot)];
}

const MediaEntry* CMediaBrowser::Current() const {
  return m_current < m_entries.size() ? &m_entries[m_current] : nullptr;
}

unsigned CMediaBrowser::LastPage() const {
  if (m_perPage == 0 || m_entries.empty()) return 0;
  // With 9 as the last index and 4 to a page, 9 / 4 gives page 2, counted from 0.
  return LastEntry() / m_perPage;
}

// An empty list has no entry to go to: its single view keeps every button off.
bool CMediaBrowser::IsEnabled(Button button) const {
  const bool backwards = button == kStart || button == kPrevious;
  if (m_grid) return backwards ? m_page != 0 : m_page != LastPage();
  if (m_entries.empty()) return false;
  return backwards ? m_current != 0 : m_current != LastEntry();
}

void CMediaBrowser::Press(Button button) {
  if (m_grid) {
    PressInGrid(button);
  } else {
    PressInView(button);
  }
  m_refresh = true;
}

void CMediaBrowser::PressInGrid(Button button) {
  switch (button) {
    case kStart: m_page = 0; break;
    case kPrevious: if (m_page > 0) --m_page; break;
    case kNext: if (m_page < LastPage()) ++m_page; break;
    case kEnd: m_page = LastPage(); break;
    case kButtons: break;
  }
}

void CMediaBrowser::PressInView(Button button) {
  if (m_entries.empty()) return;
  switch (button) {
    case kStart: m_current = 0; break;
    case kPrevious: if (m_current > 0) --m_current; break;
    case kNext: if (m_current < LastEntry()) ++m_current; break;
    case kEnd: m_current = LastEntry(); break;
    case kButtons: break;
  }
  // The page follows, so the grid comes back at the entry last seen.
  if (m_perPage != 0) m_page = m_current / m_perPage;
}

CMediaBrowser::ThumbPress CMediaBrowser::PressThumb(unsigned slot) {
  const MediaEntry* entry = Thumb(slot);
  if (entry == nullptr) return ThumbPress::kNone;
  // Sounds come before the fixed test: they play from a fixed grid too.
  if (entry->type == MediaEntry::kSound) return ThumbPress::kPlaySound;
  if (m_fixed) return ThumbPress::kNone;
  m_current = static_cast<unsigned>(ThumbIndex(slot));
  m_grid = false;
  m_refresh = true;
  return ThumbPress::kOpen;
}

void CMediaBrowser::PressView() {
  if (m_fixed) return;
  m_grid = true;
  m_refresh = true;
}

bool CMediaBrowser::TakeRefresh() {
  const bool refresh = m_refresh;
  m_refresh = false;
  return refresh;
}
