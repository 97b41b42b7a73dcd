#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/Interface.h"
#include "scene/Item.h"

class CChoiceTextItem;
class CCore;
class CMainInterface;
class CCombiTable;
class CObjectFrameWidget;
class CSaveManager;
class CSprItem;
class CTextAreaWidget;
class CTxtItem;

// The game's main interface: the core's, null when the core has none or
// one of another kind. The one place that asks the core's interface its kind.
CMainInterface* GameMainInterface(const CCore& core);
// That of the running core, null without one.
CMainInterface* GameMainInterface();

// What a module screen keeps of the main interface's bar while it shows it.
struct MainInterfaceWidgetState {
  bool gaugeC = false, gaugeL = false, gaugeR = false;
  bool dialogue1 = false, dialogue2 = false, dialogue3 = false;
  bool backToGame = false;
  bool bonus = false;
  int textAreaKind = -1;
  bool txtUp = false, txtDown = false, txtPgUp = false, txtPgDown = false;
  bool textBackground = false;
  bool score = false;
};

// The game's main interface. Before a level is current it is the title
// screen: a picture background, the game's title (text 1300) and two
// buttons, "About" and "Quit". In the game it is the bar of the gauges, the
// bonus counter, the held and taken objects' frames, the text areas of
// subtitles, texts and questions, and the bar of the objects carried, whose
// pages of seven cells show the store's pile (a click takes an object into
// the hand, a click with an object in hand puts it back). Its script hears
// the title's buttons, every key and button press ("Keyboard", "Esc" or
// "Key"; "Mouse", "Clic") and the game's notifications. Main thread only.
class CMainInterface : public CInterface {
 public:
  static constexpr int kTitleTextId = 1300;
  static constexpr int kAboutTextId = 190;
  static constexpr int kQuitTextId = 191;
  // The buttons' hints.
  static constexpr int kAboutHintId = 193;
  static constexpr int kQuitHintId = 194;
  static constexpr uint32_t kTimerOff = UINT32_MAX;
  // The text areas by kind.
  static constexpr int kNoTextArea = -1;
  static constexpr int kSubtitleArea = 0;
  static constexpr int kSecondArea = 1;
  static constexpr int kChoiceArea = 2;
  // An empty text's colour, and the font set's code of centred texts.
  static constexpr uint32_t kNoColour = 0x00FFFFFFu;
  static constexpr int kCentred = 2;

  CMainInterface(int width, int height);
  ~CMainInterface() override;

  // ---- Life cycle ----
  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  bool ReInit() override;

  // ---- Per frame ----
  void Update(int gameTimeMs) override;
  // The interface with the items the scripts made (a room's objects, the
  // title's spinner) over it.
  void Draw() override;
  // The interface alone, as a screen that borrows it draws it.
  void DrawOwnWidgets();
  void PreRefresh() override;
  void Refresh() override;
  // Keys and buttons down now are taken as already seen: only their next
  // press reaches the script.
  void TakeHeldInputAsSeen();

  // ---- Item list and drag ----
  bool AddItem(CItem* item) override;
  // Null unless the store carries the object.
  CItem* FindItem(const std::string& name) const override;
  void SetDraggedItem(CItem* item) override;
  void UndoDrag() override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;
  // Adds the object to the store; with `display` a timed text says so.
  bool AddItemToInventory(const std::string& name, bool display);

  // ---- Commands (MainInterfaceCommands.cpp) ----
  const char* Command(const std::string& name, const std::string& argument) override;
  void LookAt(const std::string& itemName, bool smooth);

  // ---- Bar and counters ----
  // The operations the module screens call are virtual, so that tests can
  // watch what the modules ask of the interface.
  virtual void DisplayBackToGame(bool show);
  virtual void AnimateBackToGame();
  void DisplayScore(bool show);
  virtual void PlayBackSound();
  void UpdateGaugeHints();
  virtual void UpdateBonusCounter();
  virtual void AddBonus(int amount, int milliseconds);
  void AddOrlaLife(int amount);
  void SendSoundEvent(const std::string& item, int value);
  // For the save and load screens: the current profile's save list made
  // anew, told to our script as "Save" with the number of its entries (the
  // thumbnail of the screen taken first), or as "Load" with the number of
  // saves when there is one at least.
  bool NotifySave();
  bool NotifyLoad();
  // The bar "BaseInterf" and the counter "Bonus" move from their holder (our
  // root, or the module screen that borrowed them last) to `screen`; the
  // widgets' visibility is saved in `state`; the score and gauge C hide.
  virtual void AttachToModuleScreen(CWidgetContainer* screen, MainInterfaceWidgetState& state);
  // Restores what `state` holds and gives the bar and the counter back to
  // the screen that borrowed them before `screen` (a module started from
  // another), else to our root.
  virtual void DetachFromModuleScreen(CWidgetContainer* screen, const MainInterfaceWidgetState& state,
                                      bool clearText);
  // A widget of our tree, or of what we lent to the module screens that
  // borrow the bar; null when there is none so named.
  CWidget* FindWidget(const std::string& name) const;
  int GetTextAreaKind() const { return m_textAreaKind; }
  // The recipes of the workshop; null outside Create and End.
  CCombiTable* GetCombiTable() const { return m_combiTable.get(); }

  // ---- Texts, dialogues and voices (MainInterfaceTexts.cpp) ----
  virtual void SelectTextArea(int kind);
  void DisplayText(const std::string& text, const uint32_t* colour, int vAlign);
  virtual void DisplayTextById(int textId, const uint32_t* colour, int vAlign);
  void DisplayTimedText(const std::string& text, uint32_t milliseconds, uint32_t colour);
  void DisplayTimedTextById(int textId, uint32_t milliseconds, uint32_t colour);
  virtual void UpdateTimedText();
  bool IsTimedTextShown() const { return m_timedTextStart != kTimerOff; }
  void DrawTextBackground();
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  bool PlayMultipleChoiceDialog(const std::string& text, int a, int b, int c, int d, int e, uint32_t firstColour,
                                uint32_t secondColour) override;
  void StopDialog() override;
  bool SkipDialog();
  void StopVoice();
  virtual void CheckSkipKey();
  // The text of a question: one "@id[text]" line per answer, up to the first -1.
  static std::string BuildChoiceText(const int ids[4]);
  // The text table's text; empty for an id it lacks (or -1).
  static std::string TextOf(int id);
  // The voice file of a line: "wav\Blabla.wav" for the voice "BLABLA.WAV",
  // else under "OGG\".
  static std::string VoiceFile(const std::string& voice);

  // ---- State read by the game and by tests ----
  bool IsQuestionShown() const { return m_questionShown; }
  bool IsWorldInputSuspended() const { return m_worldInputSuspended; }
  bool IsVoiceStopped() const { return m_voiceStopped; }
  bool AreTextAreasShown() const { return m_textAreasShown; }
  bool IsScoreShown() const { return m_scoreShown; }
  bool IsFlashRunning() const { return m_flashRunning; }
  int GetFlashFrame() const { return m_flashFrame; }
  int GetGaugeLevel(int gauge) const { return m_gauges[gauge].level; }
  int GetGaugeMaximum(int gauge) const { return m_gauges[gauge].maximum; }
  bool IsGaugeShown(int gauge) const { return m_gauges[gauge].shown; }
  CItem* GetLastAddedItem() const { return m_lastAddedItem; }
  CTextAreaWidget* GetCurrentTextArea() const { return m_textArea; }
  // The current area's text item; null when it is the question's.
  CTxtItem* GetCurrentText() const;
  CChoiceTextItem* GetChoiceItem() const;
  CTxtItem* GetScoreText(int index) const { return m_scoreTexts[index].get(); }
  const CWarpView& GetView() const { return m_view; }
  int GetInventoryPage() const { return m_inventoryPage; }
  // Gauges by index: "JaugeL", "JaugeR", "JaugeC".
  enum Gauge { kGaugeL = 0, kGaugeR = 1, kGaugeC = 2 };

  // The widget with its items: a hidden item takes no click and is not drawn.
  static void Show(CWidget* widget, bool shown);

 private:
  struct GaugeState {
    CWidget* frame = nullptr;
    CWidget* levelWidget = nullptr;
    bool shown = false;
    int level = 0;
    int maximum = 100;
  };

  // ---- Title screen ----
  void BuildTitleScreen();
  void ShowTitle(bool shown);
  void AddTitleButton(const char* name, int textId, int hintId, float x);
  void FitTitleButtons();
  void NotifyPresses();
  template <typename Act>
  void ForEachScreenItem(Act act);

  // ---- The bar's widgets (MainInterfaceBar.cpp) ----
  static constexpr const char* kBackSound = "MI_SndBack";
  // The gauges' hints, and their labels in the hints' texts.
  static constexpr int kGaugeLHint = 56;
  static constexpr int kGaugeRHint = 57;
  // The widget's sprite, or its button's.
  static CSprItem* SpriteOf(const CWidget* widget);
  void BuildBar();
  void BuildGauges();
  void BuildBonus();
  void BuildTextAreas();
  void BuildButtons();
  void BuildScoreTexts();
  // Gives the widget, now the parent's.
  CWidget* AddSpriteWidget(CWidgetContainer* parent, std::unique_ptr<CWidget> widget, const char* item,
                           const char* file, bool scripted);
  void Scripted(CItem* item) const;
  void SetVisibleAndEnabled(CWidget* widget, bool on);
  void ShowGauge(int gauge, bool shown);
  void SetGaugeLevel(int gauge, int level);
  void ReleaseBarParts();
  // Where the bar and the counter are: the last borrower's root, else ours.
  CWidgetContainer* BarHolder() const;

  // ---- The bar of objects carried ----
  void BuildInventoryBar();
  void RefreshInventoryBar();
  void ShowInventoryBar(bool shown);
  // False when the widget is not one of the bar's.
  bool OnInventoryWidget(const CWidget* widget, int kind);

  // ---- Commands ----
  const char* DisplayTakenObject(const std::string& argument);
  const char* IsInQcm(const std::string& argument);
  const char* UpdateProgressBar(const std::string& argument);
  const char* CloseProgressBar(const std::string& argument);
  const char* DisplayDialog(const std::string& argument);
  const char* DisplayScoreCommand(const std::string& argument);
  const char* DisplayBackToGameCommand(const std::string& argument);
  const char* DisplayTextCommand(const std::string& argument);
  const char* ClearText(const std::string& argument);
  const char* LeaveDraggedItem(const std::string& argument);
  const char* HasBadFireItem(const std::string& argument);
  void CombiCommand(const std::string& name, const std::string& argument);
  bool GaugeCommand(const std::string& name, const std::string& argument);

  // ---- Notifications to our script ----
  void NotifyScript(const char* item, const char* event, int value);
  // The current profile's save list, made anew; null without a save manager.
  CSaveManager* RefreshSaveList();

  // ---- Per frame ----
  void EscapeToMenus();
  void RightPressToWorkshop();
  // Queues the start of a module of the game; false when the game has none of that name.
  bool StartModule(const char* name);
  uint32_t Now() const;
  void CaptureThumbnail();
  // Plain dialogue lines hide the cursor; the game's keys wait for it.
  bool IsCursorShown() const;

  // ---- Dialogue steps ----
  bool SpeakLine(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds);
  bool PlayVoice(int replyId, CSoundManagerEx* sounds);
  bool ShowChoices(const int ids[4]);
  void ShowSubtitle(int textId, uint32_t colour);
  void SuspendWorldInput();
  void ResumeWorldInput();

  // ---- Title screen state ----
  std::bitset<256> m_keysWereDown;
  uint32_t m_buttonsWereDown = 0;
  bool m_titleShown = true;

  // ---- Widgets (owned by the tree) ----
  CWidgetContainer* m_bar = nullptr;
  GaugeState m_gauges[3];
  CTextAreaWidget* m_textArea = nullptr;
  CTextAreaWidget* m_textAreas[3] = {nullptr, nullptr, nullptr};
  CWidget* m_backToGame = nullptr;
  CObjectFrameWidget* m_inHand = nullptr;
  CObjectFrameWidget* m_taken = nullptr;
  CWidgetContainer* m_bonus = nullptr;
  CWidget* m_bonusDigits[3] = {nullptr, nullptr, nullptr};
  CWidget* m_scrollButtons[4] = {nullptr, nullptr, nullptr, nullptr};
  CWidget* m_score = nullptr;
  std::unique_ptr<CTxtItem> m_scoreTexts[2];
  CWidget* m_textBackground = nullptr;
  CWidgetContainer* m_inventoryBar = nullptr;
  // The module roots that borrow the bar, the last one holding it.
  std::vector<CWidgetContainer*> m_borrowers;
  std::unique_ptr<CCombiTable> m_combiTable;

  // ---- Flags and counters ----
  bool m_scoreShown = false;
  bool m_textAreasShown = false;
  bool m_backToGameShown = false;
  bool m_savedBonusVisible = false;
  int m_bonusDuration = 0;
  uint32_t m_bonusSendStart = kTimerOff;
  uint32_t m_bonusShowStart = kTimerOff;
  int m_bonusAmount = 0;
  int m_textAreaKind = kNoTextArea;
  bool m_questionShown = false;
  bool m_questionCursor = false;
  CItem* m_lastAddedItem = nullptr;
  int m_savedMouseX = 0, m_savedMouseY = 0;
  bool m_worldInputSuspended = false;
  bool m_voiceStopped = false;
  bool m_skipKeyHeld = false;
  bool m_rightWasDown = false;
  CSoundManagerEx* m_voiceSounds = nullptr;
  CWarpView m_view;
  bool m_flashRunning = false;
  int m_flashFrame = 0;
  uint32_t m_flashTime = 0;
  uint32_t m_timedTextStart = kTimerOff;
  uint32_t m_timedTextDuration = kTimerOff;
  int m_inventoryPage = 0;
  unsigned m_shownStoreVersion = UINT32_MAX;
};
