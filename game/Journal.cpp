/*
 * Keeps the list of news entries and shows it as a paged screen of two columns. Commands add
 * entries or turn pages through JournalCommand; the list is one static object that outlasts the
 * screen and that saving and loading use as well. Pages are found by measuring widgets, so where a
 * page starts depends on all the entries before it. Clicks arrive in Notify, which reads a video's
 * or comic's target out of the widget's name and sends the page buttons on as commands.
 */
#include "game/Journal.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "core/Core.h"
#include "game/GameModule.h"
#include "game/MediaList.h"
#include "panorama/WarpItem.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

namespace {

// With every flag left false the screen is made at the screen's size and becomes current only
// after its Create, and the interface it covers gets no display hooks.
const ModuleRow kJournalRow{"Journal", "scp\\Journal.scp", "scp\\JournalInterface.scp"};

constexpr int kText = 0;
constexpr int kVideo = 1;
constexpr int kComics = 2;
// A child of this size takes its item's.
constexpr float kItemSize = -1;
constexpr int kStackFromTop = 8;
// A page number meant to lie beyond the journal's end: FillJournalPage stops when the entries run
// out, having counted the pages on the way.
constexpr int kFillEveryPage = 1000;
constexpr int kTextFont = 8;
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr float kColumnWidth = 0.34375f;
constexpr int kLeftPress = 1;

struct PageButton {
  const char* widget;
  float x;
  int hint;
  const char* item;
  const char* sprite;
  const char* command;
};

const PageButton kPageButtons[] = {
    {"Start", 0.025390625f, 52, "BStart", "Spr\\A_Bouton_zoom_retour_debut.SPR", "JournalStart"},
    {"Previous", 0.0625f, 51, "BPrev", "Spr\\A_Bouton_zoom_retour.SPR", "JournalPrev"},
    {"Next", 0.109375f, 50, "BNext", "Spr\\A_Bouton_zoom_avance.SPR", "JournalNext"},
    {"End", 0.146484375f, 53, "BEnd", "Spr\\A_Bouton_zoom_avance_fin.SPR", "JournalEnd"},
};

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool StartsWith(const std::string& name, const char* prefix) {
  return strncasecmp(name.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// The target read back from a widget name "prefix( n target )".
bool ReadTarget(const std::string& name, const char* format, std::string& target) {
  int n = 0;
  char text[JournalEntries::kMaxText + 1] = {};
  if (std::sscanf(name.c_str(), format, &n, text) != 2) return false;
  target = text;
  return true;
}

std::string Format(const char* format, size_t n, const std::string& target) {
  // Twice the longest target that Add accepts, which leaves room for the prefix and the number;
  // snprintf would cut a longer name.
  char name[2 * JournalEntries::kMaxText] = {};
  std::snprintf(name, sizeof name, format, static_cast<int>(n), target.c_str());
  return name;
}

// Works from the back; RemoveChild hands over the ownership, and the reset deletes the widget at
// once.
void EmptyColumn(CWidgetContainer& column) {
  while (!column.GetChildren().empty()) column.RemoveChild(column.GetChildren().back()).reset();
}

// Heights are fractions of the column, and the spacing counts after the last child too. With a
// spacing of 0.02, two children of 0.4 use 0.84 and fit; a third makes 1.26 and does not.
bool Fits(const CWidgetContainer& column) {
  float used = 0;
  for (const CWidget* child : column.GetChildren()) used += child->GetHeight() + column.GetSpacing();
  return used < 1;
}

// Null when another screen is current, which turns the page commands into no-ops.
CJournalInterface* CurrentJournal() { return dynamic_cast<CJournalInterface*>(GetCore()->GetCurInterface()); }

// True even for a malformed argument or an entry that Add refuses: the command was recognised, and
// just the entry is dropped. A text needs an id alone, such as "12"; the other types need id,
// thumbnail and target, parted by white space.
bool AddNews(int type, const std::string& argument) {
  JournalEntry entry;
  entry.nType = type;
  if (type == kText) {
    if (std::sscanf(argument.c_str(), "%d", &entry.nId) != 1) return true;
  } else {
    char thumbnail[260] = {};
    char target[260] = {};
    if (std::sscanf(argument.c_str(), "%d %259s %259s", &entry.nId, thumbnail, target) != 3) return true;
    entry.sThumbnail = thumbnail;
    entry.sTarget = target;
  }
  Journal().Add(entry);
  return true;
}

}  // namespace

// Entries from commands and from saves both pass through here, so its limits hold for the whole
// list. False leaves the list unchanged.
bool JournalEntries::Add(const JournalEntry& entry) {
  if (entry.sThumbnail.size() > kMaxText || entry.sTarget.size() > kMaxText) return false;
  if (entry.nType == kComics && !CMediaList::IsComicScript(entry.sTarget)) return false;
  // The id alone decides, whatever the type: a video with the id of a listed text is refused.
  const bool known = std::any_of(entries.begin(), entries.end(),
                                 [&entry](const JournalEntry& other) { return other.nId == entry.nId; });
  if (known) return false;
  entries.push_back(entry);
  return true;
}

void JournalEntries::Clear() {
  entries.clear();
  // Pages count from 1, and an empty journal still has one.
  currentPage = 1;
  pageCount = 1;
}

JournalEntries& Journal() {
  static JournalEntries journal;
  return journal;
}

// Nothing to do: the screen keeps no copy of the list and fills its columns from Journal()
// whenever a page is shown.
void RefreshJournal() {}

// The result tells whether the name is one of the journal's, not whether anything happened: a page
// command without an open journal still gives true.
bool JournalCommand(const std::string& name, const std::string& argument) {
  if (Is(name, "AddNewsText")) return AddNews(kText, argument);
  if (Is(name, "AddNewsVideo")) return AddNews(kVideo, argument);
  if (Is(name, "AddNewsComics")) return AddNews(kComics, argument);
  // Despite its name this command empties the list and resets the page numbers.
  if (Is(name, "FillJournal")) {
    Journal().Clear();
    return true;
  }
  using Turn = void (CJournalInterface::*)();
  const std::pair<const char*, Turn> turns[] = {{"JournalStart", &CJournalInterface::FirstPage},
                                                {"JournalPrev", &CJournalInterface::PreviousPage},
                                                {"JournalNext", &CJournalInterface::NextPage},
                                                {"JournalEnd", &CJournalInterface::LastPage}};
  for (const auto& [command, turn] : turns) {
    if (!Is(name, command)) continue;
    if (CJournalInterface* journal = CurrentJournal()) (journal->*turn)();
    return true;
  }
  return false;
}

// Lays out every page from the first up to currentPage, each over the one before, so the last one
// laid out stays in the columns. An entry that overflows the first column is deleted and made
// again for the second; one that overflows there too ends the page and opens the next. If the
// entries run out early, the last page reached stays.
void FillJournalPage(JournalEntries& journal, CWidgetContainer& first, CWidgetContainer& second,
                     const JournalWidgetMaker& make) {
  first.SetSpacing(CJournalInterface::kColumnSpacing);
  second.SetSpacing(CJournalInterface::kColumnSpacing);
  size_t next = 0;
  for (int page = 0; page < journal.currentPage && next < journal.entries.size(); ++page) {
    EmptyColumn(first);
    EmptyColumn(second);
    CWidgetContainer* column = &first;
    bool full = false;
    while (!full && next < journal.entries.size()) {
      CWidget* widget = column->AddChild(std::unique_ptr<CWidget>(make(journal.entries[next], next)));
      // An entry that gave no widget is passed over; without the step the loop would try it for
      // ever.
      if (widget == nullptr) {
        ++next;
        continue;
      }
      // An entry alone in its column stays even when it is too tall. Otherwise every column would
      // turn it away, and the entries after it would never be reached.
      if (Fits(*column) || column->GetChildren().size() == 1) {
        ++next;
        continue;
      }
      column->RemoveChild(widget).reset();
      if (column == &first) {
        column = &second;
      } else {
        full = true;
      }
    }
    if (!full) break;
    // A page is full only when an entry was left over, so another page must follow: an overflow on
    // the first page (index 0) gives a count of 2. The maximum keeps a count of 5 when just page 1
    // is laid out again.
    journal.pageCount = std::max(journal.pageCount, page + 2);
  }
  first.Arrange(kStackFromTop);
  second.Arrange(kStackFromTop);
}

CJournal::CJournal() : CScreenModule(kJournalRow) { RefreshJournal(); }

CJournalInterface::~CJournalInterface() { CJournalInterface::End(); }

bool CJournalInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) return false;
  // From here on End has more to undo than the base class does.
  m_created = true;
  if (m_scriptManager != nullptr) {
    float price = 0;
    GetScriptGlobalNumber(*m_scriptManager, "nNewPrice", price);
    // A value of 2 plays bdp_02.scp as the journal opens. The global then goes back to 0, or the
    // strip would play again at the next opening; a value outside 1 to 3 is left alone.
    const int strip = static_cast<int>(price);
    if (strip >= 1 && strip <= 3) {
      GetCore()->Command("PlayComics", "scp\\bds\\bdp_0" + std::to_string(strip) + ".scp");
      SetScriptGlobalNumber(*m_scriptManager, "nNewPrice", 0);
    }
  }
  auto content = std::make_unique<CWidgetContainer>("", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  content->SetEnabled(false);
  MakeBackground();
  AddButtonBar();
  auto first = std::make_unique<CWidgetContainer>("texts1", 0.08203125f, 0.076171875f, kColumnWidth, 0.7109375f, 0,
                                                  CWidget::kNoText, true, false);
  auto second = std::make_unique<CWidgetContainer>("texts2", 0.578125f, 0.076171875f, kColumnWidth, 0.7109375f, 0,
                                                   CWidget::kNoText, true, false);
  // Plain pointers for later page turns; the widgets themselves move into `content` below and
  // belong to the tree.
  m_first = first.get();
  m_second = second.get();
  // The first pass runs through the whole list to bring pageCount up to date. The screen then
  // opens on the last page, which holds the newest entries because Add appends.
  Journal().currentPage = kFillEveryPage;
  FillJournalPage(Journal(), *m_first, *m_second, &MakeEntryWidget);
  Journal().currentPage = Journal().pageCount;
  ShowPage();
  content->AddChild(std::move(first));
  content->AddChild(std::move(second));
  m_content = GetRoot()->AddChild(std::move(content));
  LendBackButton();
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CJournalInterface::MakeBackground() {
  // The old picture goes before the new one is made, so the two never exist side by side.
  DropBackground();
  m_background = MakeItem<CJpegItem>("JpgJournal", "Jpg\\I_obj_background.jpg", GetCore()->GetWindow(), 0, 0);
  if (m_background != nullptr) m_background->SetVisible(true);
}

void CJournalInterface::DropBackground() { m_background.reset(); }

void CJournalInterface::AddButtonBar() {
  auto frame = std::make_unique<CWidget>("FdBtnsZoom", 0.0146484375f, 0.92838544f, 0.1728515625f, 0.05859375f, 0,
                                         CWidget::kNoText, true, false);
  frame->SetItem(MakeItem<CSprItem>("SPR_FdBtnsZoom", "spr\\A_cadre_boutons.SPR", 0, 0, 0, kDesignWidth,
                                    kDesignHeight, false, false));
  frame->SetEnabled(false);
  GetRoot()->AddChild(std::move(frame));
  // The widget names in this table serve three times: here, in UpdateButtons, which finds the
  // buttons by name, and in Notify, which matches a press to its command. A name changed in one
  // place must change in all.
  for (const PageButton& page : kPageButtons) {
    auto widget = std::make_unique<CWidget>(page.widget, page.x, 0.93619794f, 0.0302734375f, 0.040364582f, 0,
                                            page.hint, true, false);
    widget->SetItem(MakeItem<CButtonItem2>(page.item, 0, 0, page.sprite, "", 0, -1, 0, 0, 0, false));
    widget->SetEnabled(true);
    GetRoot()->AddChild(std::move(widget));
  }
}

// The caller owns the result; FillJournalPage wraps it at once. `n` is the entry's index and keeps
// the names of entries apart, while the target travels inside the widget's name for Notify to read
// back.
CWidget* CJournalInterface::MakeEntryWidget(const JournalEntry& entry, size_t n) {
  CCore* core = GetCore();
  // An entry whose item fails keeps its place with the item as it stands.
  std::unique_ptr<CWidget> widget;
  std::unique_ptr<CItem> item;
  if (entry.nType == kText) {
    const char* text = core->GetTextTable().GetString(entry.nId);
    auto txt = std::make_unique<CTxtItem>();
    txt->Create("JournalTxt" + std::to_string(n), text != nullptr ? text : "", kTextFont, &kTextColour, 0, 0, 4, 0,
                kColumnWidth, -1);
    item = std::move(txt);
    widget = std::make_unique<CWidget>("JournalWTxt" + std::to_string(n), 0, 0, kItemSize, kItemSize, 0,
                                       CWidget::kNoText, true, false);
  } else if (entry.nType == kVideo) {
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(Format("JournalVid(%d %s)", n, entry.sTarget), entry.sThumbnail, 0, 0, 0, 800, 600, false, false);
    item = std::move(sprite);
    // Notify reads this name with the same pattern, spaces and brackets included, so the two must
    // change together; the same holds for the comics below.
    widget = std::make_unique<CWidget>(Format("JournalWVid( %d %s )", n, entry.sTarget), 0.2775f, 0, 0.4375f,
                                       kItemSize, 0, entry.nId, true, false);
  } else {
    auto picture = std::make_unique<CJpegItem>();
    picture->Create(Format("JournalCom(%d %s", n, entry.sTarget), entry.sThumbnail, core->GetWindow(), 0, 0);
    item = std::move(picture);
    widget = std::make_unique<CWidget>(Format("JournalWCom( %d %s )", n, entry.sTarget), 0.14204545f, 0, 0.71590906f,
                                       kItemSize, 0, entry.nId, true, false);
  }
  widget->SetItem(std::move(item));
  // A text has nothing to play, so its widget stays disabled.
  widget->SetEnabled(entry.nType != kText);
  return widget.release();
}

void CJournalInterface::ShowPage() {
  // No columns exist before Create has made them or after End, and a page turn then changes only
  // the page number.
  if (m_first == nullptr) return;
  MakeBackground();
  FillJournalPage(Journal(), *m_first, *m_second, &MakeEntryWidget);
  // Comes after the filling, which may have raised the pageCount that the buttons depend on.
  UpdateButtons();
}

void CJournalInterface::SetButtonEnabled(const char* name, bool enabled) const {
  CWidget* widget = GetRoot()->FindByName(name);
  if (widget != nullptr && widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(enabled);
}

// On page 2 of 3 all four buttons are enabled, on page 1 of 1 none.
void CJournalInterface::UpdateButtons() {
  const JournalEntries& journal = Journal();
  SetButtonEnabled("Start", journal.currentPage != 1);
  SetButtonEnabled("Previous", journal.currentPage > 1);
  SetButtonEnabled("Next", journal.currentPage < journal.pageCount);
  SetButtonEnabled("End", journal.currentPage < journal.pageCount);
}

void CJournalInterface::FirstPage() {
  Journal().currentPage = 1;
  ShowPage();
}

void CJournalInterface::PreviousPage() {
  if (Journal().currentPage > 1) --Journal().currentPage;
  ShowPage();
}

void CJournalInterface::NextPage() {
  if (Journal().currentPage < Journal().pageCount) ++Journal().currentPage;
  ShowPage();
}

void CJournalInterface::LastPage() {
  Journal().currentPage = Journal().pageCount;
  ShowPage();
}

// The back button leaves the main interface's bar, which this screen does
// not borrow, for a place of its own here.
void CJournalInterface::LendBackButton() {
  auto dummy = std::make_unique<CWidgetContainer>("Dummy", 0, 0, 1, 0.234375f, 11, CWidget::kNoText, false, false);
  dummy->SetEnabled(false);
  if (m_pMainInterface != nullptr) {
    auto* bar = dynamic_cast<CWidgetContainer*>(m_pMainInterface->FindWidget("BaseInterf"));
    CWidget* back = bar != nullptr ? bar->FindByName("BackToGame") : nullptr;
    if (back != nullptr) {
      // The widget itself changes parent, so `back` stays valid for the next line and the main
      // interface gets the same button back later.
      dummy->AddChild(bar->RemoveChild(back));
      back->SetEnabled(true);
    }
    m_pMainInterface->DisplayBackToGame(true);
  }
  m_dummy = GetRoot()->AddChild(std::move(dummy));
}

// Has to run while the widget tree still stands: the button now belongs to m_dummy and would be
// lost to the main interface if it went down with this screen. Clearing m_dummy makes a second
// call do nothing.
void CJournalInterface::ReturnBackButton() {
  if (m_dummy == nullptr) return;
  CWidget* back = m_dummy->FindByName("BackToGame");
  auto* bar = m_pMainInterface != nullptr ? dynamic_cast<CWidgetContainer*>(m_pMainInterface->FindWidget("BaseInterf"))
                                          : nullptr;
  if (back != nullptr && bar != nullptr) {
    bar->AddChild(m_dummy->RemoveChild(back));
    back->SetVisible(false);
  }
  m_dummy = nullptr;
}

void CJournalInterface::End() {
  if (m_created) {
    // Cleared first, so a later call, such as the destructor's, goes straight to the base class.
    m_created = false;
    ReturnBackButton();
    DropBackground();
    CModuleInterface::End();
    // These point into the widget tree, which is no longer to be used once the base class has
    // ended; ShowPage relies on the null.
    m_content = m_first = m_second = nullptr;
    GetCore()->CenterMouse();
    CWarpItem::ResumeMouseScroll();
    return;
  }
  CModuleInterface::End();
}

void CJournalInterface::Update(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  UpdatePlaceSounds(gameTimeMs);
  // The rest of the main interface's bar is not updated here; only the back button lent to this
  // screen needs it for its animation.
  if (m_pMainInterface != nullptr) m_pMainInterface->AnimateBackToGame();
}

void CJournalInterface::Draw() {
  // The background is no part of the widget tree, so it is painted first and the widgets go over
  // it.
  if (m_background != nullptr) m_background->OnPaint();
  CInterface::Draw();
}

void CJournalInterface::PreRefresh() {
  CInterface::PreRefresh();
  // The picture does not live through a change of display mode: it is dropped here and made anew
  // in Refresh. In between m_background is null, which Draw allows for.
  DropBackground();
}

void CJournalInterface::Refresh() {
  CInterface::Refresh();
  MakeBackground();
}

void CJournalInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (widget == nullptr || value != kLeftPress) return;
  const std::string& name = widget->GetName();
  if (name == "BackToGame") {
    // The press gives the sound, and only the release stops the puzzle.
    if (kind == kWidgetPress && m_pMainInterface != nullptr) m_pMainInterface->PlayBackSound();
    if (kind == kWidgetRelease) GetCore()->StopPuzzle();
    return;
  }
  if (kind != kWidgetPress) return;
  std::string target;
  // "JournalWCom( 4 a.scp )" sends "a.scp" to PlayComics in the branch below. A name that fits
  // neither pattern falls through to the page buttons.
  if (StartsWith(name, "JournalWVid") && ReadTarget(name, "JournalWVid( %d %255s )", target)) {
    GetCore()->QueuePlayVideo(target, -1, -1, 640, 480, "");
  } else if (StartsWith(name, "JournalWCom") && ReadTarget(name, "JournalWCom( %d %255s )", target)) {
    GetCore()->Command("PlayComics", target);
  } else {
    for (const PageButton& button : kPageButtons) {
      // The button sends the command that a script would use, and JournalCommand turns the page of
      // the screen that is current.
      if (name == button.widget) GetCore()->Command(button.command, "");
    }
  }
}
