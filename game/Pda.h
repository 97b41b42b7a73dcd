#pragma once

#include <memory>
#include <string>

#include "game/GameModule.h"
#include "game/ModuleInterface.h"
#include "video/VideoItem.h"

class CButtonItem;
class CJpegItem;
class CSprItem;
class CWidget;

// The heroine's hand-held device: status icons for the battery, the network
// link and the encyclopedia; a telephone that answers a pending call; the
// news pictures with four navigation buttons; the GPS movie played once when
// it becomes available. Its state comes from script globals when it opens
// and goes back to them when it closes. Without a battery it runs for 30 s
// of game time and then powers off. It borrows the main interface's bar.
class CPdaInterface : public CModuleInterface {
 public:
  enum class Mode { kHome, kPhone, kNews, kGps };
  enum GpsState { kGpsNone, kGpsRequested, kGpsToStart, kGpsPlaying, kGpsCommented };
  static constexpr int kPowerMs = 30000;
  static constexpr int kLowPowerMs = 2000;
  static constexpr int kGpsCommentFrame = 370;

  using CModuleInterface::CModuleInterface;
  ~CPdaInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  // "StopDialog"; "PlayDialog" speaker text id.
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  const std::string& GetDisplayPicture() const { return m_display; }
  Mode GetMode() const { return m_mode; }
  int GetNewsIndex() const { return m_news; }
  int GetPowerTimer() const { return m_powerTimer; }
  bool IsPoweredOff() const { return m_poweredOff; }
  bool IsRinging() const { return m_ringing; }
  int GetGpsState() const { return m_gpsState; }
  CVideoItem* GetGpsVideo() const { return m_gpsVideo.get(); }
  CWidget* FindPdaWidget(const char* name) const;
  // The button's sprite frame; -1 without a sprite.
  int ButtonFrame(const char* name) const;

 private:
  void BuildScreen();
  void AddIcon(const char* widget, int x, int y, int hint, const char* item, const char* file, CSprItem*& icon);
  void AddButton(const char* widget, int x, int y, int hint, const char* item, const char* file, bool enabled);
  CSprItem* AddOverlaySprite(const char* file, int period, int x, int y);
  void MakeGpsVideo();
  void ReadGlobals();
  void WriteGlobals() const;
  void ShowStatus();
  void SetDisplay(const std::string& picture);
  void Say(int textId, int speaker = -1, uint32_t colour = kGreyText);
  void SendSoundEvent(const char* name, int value) const;
  void SetFrame(const char* button, int frame) const;
  void Enable(const char* button, bool enabled) const;
  bool IsEnabled(const char* button) const;
  void EnableNavigation(bool enabled) const;
  void StepTimers(int gameTimeMs);
  void HighlightButtons() const;
  void PowerOff();
  void ShowNews();
  void Press(const std::string& name);
  void Release(const std::string& name);
  void ReleasePhone();
  void ReleaseNews();
  void ReleaseGps();
  void Navigate(const std::string& name);
  void StopGpsMovie();

  static constexpr uint32_t kGreyText = 0xFFC0C0C0u;

  CSprItem* m_pBattery = nullptr;  // owned by their widgets
  CSprItem* m_pLink = nullptr;
  CSprItem* m_pBook = nullptr;
  CSprItem* m_pMask = nullptr;   // owned through the core's item list
  CSprItem* m_pNoise = nullptr;  // owned through the core's item list
  CJpegItem* m_pPicture = nullptr;  // owned through the core's item list
  std::unique_ptr<CVideoItem> m_gpsVideo;
  bool m_savedVisible[4] = {};

  bool m_encyclopedia = false, m_link = false, m_battery = false, m_callPending = false;
  bool m_gpsAvailable = false, m_firstViewDone = false, m_fromWarp = false, m_newsArrived = false;
  int m_lastNews = 0;
  bool m_ringing = false;
  int m_news = 0;
  int m_powerTimer = kPowerMs;
  int m_lastTime = 0;
  int m_blinkTimer = 1000;
  int m_blinkPhase = 0;
  Mode m_mode = Mode::kHome;
  bool m_callConnected = false;
  bool m_answered = false;
  bool m_showDisplay = true;
  bool m_skipNextRelease = false;
  bool m_poweredOff = false;
  int m_gpsState = kGpsNone;
  std::string m_display;
  bool m_created = false;
};

// The PDA module: it leaves the screen under it alone, the PDA's own
// background covers it.
class CPda : public CScreenModule<CPdaInterface> {
 public:
  CPda();
};
