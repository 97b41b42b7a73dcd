#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameModule.h"
#include "game/ModuleInterface.h"

class CJpegItem;
class CWidget;
class CWidgetContainer;

// One news entry of the journal: a text (0), a video (1) or a comic strip
// (2). `nId` is the text's id, or the hint over the thumbnail.
struct JournalEntry {
  int nType = 0;
  int nId = 0;
  std::string sThumbnail;
  std::string sTarget;
};

// The journal's one list for the whole run, with the page shown and the
// number of pages known so far; the save writes and reads it whole.
struct JournalEntries {
  // Names built from an entry's strings must stay within the texts the
  // screen reads back from them.
  static constexpr size_t kMaxText = 255;

  std::vector<JournalEntry> entries;
  int currentPage = 1;
  int pageCount = 1;

  // False, and nothing added, when an entry has that id already, when a
  // string is longer than kMaxText, or for a comic strip whose target is not
  // a script of the comics' folder (its thumbnail runs that script, which
  // could be any of the game's, as the gallery's comics).
  bool Add(const JournalEntry& entry);
  void Clear();
};

JournalEntries& Journal();

// Told that the journal's list has changed under its screen (a load, a new
// screen). The screen lays its pages out anew each time it is made, so
// nothing is to be done: the list and both page numbers stay as they are.
void RefreshJournal();

// The journal's game commands ("AddNewsText", "AddNewsVideo",
// "AddNewsComics", "FillJournal", "JournalStart", "JournalPrev",
// "JournalNext", "JournalEnd"); false for any other name.
bool JournalCommand(const std::string& name, const std::string& argument);

// Builds the widget of entry number `n`; null when it cannot be made.
using JournalWidgetMaker = std::function<CWidget*(const JournalEntry& entry, size_t n)>;

// Lays the pages out from the first entry up to the current page, counting
// the pages that overflow; the columns keep the last page laid out. An
// entry taller than an empty column stands alone in it rather than never
// being placed.
void FillJournalPage(JournalEntries& journal, CWidgetContainer& first, CWidgetContainer& second,
                     const JournalWidgetMaker& make);

// The journal's screen: two columns of entries over a picture, four page
// buttons, and the main interface's back button lent to a place of its own.
class CJournalInterface : public CModuleInterface {
 public:
  static constexpr float kColumnSpacing = 0.026041667f;

  using CModuleInterface::CModuleInterface;
  ~CJournalInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  void FirstPage();
  void PreviousPage();
  void NextPage();
  void LastPage();
  CWidgetContainer* GetColumn(int index) const { return index == 0 ? m_first : m_second; }

 private:
  void MakeBackground();
  void DropBackground();
  void AddButtonBar();
  void ShowPage();
  void UpdateButtons();
  void SetButtonEnabled(const char* name, bool enabled) const;
  void LendBackButton();
  void ReturnBackButton();
  static CWidget* MakeEntryWidget(const JournalEntry& entry, size_t n);

  std::unique_ptr<CJpegItem> m_background;
  CWidgetContainer* m_content = nullptr;  // owned by the root
  CWidgetContainer* m_first = nullptr;    // owned by the content
  CWidgetContainer* m_second = nullptr;
  CWidgetContainer* m_dummy = nullptr;  // owned by the root
  bool m_created = false;
};

class CJournal : public CScreenModule<CJournalInterface> {
 public:
  CJournal();
};
