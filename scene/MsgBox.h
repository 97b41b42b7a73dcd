#pragma once

#include <string>

// The engine message box widget. The core only sets the additional text that
// the next box shows under its message; the widget comes with the scenes
// subsystem.
class CMsgBox {
 public:
  static void SetAdditionalText(const std::string& text) { s_additionalText = text; }
  static const std::string& GetAdditionalText() { return s_additionalText; }

 private:
  static inline std::string s_additionalText;
};
