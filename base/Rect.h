#pragma once

// The integer screen rectangle. Right and bottom are inclusive, so a surface's
// bounds are (0, 0, width - 1, height - 1). The fields keep the order top,
// bottom, right, left that the stored records use; the constructor takes them
// in reading order.
struct CRect {
  int top = 0;
  int bottom = 0;
  int right = 0;
  int left = 0;

  CRect() = default;
  CRect(int l, int t, int r, int b) : top(t), bottom(b), right(r), left(l) {}

  void SetZero() { top = bottom = right = left = 0; }
};
