/*
 * A texture coordinate pair with componentwise arithmetic that returns new values; equality
 * compares u and v exactly, with no tolerance.
 */
#pragma once

class CTexCoord {
 public:
  float u = 0.0f;
  float v = 0.0f;

  constexpr CTexCoord() = default;
  constexpr CTexCoord(float tu, float tv) : u(tu), v(tv) {}
  CTexCoord operator+(const CTexCoord& t) const { return {u + t.u, v + t.v}; }
  CTexCoord operator-(const CTexCoord& t) const { return {u - t.u, v - t.v}; }
  CTexCoord operator*(float s) const { return {u * s, v * s}; }
  bool operator==(const CTexCoord&) const = default;
};
