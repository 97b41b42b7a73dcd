#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/WorkshopWait.h"

struct WorkshopItem;
class CCombiTable;
class CWidget;
class CWorkshopContext;
class CWorkshopFlights;
class CWorkshopGrid;
class CWorkshopPointer;
class CWorkshopRow;

// The workshop's combinations: dropping the held object onto another opens
// one, the objects fly into the row, a complete combination is committed
// with its recipe's effects (life, bonus, a comic, a voice line), and after
// a pause the results and the kept tools fly home. "Up" and "Down" page
// through the open combinations.
class CWorkshopCombination {
 public:
  enum { kIdle = 0, kWait = 1, kDistribute = 2, kClose = 3, kComic = 4, kLifeAndBonus = 5, kRestartWait = 6,
         kCheckDrop = 7, kWaitVoice = 8 };

  // `leaveForModule` hands the main interface's bar back before another
  // module starts over the workshop.
  CWorkshopCombination(const CWorkshopContext& context, CWorkshopRow& row, CWorkshopFlights& flights,
                       CWorkshopPointer& pointer, const CWorkshopGrid& grid,
                       std::function<void(const std::string&)> leaveForModule);

  void AddBrowseButtons();
  bool IsBrowseButton(const CWidget* widget) const { return widget != nullptr && (widget == m_up || widget == m_down); }

  // The held object onto the target, whose widget takes the empty-slot
  // name; false when no recipe holds both.
  bool DropOnObject(WorkshopItem& target, CWidget* widget, const std::string& emptyName);
  void OnCombinationSlotClick(CWidget* widget);
  void OnBrowseRelease(const std::string& name);
  void UpdateBrowseButtons();
  // One step of the state machine, once a frame while no decomposition runs.
  void UpdateCombination(uint32_t now, bool leftButtonDown);
  // The voice line of a recipe has ended: the comic follows.
  void EndVoiceOver();

  int GetState() const { return m_state; }

 private:
  static CCombiTable* Table();
  void CommitCurrentCombination();
  void CountNewResults();
  void PlayVoiceLine(int line);
  void StartComic();
  void ApplyLifeAndBonus(const std::string& recipe);
  std::string BuildCombinationReport() const;

  const CWorkshopContext& m_context;
  CWorkshopRow& m_row;
  CWorkshopFlights& m_flights;
  CWorkshopPointer& m_pointer;
  const CWorkshopGrid& m_grid;
  std::function<void(const std::string&)> m_leaveForModule;
  CWidget* m_up = nullptr;  // the widgets belong to the screen's root
  CWidget* m_down = nullptr;
  int m_state = kIdle;
  CWorkshopWait m_wait;
  std::string m_comic;
  int m_lifeToAdd = 0;
  int m_bonusToAdd = 0;
};
