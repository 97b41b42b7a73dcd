#pragma once

#include <cstddef>
#include <deque>
#include <vector>

// A marked span of a text: its first character, its length in characters
// and the value its owner gave it.
struct TextLink {
  const char* first = nullptr;
  int chars = 0;
  int value = 0;
};

// Where a piece of a link landed on one line.
struct TextLinkRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int line = 0;
  const char* first = nullptr;  // in the caller's text
  int chars = 0;
  const TextLink* link = nullptr;
};

// The links a caller hands to the layout, and the rectangles the layout
// found for them, kept per line.
class CTextLinkSet {
 public:
  // False, adding nothing, when the new link's first position or the one
  // just after it touches an existing link (its ends included): two links
  // need a character between them.
  bool Add(const char* first, int chars, int value);
  // Empties the per-line rectangle lists; the links stay.
  void ClearRects();
  void Clear();

  const std::deque<TextLink>& Links() const { return m_links; }
  void AddRect(const TextLinkRect& rect);

  // Every rectangle, line by line in order of creation; null at the end.
  const TextLinkRect* FirstRect();
  const TextLinkRect* NextRect();

 private:
  std::deque<TextLink> m_links;  // rectangles point at them
  std::vector<std::vector<TextLinkRect>> m_rectsByLine;
  size_t m_walkLine = 0;
  size_t m_walkIndex = 0;
};
