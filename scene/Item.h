#pragma once

#include <string>

#include "core/ItemRegistry.h"

// The base of every scene and screen item. Positions and sizes are fractions
// of the screen. Every item enters the item registry when it is constructed.
// This is the part the engine core drives; the item family and its loaders
// come with the scenes subsystem.
class CItem {
 public:
  explicit CItem(int kind) : m_kind(kind) { CItemRegistry::Add(this); }
  virtual ~CItem() = default;
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetKind() const { return m_kind; }
  int GetScriptHandle() const { return m_scriptHandle; }
  void SetScriptHandle(int handle) { m_scriptHandle = handle; }

  virtual void Paint() = 0;
  virtual void Update(int gameTimeMs) = 0;
  virtual void SetPosition(float x, float y) = 0;
  // Around a change of display mode.
  virtual void PreRefresh() = 0;
  virtual void Refresh() = 0;

 protected:
  std::string m_name;
  int m_kind;
  int m_scriptHandle = -1;
};
