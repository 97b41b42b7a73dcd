#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/CombiTable.h"
#include "game/GameModule.h"
#include "game/MainInterface.h"
#include "scene/Interface.h"

class CAtelier;
class CJpegItem;
class CSprItem;
class CWidget;

// An object on its way across the workshop's screen, to a slot of the
// combination row or back home to the hand pile or the companion.
struct WorkshopFlight {
  WorkshopItem object;
  std::unique_ptr<CSprItem> sprite;
  CWidget* target = nullptr;
  // The object goes back into the store when it lands.
  bool giveBack = false;
};

// The workshop's screen: the background, the 7 x 4 grid of the current
// inventory page with its eight tabs, the hand pile, the companion's slot,
// the combination row of six slots under its shutter, the navigation
// buttons (menus, PDA, journal, store all) and indicators, with the main
// interface's bar borrowed at the bottom. Everything it shows comes from the
// workshop store; the main interface's combination table decides what
// combines. Widget names carry what a slot holds ("objinv(Couteau 2 1)") and
// are read back on clicks.
class CAtelierInterface : public CInterface {
 public:
  static constexpr int kCursorNormal = 8;
  static constexpr int kCursorOverObject = 10;
  static constexpr int kCursorCarrying = 15;
  static constexpr int kRowSlots = 6;
  static constexpr int kHandSlots = 4;
  static constexpr uint32_t kTimerOff = UINT32_MAX;
  // Combination states.
  enum { kIdle = 0, kWait = 1, kDistribute = 2, kClose = 3, kComic = 4, kLifeAndBonus = 5, kRestartWait = 6,
         kCheckDrop = 7, kWaitVoice = 8 };
  // Encyclopedia alert states.
  enum { kAlertOff = 0, kAlertStart = 10, kAlertBeeping = 20, kAlertDone = 30 };

  CAtelierInterface(int width, int height);
  ~CAtelierInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  void StopDialog() override;
  bool IsDialogPlaying() const override;
  // "ExitPuzzleAtelier", "EndVoixOff", "ComicsEnd", after the main
  // interface's own commands.
  const char* Command(const std::string& name, const std::string& argument) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  void SetMainInterface(CMainInterface* main) { m_main = main; }

  // One frame of a flight toward the target point: one screen unit per
  // second at the measured frame rate, nothing at a rate of 0. True once
  // the sprite is within a step of the target (it does not snap onto it).
  static bool StepFlight(float& x, float& y, float targetX, float targetY, float framesPerSecond);

  // ---- State read by tests ----
  int GetCombinationState() const { return m_combinationState; }
  int GetDecompositionState() const { return m_decompositionState; }
  size_t GetFlightCount() const { return m_flights.size(); }
  bool IsWorkshopInputEnabled() const { return m_inputEnabled; }
  int GetCursorId() const { return m_cursorId; }
  int GetShutterState() const { return m_shutterState; }
  int GetAlertState() const { return m_alertState; }
  CWidget* GetCellWidget(int column, int row) const { return m_cells[size_t(column * 4 + row)]; }
  CWidget* GetHandWidget(int slot) const { return m_hand[size_t(slot)]; }
  CWidget* GetRowWidget(int slot) const { return m_row[size_t(slot)]; }
  CWidget* GetCompanionWidget() const { return m_companion; }
  const std::string& GetDescription() const { return m_description; }

 private:
  struct Tab {
    std::unique_ptr<CSprItem> lit, dark;
  };

  // ---- Construction (Atelier.cpp) ----
  void MakeSharedSprites();
  void AddWidgets();
  CWidget* AddWidget(const char* name, int x, int y, int width, int height, int hint);
  CWidget* AddButton(const char* name, int x, int y, int width, int height, int hint, const char* item,
                     const char* file, int textId);
  CWidget* AddSprite(const char* name, int x, int y, int width, int height, int hint, const char* item,
                     const char* file, int period);
  void CreateTabs();
  void DrawTabs();
  void UpdateTabs();
  void AttachBar();
  void BuildInventoryGrid();
  void RefreshInventoryGrid();
  void CreateCompanionSlot();
  void BuildRow();
  void BuildHandSlots();
  void UpdatePointer();
  // A copy of the object's script sprite, named for its slot, its events to us.
  CSprItem* CloneObject(const std::string& object, const std::string& name) const;
  void SetSlotObject(CWidget* widget, const std::string& name, const std::string& object, int hint);
  void PlaySound(const char* name);

  // ---- Moving objects (AtelierMoves.cpp) ----
  void SetDragCursor();
  void OnObjectTaken();
  void OnObjectPlaced();
  void TakeFrom(CWidget* widget, const WorkshopItem& object);
  void OnInventoryObjectClick(CWidget* widget);
  void OnEmptyCellClick(CWidget* widget);
  void OnHandObjectClick(CWidget* widget);
  void OnEmptyHandClick();
  void OnCompanionSlotClick(CWidget* widget);
  void StoreAll();
  void RefreshHandPile();
  void RefreshCompanionSlot();
  void BuildHeldDescription();
  void UpdateTextScrollButtons();
  void OnTextScrollRelease(const std::string& name);
  std::string NameText(const std::string& object) const;

  // ---- Combining and decomposing (AtelierCombining.cpp) ----
  bool DropOnObject(WorkshopItem& target, CWidget* widget, const std::string& emptyName);
  void OnCombinationSlotClick(CWidget* widget);
  void OnUnmountClick();
  void OnBrowseRelease(const std::string& name);
  void UpdateBrowseButtons();
  void RefreshCombinationRow(bool combinationMode);
  void ShowRowElement(int slot, const CombiStep& step, bool combinationMode);
  void ClearPunctuation();
  void UpdateCombination(uint32_t now);
  void UpdateDecomposition(uint32_t now);
  bool WaitOver(uint32_t& timer, uint32_t now) const;
  void SendElementsHome(int32_t id, bool combinationMode);
  void CommitCurrentCombination();
  void CountNewResults();
  void StartDismantle();
  void StartComic();
  void StartFlight(const WorkshopItem& object, std::unique_ptr<CSprItem> sprite, float x, float y, CWidget* target,
                   bool giveBack);
  void StartFlightFromWidget(const WorkshopItem& object, CWidget* source, CWidget* target, bool giveBack);
  void UpdateFlights();
  std::string BuildCombinationReport();
  std::string BuildDecompositionReport(int32_t id);
  void PlayVoiceLine(int line);
  void ApplyLifeAndBonus(const std::string& recipe);
  CCombiTable* Table() const;

  // ---- Navigation and indicators (AtelierNavigation.cpp) ----
  void LeaveForModule(const std::string& module);
  void OpenJournal();
  void OpenPda();
  void OpenMenus();
  void ExitWorkshop();
  void UpdateReattach();
  void UpdateEncyclopediaAlert(uint32_t now);
  void UpdateShutter();
  void Blink(CWidget* button, uint32_t& time, int& frame, uint32_t now);
  void OnEnter(CWidget* widget);
  void OnLeave(CWidget* widget);
  void OnClick(CWidget* widget, intptr_t button);
  void OnRelease(CWidget* widget);

  CMainInterface* m_main = nullptr;  // not owned
  std::unique_ptr<CJpegItem> m_background;
  std::unique_ptr<CSprItem> m_unknown;
  std::unique_ptr<CSprItem> m_punctuation;
  CWidget* m_portrait = nullptr;  // the widgets belong to the root
  CWidget* m_menu = nullptr;
  CWidget* m_pda = nullptr;
  CWidget* m_journal = nullptr;
  CWidget* m_storeAll = nullptr;
  CWidget* m_encyclopedia = nullptr;
  CWidget* m_unmount = nullptr;
  CWidget* m_tabsWidget = nullptr;
  CWidget* m_up = nullptr;
  CWidget* m_down = nullptr;
  CWidget* m_shutter = nullptr;
  CWidget* m_companion = nullptr;
  std::array<CWidget*, 28> m_cells{};
  std::array<CWidget*, kHandSlots> m_hand{};
  std::array<CWidget*, kRowSlots> m_row{};
  std::array<CWidget*, kRowSlots - 1> m_punct{};
  std::array<Tab, 8> m_tabs;
  int m_hoveredTab = -1;
  unsigned m_gridVersion = 0;
  bool m_created = false;
  MainInterfaceWidgetState m_barState;
  bool m_attached = false;
  int m_reattachCountdown = 0;
  std::string m_moduleLeftFor;
  bool m_gaugeLShown = false;
  int m_shutterState = 0;
  int m_previousOpenCount = 0;
  int m_combinationState = kIdle;
  uint32_t m_combinationTimer = kTimerOff;
  std::vector<WorkshopFlight> m_flights;
  int m_decompositionState = 0;
  uint32_t m_decompositionTimer = kTimerOff;
  int m_cursorId = kCursorNormal;
  bool m_inputEnabled = true;
  std::string m_comic;
  int m_lifeToAdd = 0;
  int m_bonusToAdd = 0;
  int m_textScroll = 0;
  int m_textLines = 0;
  uint32_t m_pdaBlinkTime = 0;
  uint32_t m_journalBlinkTime = 0;
  int m_pdaBlinkFrame = 0;
  int m_journalBlinkFrame = 0;
  int m_alertState = 0;
  uint32_t m_alertStart = 0;
  uint32_t m_alertLastSound = 0;
  std::string m_heldAtOpening;
  std::string m_description;
};

// The workshop module: its screen replaces the main interface while it runs
// and shows the main interface's text area.
class CAtelier : public CScreenModule<CAtelierInterface> {
 public:
  CAtelier();
  ~CAtelier() override;
  bool Init() override;
  void End() override;

 protected:
  void PrepareInterface(CInterface& screen) override;
};
