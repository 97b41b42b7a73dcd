#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/GameModule.h"
#include "scene/Interface.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"

class CWidget;

// The profiles screen: after the two introduction movies, five player
// slots over a picture; the slot under the pointer is lit by a focus
// sprite, and a press on one tells the screen's script which ("Profile"
// with "Profile1" to "Profile5"). The scripts do the rest.
class CProfilesInterface : public CInterface {
 public:
  static constexpr int kSlots = 5;

  CProfilesInterface(int width, int height) : CInterface(width, height) {}
  ~CProfilesInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  CSprItem* GetFocus() const { return m_pFocus.get(); }
  CWidget* GetSlot(int i) const { return m_apSlots[static_cast<size_t>(i)]; }
  CTxtItem* GetSlotText(int i) const { return m_apSlotTexts[static_cast<size_t>(i)].get(); }

 private:
  void MakeFocus();
  // The slot texts: the choice's (ids 4 on, black, in the slots) or, after a
  // change of display mode, the white ones across the screen (ids 187 on).
  void MakeTexts(bool afterModeChange);
  void DropTexts();
  void DropFocus();
  int SlotIndex(const CWidget* widget) const;

  // Lent to the slot under the pointer, which gives it back.
  std::unique_ptr<CSprItem> m_pFocus;
  std::array<CWidget*, kSlots> m_apSlots{};
  std::array<std::unique_ptr<CTxtItem>, kSlots> m_apSlotTexts;
  bool m_created = false;
};

class CProfiles : public CScreenModule<CProfilesInterface> {
 public:
  CProfiles();
  // The module's own script is not started.
  bool Init() override;
  // Queues the two introduction movies, one per update while they do not
  // play; the cursor comes back after the second.
  void Update(int gameTimeMs) override;
  // 2 before the first movie, 1 before the second, 0 after, -1 once over.
  int GetIntroStep() const { return m_nIntroStep; }

 private:
  int m_nIntroStep = 2;
};
