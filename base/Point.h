#pragma once

// An integer point of the 2D drawing routines, in surface pixels.
struct CPoint {
  int x = 0;
  int y = 0;

  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
};
