#pragma once

// TEMPORARY stand-in until the 2D drawing code's rectangle lands on main.
// Integer screen rectangle, right and bottom inclusive.
struct CRect {
  int top = 0;
  int bottom = 0;
  int right = 0;
  int left = 0;

  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : top(t), bottom(b), right(r), left(l) {}
  void SetZero() { top = bottom = right = left = 0; }
};
