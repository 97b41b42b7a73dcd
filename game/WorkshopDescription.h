#pragma once

#include <string>

class CWorkshopContext;

// The held object's description in the main interface's text area: what it
// is, what it was made of, its description and its hint, scrolled by the
// main interface's text buttons.
class CWorkshopDescription {
 public:
  explicit CWorkshopDescription(const CWorkshopContext& context);

  void BuildHeldDescription();
  void UpdateTextScrollButtons();
  void OnTextScrollRelease(const std::string& name);

  const std::string& GetDescription() const { return m_description; }

 private:
  const CWorkshopContext& m_context;
  int m_textScroll = 0;
  int m_textLines = 0;
  std::string m_description;
};
