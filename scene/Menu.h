#pragma once

#include <string>

#include "core/ScriptObject.h"

// The engine menu screen. The engine core builds it, steps it in menu mode
// and pauses its music around videos; the menu itself comes with the scenes
// subsystem, which installs the factory.
class CMenu : public CScriptObject {
 public:
  using Factory = CMenu* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  // A new menu, or null when none can be made.
  static CMenu* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  // Name, script, music file (empty: none) and priority.
  virtual bool Create(const char* name, const char* scriptFile, const char* music, float priority) = 0;
  using CScriptObject::Create;
  virtual void PauseSound(const std::string& name) = 0;
  virtual void ResumeSound(const std::string& name) = 0;

 private:
  static inline Factory s_factory = nullptr;
};
