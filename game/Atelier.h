#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/BlinkingButton.h"
#include "game/GameModule.h"
#include "game/MainInterface.h"
#include "game/WorkshopContext.h"
#include "game/ModuleInterface.h"

class CAtelier;
class CEncyclopediaAlert;
class CJpegItem;
class CWidget;
class CWorkshopCombination;
class CWorkshopDecomposition;
class CWorkshopDescription;
class CWorkshopFlights;
class CWorkshopGrid;
class CWorkshopMoves;
class CWorkshopPointer;
class CWorkshopRow;
class CWorkshopShutter;
class CWorkshopTabs;

// The workshop's screen: the background, the 7 x 4 grid of the current
// inventory page with its eight tabs, the hand pile, the companion's slot,
// the combination row of six slots under its shutter, the navigation
// buttons (menus, PDA, journal, store all) and indicators, with the main
// interface's bar borrowed at the bottom. Everything it shows comes from the
// workshop store; the main interface's combination table decides what
// combines. The screen builds its parts in their drawing order, runs them
// in the frame's order, dispatches the widgets' events to them and leaves
// for the sub-modules; each part keeps its own state (see the parts'
// headers).
class CAtelierInterface : public CModuleInterface {
 public:
  CAtelierInterface(int width, int height, CMainInterface* main);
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


  // ---- State read by tests ----
  int GetCombinationState() const;
  size_t GetFlightCount() const;
  bool IsWorkshopInputEnabled() const;
  int GetCursorId() const;
  int GetShutterState() const;
  int GetAlertState() const;
  CWidget* GetCellWidget(int column, int row) const;
  CWidget* GetHandWidget(int slot) const;
  CWidget* GetRowWidget(int slot) const;
  const std::string& GetDescription() const;

 private:
  // ---- Construction ----
  void MakeParts();
  void AddWidgets();
  void AttachBar();

  // ---- Per frame ----
  // The running decomposition's state machine, else the combination's.
  void UpdateCombination(uint32_t now);

  // ---- Leaving for a sub-module and coming back, leaving for good ----
  void LeaveForModule(const std::string& module);
  void OpenJournal();
  void OpenPda();
  void OpenMenus();
  void ExitWorkshop();
  void UpdateReattach();

  // ---- Hover texts and clicks ----
  void OnEnter(CWidget* widget);
  void OnLeave(CWidget* widget);
  void OnClick(CWidget* widget, intptr_t button);
  void OnRelease(CWidget* widget);

  // The base's main interface, under the name the workshop's parts use.
  CMainInterface* const m_main = m_pMainInterface;
  CWorkshopContext m_context;
  std::unique_ptr<CJpegItem> m_background;
  CWidget* m_portrait = nullptr;  // the widgets belong to the root
  CWidget* m_storeAll = nullptr;
  CBlinkingButton m_pdaButton;
  CBlinkingButton m_journalButton;
  std::unique_ptr<CWorkshopDescription> m_description;
  std::unique_ptr<CWorkshopPointer> m_pointer;
  std::unique_ptr<CWorkshopFlights> m_flights;
  std::unique_ptr<CWorkshopTabs> m_tabs;
  std::unique_ptr<CWorkshopGrid> m_grid;
  std::unique_ptr<CWorkshopRow> m_row;
  std::unique_ptr<CWorkshopCombination> m_combination;
  std::unique_ptr<CWorkshopDecomposition> m_decomposition;
  std::unique_ptr<CWorkshopMoves> m_moves;
  std::unique_ptr<CWorkshopShutter> m_shutter;
  std::unique_ptr<CEncyclopediaAlert> m_alert;
  bool m_created = false;
  int m_reattachCountdown = 0;
  std::string m_moduleLeftFor;
  bool m_gaugeLShown = false;
  std::string m_heldAtOpening;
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
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override;

 private:
  // The main interface when the workshop opens over it, else null.
  CMainInterface* OpenedOverMain() const;
};
