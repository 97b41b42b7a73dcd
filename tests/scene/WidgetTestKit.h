#pragma once

#include <string>
#include <vector>

#include "scene/Item.h"

namespace widgettest {

// An item that remembers where and how large it was painted and how often it
// was updated.
class TestItem : public CItem {
 public:
  struct Box {
    float x, y, width, height;
  };

  TestItem(const std::string& name, float width, float height, int kind = kItemText) : CItem(kind) {
    Init(name, 0, 0, width, height);
  }
  void OnPaint() override { painted.push_back({m_x, m_y, m_width, m_height}); }
  int Update(int gameTimeMs) override {
    ++updates;
    return CItem::Update(gameTimeMs);
  }

  std::vector<Box> painted;
  int updates = 0;
};

}  // namespace widgettest
