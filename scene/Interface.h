#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptObject.h"

class CItem;
class CWidget;
class CWidgetContainer;

// Called when a message-box button is released: the box's first value, the
// button (1 to 3) and the user value given when the box was opened.
using MessageBoxAnswer = void (*)(int first, int answer, int user);

// The base of the main interface and of every module interface: a script
// object with its own sound manager and a tree of widgets under a root
// container. Each frame Update turns the mouse into widget events ("Enter",
// "Leave", "Clic", "Release", "Drop"), sent at once to the current scene's
// script, to the interface's own script and to Notify. It also carries the
// hints, a short list of items, drag and drop, dialogue lines and the
// message box. Main thread only.
class CInterface : public CScriptObject {
 public:
  static constexpr unsigned kHintDelayMs = 1000;
  static constexpr size_t kItemLimit = 8;

  CInterface(int width, int height);
  ~CInterface() override;

  // ---- Script object ----
  using CScriptObject::Create;
  // Releases the script, the sound manager and every widget; the message box
  // survives when another interface shows it.
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Reload() override {}
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}

  virtual bool PreCreate(const std::string& /*scriptFile*/) { return true; }
  // The sound manager, the script (loaded under a new handle when a path is
  // given), the root container and the hint widget.
  virtual bool Create(const std::string& scriptFile);
  // Runs the script's initialisation.
  virtual bool PostCreate(const std::string& scriptFile);
  virtual void PostRender(bool /*complete*/) {}
  // End and Create again with the script path Create was given.
  virtual bool ReInit();

  // ---- Dialogues ----
  // Plays the reply's voice from the text table on `sounds`; the base shows no text.
  virtual bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds);
  virtual bool PlayMultipleChoiceDialog(const std::string& text, int a, int b, int c, int d, int e,
                                        uint32_t firstColour, uint32_t secondColour);
  virtual void StopDialog();
  virtual bool IsDialogPlaying() const { return m_dialogPlaying; }

  // ---- The item list (not owned; names compared without regard to case) ----
  virtual bool AddItemByName(const std::string& name);
  // False for null, a name already listed, or a full list.
  virtual bool AddItem(CItem* item);
  virtual bool RemoveItem(const std::string& name);
  virtual void ClearItems() { m_items.clear(); }
  virtual CItem* FindItem(const std::string& name) const;
  // The listed names one by one (first: from the start); null past the end.
  // The position is shared by every interface.
  virtual const char* GetNextItemName(bool first);
  virtual bool HasItem(const CItem* item) const;

  // ---- Drag and drop ----
  // Starts a drag with the item, or (null) ends the one running.
  virtual void SetDraggedItem(CItem* item);
  virtual CItem* GetDraggedItem() const;
  // Gives the item back to the widget that lent it, or asks the scripts.
  virtual void UndoDrag();
  virtual void ShowDraggedItem(bool show);

  // ---- Document view (a stub the encyclopedia screens replace) ----
  virtual bool ShowBaseDoc(int kind, int handle);
  virtual bool UpdateBaseDoc(unsigned /*gameTimeMs*/) { return true; }
  virtual bool DrawBaseDoc() { return true; }
  virtual bool CloseBaseDoc();

  // An interface command of the scripts; null: unknown here.
  virtual const char* Command(const std::string& /*name*/, const std::string& /*arguments*/) { return nullptr; }
  // A widget event after the scripts heard it (kinds: WidgetEventKind).
  virtual void Notify(CWidget* widget, int kind, intptr_t value);
  // The interface now covers a screen of that size: so does the core's
  // interface camera.
  virtual void SetScreenSize(int width, int height);

  // ---- Hints ----
  // Draws the hovered widget's hint once it is due.
  void ShowHint();
  void SetHintWithoutItem(bool on) { m_hintWithoutItem = on; }
  void SetHintAboveCursor(bool on) { m_hintAboveCursor = on; }
  bool IsHintDue() const { return m_hintDue; }
  // The hint's top left for the pointer at (mx, my), a cursor of size (cw,
  // ch) and a hint of size (width, height), all in screen fractions.
  static std::pair<float, float> PlaceHint(float mx, float my, float cw, float ch, float width, float height,
                                           bool aboveCursor);

  // ---- Message box ----
  // Builds the engine message box from a text id (or a literal text), puts
  // it last into the root and makes it modal. Kind: see CMsgBox.
  virtual bool ShowMessageHBox(int first, int kind, int textId, float x, float y, MessageBoxAnswer answer,
                               int user, int ownerScript);
  virtual bool ShowMessageTBox(int first, int kind, const std::string& text, float x, float y,
                               MessageBoxAnswer answer, int user, int ownerScript);
  // Hides, disables and detaches the box; the next box replaces it.
  virtual void CloseMessageBox();
  bool IsMessageBoxOpen() const { return m_messageBoxOpen; }

  // ---- State ----
  // The root's own enabled flag (its children keep theirs).
  void SetEnabled(bool enabled);
  virtual void ClearHoveredWidget() { m_hovered = nullptr; }
  CWidget* GetHoveredWidget() const { return m_hovered; }
  CWidgetContainer* GetRoot() const { return m_root.get(); }
  CWidget* GetModalWidget() const { return m_modal; }
  CWidget* GetDragSource() const { return m_dragSource; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool IsInputEnabled() const { return m_inputEnabled; }
  bool AreSubtitlesOn() const { return m_subtitles; }
  void SetSubtitles(bool on) { m_subtitles = on; }
  void SetCenterView(bool on) { m_centerView = on; }
  bool IsCenterView() const { return m_centerView; }
  void SetAmbientSoundManager(CSoundManagerEx** manager) { m_ambientSounds = manager; }
  void ClearAmbientSoundManager(CSoundManagerEx** manager);

  // The panorama's steering area {x min, x max, y min, y max} in screen
  // fractions, emptied while a message box is open. The core installs the
  // panorama's setter.
  using SteeringArea = void (*)(const float rect[4]);
  static void SetSteeringArea(SteeringArea area) { s_steeringArea = area; }

 protected:
  void SetDialogPlaying(bool playing) { m_dialogPlaying = playing; }
  // The name the last voice line was made under.
  void SetReplyName(const std::string& name) { m_replyName = name; }
  const std::string& GetReplyName() const { return m_replyName; }
  // Appends to the item list without its checks.
  void ListItem(CItem* item) { m_items.push_back(item); }
  // Draw without the dragged item at the mouse.
  void DrawWithoutDragged();

 private:
  // The scene's script while a scene is current, else the interface's own.
  int EventScript() const;
  // "WidgetNotify" to the event script, then to the own script when it differs.
  void NotifyScripts(const char* widget, const char* event, const CItem* item, const char* parameter);
  // The scripts, then Notify.
  void SendEvent(CWidget* widget, const char* event, int kind, intptr_t value, const char* parameter);
  void UpdateHover(CWidget* hit);
  void UpdateButtons(CWidget* hit);
  // A script that heard an event may have rebuilt the screen or replaced the
  // message box: whether the widget is still one of this interface's.
  bool IsStillShown(const CWidget* widget) const;
  void UpdateHintTimer(unsigned gameTimeMs);
  void ShowMessageBox();
  void SetSteering(bool full);
  void ReleaseWidgets();
  void DropDraggedWidget();
  // Mouse position in screen fractions.
  void MouseFractions(float& x, float& y) const;

  static inline SteeringArea s_steeringArea = nullptr;
  static inline size_t s_nextItemName = 0;

  std::unique_ptr<CWidgetContainer> m_root;
  CWidget* m_hovered = nullptr;
  CSoundManagerEx** m_ambientSounds = nullptr;
  std::vector<CItem*> m_items;
  unsigned m_hintDelay = kHintDelayMs;
  unsigned m_hintTimer = 0;
  bool m_hintDue = false;
  std::unique_ptr<CWidget> m_hint;
  uint32_t m_hintColour = 0xFFFFFFFFu;
  uint32_t m_hintBackground = 0x80000000u;
  bool m_messageBoxOpen = false;
  CWidget* m_modal = nullptr;
  bool m_documentShown = false;
  int m_documentKind = 0;
  int m_documentHandle = -1;
  bool m_dialogPlaying = false;
  bool m_inputEnabled = true;
  std::string m_replyName;
  std::unique_ptr<CWidget> m_dragged;
  CWidget* m_dragSource = nullptr;
  std::string m_createdScript;
  bool m_subtitles = true;
  bool m_hintWithoutItem = false;
  bool m_hintAboveCursor = false;
  bool m_centerView = false;
  int m_width;
  int m_height;
};
