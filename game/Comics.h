#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/GameModule.h"
#include "game/ModuleInterface.h"
#include "scene/SprItem.h"

class CComics;

// A panel's line: a voice-over (0), a dialogue line (1) or a caption (2).
struct ComicsFrameText {
  int textId = 0;
  int kind = 2;
};

// The comics player's screen: the strip's panels one after the other, each
// fading in, advancing after its time or at a click; one soundtrack under
// the whole strip, which a click moves to the end of the panel it skips. A
// voice-over or dialogue line holds the end until "EndVoixOff" names it.
class CComicsInterface : public CModuleInterface {
 public:
  static constexpr int kNoVoice = -1;
  static constexpr int kCaption = -2;
  static constexpr int kOpaque = 31;

  CComicsInterface(int width, int height, CMainInterface* main, CComics& module, CInterface* saved)
      : CModuleInterface(width, height, main), m_pModule(&module), m_pSavedInterface(saved) {}
  ~CComicsInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PostRender(bool complete) override;
  // "ExitPuzzleComics" and "EndVoixOff"; every other command, "EndVoixOff"
  // too, goes on to the screen below.
  const char* Command(const std::string& name, const std::string& arguments) override;
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  void StopDialog() override;
  void Notify(CWidget* /*widget*/, int /*kind*/, intptr_t /*value*/) override {}

  int GetFrame() const { return m_nFrame; }
  int GetReveal() const { return m_nReveal; }
  int GetVoiceText() const { return m_nVoiceText; }
  bool IsShowing() const { return m_bShowing; }
  // Where the last click moved the soundtrack, -1 before any.
  int GetLastSeekMs() const { return m_lastSeekMs; }

 private:
  bool IsWorkshopStrip() const;
  void BorrowMainInterface();
  void Advance(bool byPress, uint32_t now);
  void StartFrameText();
  void Finish();

  CComics* m_pModule;             // not owned
  CInterface* m_pSavedInterface;  // not owned
  std::unique_ptr<CSprItem> m_strip;
  int m_nFrame = -1;
  uint32_t m_uFrameStart = 0;
  uint32_t m_uLastReveal = 0;
  int m_nRevealMs = 0;
  int m_nReveal = 0;
  bool m_bStarted = false;
  bool m_bShowing = false;
  bool m_bWaitTransition = true;
  int m_nVoiceText = kNoVoice;
  bool m_bRestart = false;
  bool m_created = false;
  bool m_wasDown = false;
  int m_lastSeekMs = -1;
};

// The comics player: its comics script, included when the module starts,
// gives the strip's sprite, soundtrack and panel times and texts.
class CComics : public CGameModule {
 public:
  CComics();
  // The screen reads the strip's name as it ends, so the module ends it
  // while its own members still stand.
  ~CComics() override;
  bool Init() override;
  void End() override;

  // Panel times are given in order: each panel ends where the one before
  // it ended plus its own time.
  void SetFrameTime(int panel, int ms);
  void SetFrameText(int panel, int textId, int kind);

  std::string m_sScript;
  std::string m_sStrip;
  std::string m_sSound;
  bool m_bClear = true;
  std::map<int, int> m_frameDurations;
  std::map<int, int> m_frameEnds;
  std::map<int, ComicsFrameText> m_frameTexts;

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override;
};

// Starts the comics module with that script (queued to the next frame);
// null when the script name is too long or the module cannot be made.
CComics* StartComics(const std::string& script);

// The comics' game commands ("PlayComics", "SetComicsName", "SetComicsSnd",
// "SetComicsClear", "SetComicsFrameTime", "SetComicsFrameText"); false for
// any other name.
bool ComicsCommand(const std::string& name, const std::string& argument);
