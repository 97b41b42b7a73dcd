#pragma once

#include <string>
#include <vector>

#include "game/GameModule.h"
#include "scene/Interface.h"

class CJpegItem;
class CTxtItem;
class CWidget;

// One page of the credits: a picture over the whole screen and a text in
// its left or right half; text 1579 is the score page.
struct CreditEntry {
  static constexpr size_t kMaxPicture = 63;
  std::string szPicture;
  int nTextId = 0;
  int nLayout = 0;
  int nDuration = 8000;
};

// The credits screen: pages added by the scripts roll over a looping music,
// each after its transition has ended and its time has passed; after the
// last page the roll goes on from the second. Escape, space or a click
// on the first page turns to the next one, and ends the roll once it is
// past its first page; both at the release.
class CCreditsInterface : public CInterface {
 public:
  static constexpr int kScorePage = 1579;
  static constexpr int kDefaultDuration = 8000;

  CCreditsInterface(int width, int height) : CInterface(width, height) {}
  ~CCreditsInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void PostRender(bool complete) override;
  // "AddCredit" picture text layout duration, "QuitCredits", "SaveScore";
  // each gives 0. A page with fewer fields or too long a picture name is
  // refused.
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* /*widget*/, int /*kind*/, intptr_t /*value*/) override {}

  const std::vector<CreditEntry>& GetPages() const { return m_pages; }
  int GetNextPage() const { return m_nNextPage; }
  // The text of the page shown; empty before the first.
  std::string GetShownText() const;
  // The score file beside the first profile.
  static void SaveScore();

 private:
  void ShowPage(const CreditEntry& page);
  void DropPage();
  bool QuitKeyDown() const;

  std::vector<CreditEntry> m_pages;
  int m_nNextPage = 0;
  int m_nCountdown = kDefaultDuration;
  int m_nLastTime = 0;
  bool m_bStarted = false;
  bool m_bCounting = false;
  bool m_bTransition = true;
  bool m_bQuitRequested = false;
  bool m_bTurnRequested = false;
  CJpegItem* m_background = nullptr;  // owned by the root
  CTxtItem* m_text = nullptr;         // owned by its widget
  CWidget* m_textWidget = nullptr;    // owned by the root
  bool m_created = false;
};

class CCredits : public CScreenModule<CCreditsInterface> {
 public:
  CCredits();
};
