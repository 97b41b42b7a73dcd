#pragma once

class CTexCoord {
 public:
  float u = 0.0f;
  float v = 0.0f;

  constexpr CTexCoord() = default;
  constexpr CTexCoord(float tu, float tv) : u(tu), v(tv) {}
  bool operator==(const CTexCoord&) const = default;
};
