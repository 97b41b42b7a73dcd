#pragma once

#include <cstdint>

class CWidget;
class CWorkshopContext;

// The encyclopedia key of the workshop: once the PDA's battery has been
// made, it blinks and beeps for five seconds, then stays lit for good.
class CEncyclopediaAlert {
 public:
  enum { kOff = 0, kStart = 10, kBeeping = 20, kDone = 30 };

  explicit CEncyclopediaAlert(const CWorkshopContext& context);

  // The key, lit when the alert was given before.
  void AddKey();
  CWidget* GetKey() const { return m_key; }
  void Start() { m_state = kStart; }
  void UpdateEncyclopediaAlert(uint32_t now);

  int GetState() const { return m_state; }

 private:
  const CWorkshopContext& m_context;
  CWidget* m_key = nullptr;  // the widget belongs to the screen's root
  int m_state = kOff;
  uint32_t m_start = 0;
  uint32_t m_lastSound = 0;
};
