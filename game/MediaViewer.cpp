/*
 * Runs the media gallery screen. Entries from the profile's file and from the script both enter
 * through Command into m_browser, which holds the page, the current entry and the mode. Notify
 * passes presses on to the browser, and the next Update that finds a rebuild requested clears the
 * widgets and fills them again as a grid or as one entry. A video or a comic takes over for a
 * while, and Update brings the grid back when it is over. m_created gates this: Update does
 * nothing before Create has set it, and End clears it so that the teardown runs once.
 */
#include "game/MediaViewer.h"

#include <algorithm>
#include <sstream>
#include <strings.h>

#include "base/Log.h"
#include "game/GameCore.h"
#include "platform/system/WholeFile.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "video/VideoItem.h"

namespace {

const ModuleRow kMediaViewerRow{"MediaViewer", "scp\\MediaViewer.scp", "scp\\MediaViewerInterface.scp",
                                /*designSized=*/true, /*currentBeforeCreate=*/true, /*clearsScreen=*/true,
                                /*forwardsDisplayHooks=*/true};

// Positions in the 1024 x 768 frame. Columns lie 318 apart, which leaves 66 between boxes 252
// wide, and the last row ends at 470 + 190 = 660, above the button bar at 713.
constexpr int kThumbWidth = 252, kThumbHeight = 190;
constexpr int kThumbColumns[3] = {69, 387, 705};
constexpr int kThumbRows[3] = {24, 247, 470};
constexpr int kItemAlignment = 16;
constexpr int kMusicChannel = 2;
constexpr int kSubtitleFont = 1;
constexpr int kVideoWidth = 800, kVideoHeight = 600;
// The one name all gallery music is created under, so that PlayMusic and StopView find whatever
// stream was started last.
const char* const kMusic = "Musique";

struct NavigationButton {
  const char* widget;
  int x;
  int hint;
  const char* item;
  const char* sprite;
};
// In the order of CMediaBrowser::Button.
constexpr NavigationButton kNavigation[CMediaBrowser::kButtons] = {
    {"Start", 26, 52, "BStart", "Spr\\A_Bouton_zoom_retour_debut.SPR"},
    {"Previous", 64, 51, "BPrev", "Spr\\A_Bouton_zoom_retour.SPR"},
    {"Next", 112, 50, "BNext", "Spr\\A_Bouton_zoom_avance.SPR"},
    {"End", 150, 53, "BEnd", "Spr\\A_Bouton_zoom_avance_fin.SPR"},
};
constexpr int kButtonSide = 31;

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::unique_ptr<CButtonItem2> MakeButton(const char* name, const char* sprite) {
  return MakeItem<CButtonItem2>(name, 0, 0, sprite, "", 1, 0, 0, 0, 0, false);
}

// Null is allowed because CreateButtons is virtual: a subclass may leave m_pExit unset.
void Show(CWidget* widget, bool shown) {
  if (widget == nullptr) return;
  widget->SetVisible(shown);
  widget->SetEnabled(shown);
}

// "vid\x.yvm" -> "txt\x.srt".
std::string SubtitleFileOf(const std::string& movie) {
  // The folder is cut off first, so a dot in a folder name is not taken for the extension. Only
  // the last dot counts: "vid\a.b.yvm" gives "txt\a.b.srt". A name without a dot is kept whole.
  const size_t slash = movie.find_last_of("\\/");
  std::string name = slash == std::string::npos ? movie : movie.substr(slash + 1);
  name = name.substr(0, name.find_last_of('.'));
  return "txt\\" + name + ".srt";
}

}  // namespace

CMediaViewer::CMediaViewer(const char* moduleScript, const char* interfaceScript) : CGameModule(kMediaViewerRow) {
  if (moduleScript != nullptr) m_moduleScript = moduleScript;
  if (interfaceScript != nullptr) m_interfaceScript = interfaceScript;
}

// End may have run already; m_created is then false and only the base class's End runs again.
CMediaViewerInterface::~CMediaViewerInterface() { CMediaViewerInterface::End(); }

// A false return before m_created is set leaves a screen that Update ignores and whose End goes
// straight to the base class.
bool CMediaViewerInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  if (m_pMainInterface != nullptr && m_pMainInterface->GetRoot() != nullptr) {
    for (const char* gauge : {"JaugeC", "JaugeL", "JaugeR", "JaugeCLevel", "JaugeLLevel", "JaugeRLevel"}) {
      if (CWidget* widget = m_pMainInterface->GetRoot()->FindByName(gauge)) widget->SetVisible(false);
    }
  }
  // Ends at 560, so the navigation buttons at 719 stay uncovered while a single entry is shown.
  m_pFullView = AddWidget("WMediaFullScreen", 0, 0, 1024, 560, CWidget::kNoText);
  Show(m_pFullView, false);
  CreateThumbnails();
  CreateButtons();
  if (m_soundManager == nullptr || !m_soundManager->Create()) return false;
  LoadMediaList();
  // An empty list is shown too: the grid without thumbnails.
  m_browser.RequestRefresh();
  // One frame sprite serves the whole grid: it belongs to no widget, and Draw moves and paints it
  // once for each visible thumbnail.
  m_pFrameSprite = CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), "CadreSpr", "Spr\\I_BD_Cadre.SPR", 0, 0,
                               0, GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight(), false, true);
  // Set before the script starts, so that End does its full teardown even when InitializeScript
  // fails.
  m_created = true;
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CMediaViewerInterface::CreateThumbnails() {
  // This replaces the browser with its entries and modes, so it must run before LoadMediaList and
  // before the script sends its own commands.
  m_browser = CMediaBrowser(kThumbnailsPerPage);
  for (int slot = 0; slot < kThumbnailsPerPage; ++slot) {
    // Names count from 1, slots from 0: slot 5 is "WMedia6", in column 5 % 3 = 2 and row 5 / 3 =
    // 1, so at 705, 247.
    const std::string name = "WMedia" + std::to_string(slot + 1);
    m_apThumbs.push_back(
        AddWidget(name.c_str(), kThumbColumns[slot % 3], kThumbRows[slot / 3], kThumbWidth, kThumbHeight, CWidget::kNoText));
  }
}

// Both heights are positions in the frame; buttonY is not relative to barY. With 713 and 719 the
// buttons sit 6 below the bar's top edge.
void CMediaViewerInterface::AddNavigation(int barY, int buttonY) {
  m_pButtonBar = AddWidget("FdBtnsZoom", 15, barY, 177, 45, CWidget::kNoText);
  m_pButtonBar->SetItem(CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), "SPR_FdBtnsZoom",
                                     "spr\\A_cadre_boutons.SPR", 0, 0, 0, kDesignWidth, kDesignHeight, false, true));
  for (int button = 0; button < CMediaBrowser::kButtons; ++button) {
    const NavigationButton& row = kNavigation[button];
    m_apButtons[button] = AddWidget(row.widget, row.x, buttonY, kButtonSide, kButtonSide, row.hint);
    // A button whose item cannot be made keeps its bare widget, which is why UpdateButtons tests
    // GetItem.
    if (std::unique_ptr<CButtonItem2> item = MakeButton(row.item, row.sprite)) {
      m_apButtons[button]->SetItem(std::move(item));
    }
  }
}

void CMediaViewerInterface::CreateButtons() {
  AddNavigation(713, 719);
  m_pExit = AddWidget("Exit", 956, 699, 58, 59, CWidget::kNoText);
  if (std::unique_ptr<CButtonItem2> exit = MakeButton("BExit", "Spr\\A_quitter.SPR")) {
    exit->SetScriptHandle(m_scriptHandle);
    exit->SetNotify(true, nullptr);
    m_pExit->SetItem(std::move(exit));
  }
}

// The entries the game unlocked, in the profile's folder; a missing file
// leaves the gallery empty.
void CMediaViewerInterface::LoadMediaList() {
  // A core of another type has no profile folder; the gallery then starts with no entries from a
  // file.
  auto* game = dynamic_cast<CGameCore*>(GetCore());
  if (game == nullptr) return;
  const auto folder = game->ProfileFolder(game->GetProfileName());
  if (!folder) return;
  std::string error;
  bool missing = false;
  const auto text = plat::ReadOwnFile(*folder / "Media.ini", &error, &missing);
  if (!text) {
    // Only a file that is there but cannot be read is logged.
    if (!missing) LogMessage("Erreur( CMediaViewerInterface \\ LoadMediaList ) : Media.ini %s !\n", error.c_str());
    return;
  }
  std::istringstream in(*text);
  // Going through Command gives the file's lines the same parsing as the script's, and its test
  // for empty arguments drops blank lines.
  for (const std::string& line : CMediaList::ReadLines(in)) Command("AddMedia", line);
}

const char* CMediaViewerInterface::Command(const std::string& name, const std::string& arguments) {
  if (Is(name, "AddMedia") && !arguments.empty()) {
    // A line that ParseLine refuses is dropped without a message.
    if (const auto entry = CMediaList::ParseLine(arguments)) m_browser.Add(*entry);
  } else if (Is(name, "SetBackground") && !arguments.empty()) {
    m_background.Set(arguments);
  } else if (Is(name, "FixScreenMode")) {
    // The one command that accepts empty arguments: anything but exactly "0", nothing included,
    // fixes the mode.
    m_browser.SetFixedMode(arguments != "0");
  } else if (Is(name, "SetScreenMode") && !arguments.empty()) {
    // SetGridMode only stores the mode. The screen follows at the next rebuild, so code that needs
    // it at once calls RequestRefresh as well.
    m_browser.SetGridMode(arguments == "1");
  }
  return "0";
}

void CMediaViewerInterface::Update(int gameTimeMs) {
  if (!m_created) return;
  // Runs ahead of TakeRefresh, so a video that has ended is replaced by the grid within the same
  // Update.
  if (m_bVideoPlaying) UpdateVideo(gameTimeMs);
  CInterface::Update(gameTimeMs);
  GetCore()->SetCursor(m_nCursor);
  // Rebuilding here rather than in Notify keeps a widget's item from being deleted during its own
  // press, and several requests between two updates cost one rebuild.
  if (m_browser.TakeRefresh()) {
    RebuildView();
    UpdateButtons();
  }
  // While the comic's screen is the current one this waits. Once this screen is current again, or
  // if the comic never took over, the grid is requested and appears at the next Update.
  if (m_bComicPending && GetCore()->GetCurInterface() == this) {
    m_browser.SetGridMode(true);
    m_browser.RequestRefresh();
    m_bComicPending = false;
  }
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
}

void CMediaViewerInterface::UpdateVideo(int gameTimeMs) {
  if (GetCore()->IsSkipRequested("", 0)) m_video->Stop();
  // Any status but playing, after a skip or at the film's end, closes the player and returns to
  // the grid, even in fixed mode.
  if (m_video->GetStatus() == CVideoItem::kPlaying) {
    m_video->Update(gameTimeMs);
    return;
  }
  m_video.reset();
  m_bVideoPlaying = false;
  m_browser.SetGridMode(true);
  m_browser.RequestRefresh();
  GetCore()->ShowCursor(true);
}

// Leaves the mode alone and requests no rebuild, since RebuildView itself calls it before showing
// either view.
void CMediaViewerInterface::StopView() {
  if (m_soundManager != nullptr && m_soundManager->HasSound(kMusic)) m_soundManager->DestroySound(kMusic);
  m_video.reset();
  m_bVideoPlaying = false;
}

void CMediaViewerInterface::RebuildView() {
  StopView();
  // All thumbnails are hidden and emptied first, because ShowGrid stops at the first slot without
  // an entry and leaves the rest as they are.
  for (CWidget* thumb : m_apThumbs) {
    Show(thumb, false);
    thumb->DeleteItem();
  }
  if (m_pFullView != nullptr) m_pFullView->DeleteItem();
  if (m_browser.IsGridMode()) {
    ShowGrid();
  } else {
    ShowEntry();
  }
}

void CMediaViewerInterface::ShowGrid() {
  Show(m_pFullView, false);
  Show(m_pExit, true);
  for (unsigned slot = 0; slot < m_apThumbs.size(); ++slot) {
    const MediaEntry* entry = m_browser.Thumb(slot);
    // With 20 entries, page 2 starts at 2 * 9 = 18: slots 0 and 1 show entries 18 and 19, and slot
    // 2 ends the loop.
    if (entry == nullptr) break;
    const std::string name = "Item" + std::to_string(m_browser.ThumbIndex(slot));
    if (std::unique_ptr<CJpegItem> picture = MakeItem<CJpegItem>(name, entry->thumb, GetCore()->GetWindow(), 0, 0)) {
      m_apThumbs[slot]->SetItem(std::move(picture));
      m_apThumbs[slot]->SetAlignment(kItemAlignment);
    }
    // Reached without a picture too: the thumbnail is still shown with its hint and can be
    // pressed.
    m_apThumbs[slot]->SetTextId(entry->textId);
    Show(m_apThumbs[slot], true);
  }
}

void CMediaViewerInterface::ShowEntry() {
  if (m_pFullView != nullptr) {
    m_pFullView->SetVisible(true);
    // A press on the full view leads back to the grid, so in fixed mode it is shown but disabled.
    m_pFullView->SetEnabled(!m_browser.IsFixedMode());
  }
  Show(m_pExit, false);
  const MediaEntry* entry = m_browser.Current();
  if (entry == nullptr) return;
  auto showPicture = [this](const std::string& file) {
    std::unique_ptr<CJpegItem> picture = MakeItem<CJpegItem>("FullScreen", file, GetCore()->GetWindow(), 0, 0);
    if (picture != nullptr && m_pFullView != nullptr) m_pFullView->SetItem(std::move(picture));
  };
  switch (entry->type) {
    case MediaEntry::kVideo:
      PlayVideo(*entry);
      break;
    case MediaEntry::kSound:
      showPicture(entry->thumb);
      PlayMusic(entry->path);
      break;
    case MediaEntry::kComic:
      GetCore()->Command("PlayComics", entry->path);
      // Tells Update to return to the grid when this screen is current again.
      m_bComicPending = true;
      break;
    default:
      showPicture(entry->path);
      break;
  }
}

void CMediaViewerInterface::PlayVideo(const MediaEntry& entry) {
  m_video.reset(CVideoItem::Make());
  const CInterface* main = GetCore()->GetMainInterface();
  const bool subtitles = main != nullptr && main->AreSubtitlesOn();
  if (m_video == nullptr || !m_video->Create("FullScreen", GetCore()->GetWindow(), entry.path.c_str(), -1, -1,
                                             kVideoWidth, kVideoHeight, subtitles, true)) {
    // m_bVideoPlaying is still false here, as StopView left it, so a failed video leaves an empty
    // view with the cursor untouched.
    m_video.reset();
    return;
  }
  m_video->Play();
  if (subtitles) m_video->LoadSubtitles(SubtitleFileOf(entry.path).c_str(), kSubtitleFont);
  m_bVideoPlaying = true;
  GetCore()->ShowCursor(false);
}

void CMediaViewerInterface::PlayMusic(const std::string& file) {
  if (m_soundManager == nullptr) return;
  // The previous stream goes first, so a new sound replaces the old one instead of playing over
  // it.
  m_soundManager->DestroySound(kMusic);
  m_soundManager->CreateStream(kMusic, file.c_str(), kMusicChannel, false);
  m_soundManager->PlaySound(kMusic, -1, true);
}

void CMediaViewerInterface::UpdateButtons() {
  for (int button = 0; button < CMediaBrowser::kButtons; ++button) {
    CWidget* widget = m_apButtons[button];
    if (widget == nullptr) continue;
    const bool enabled = m_browser.IsEnabled(static_cast<CMediaBrowser::Button>(button));
    widget->SetEnabled(enabled);
    if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(enabled);
  }
}

bool CMediaViewerInterface::IsThumbOrView(const CWidget* widget) const {
  return widget == m_pFullView || std::find(m_apThumbs.begin(), m_apThumbs.end(), widget) != m_apThumbs.end();
}

void CMediaViewerInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  // Only remembers the cursor; Update sets it on the core each time.
  if (kind == kWidgetEnter && IsThumbOrView(widget)) m_nCursor = kPointCursor;
  if (kind == kWidgetLeave) m_nCursor = kIdleCursor;
  // From here on widget is not null, so it cannot match a button or exit member that was never
  // set.
  if (kind != kWidgetPress || value != 1 || widget == nullptr) return;
  const auto thumb = std::find(m_apThumbs.begin(), m_apThumbs.end(), widget);
  if (thumb != m_apThumbs.end()) {
    const auto slot = static_cast<unsigned>(thumb - m_apThumbs.begin());
    // kPlaySound means the slot holds a sound entry, hence no null test on Thumb. The music plays
    // without a rebuild being needed here.
    if (m_browser.PressThumb(slot) == CMediaBrowser::ThumbPress::kPlaySound) PlayMusic(m_browser.Thumb(slot)->path);
  }
  // The exit button closes nothing itself: the script receives the event and decides.
  if (widget == m_pExit) m_scriptManager->AddEvent(m_scriptHandle, widget->GetName().c_str(), "Clic", nullptr, 0);
  for (int button = 0; button < CMediaBrowser::kButtons; ++button) {
    if (widget == m_apButtons[button]) m_browser.Press(static_cast<CMediaBrowser::Button>(button));
  }
  if (widget == m_pFullView || widget == GetRoot()) m_browser.PressView();
}

void CMediaViewerInterface::Draw() {
  m_background.Draw();
  if (m_bVideoPlaying) {
    if (m_video != nullptr && m_video->GetStatus() == CVideoItem::kPlaying) m_video->OnPaint();
    // While a video is on, the widgets are not drawn, even if the player has stopped and Update
    // has not yet cleaned up.
    return;
  }
  CInterface::Draw();
  if (!m_browser.IsGridMode() || m_pFrameSprite == nullptr || m_apThumbs.empty()) return;
  const CWidget* first = m_apThumbs.front();
  for (const CWidget* thumb : m_apThumbs) {
    if (!thumb->IsVisible()) continue;
    // Half a thumbnail's size is added to reach its middle; the first one's size serves for all,
    // since they are created equal. Painting after CInterface::Draw puts the frames over the
    // pictures.
    m_pFrameSprite->SetPosition(thumb->GetX() + first->GetWidth() / 2, thumb->GetY() + first->GetHeight() / 2);
    m_pFrameSprite->OnPaint();
  }
}

void CMediaViewerInterface::End() {
  if (!m_created) {
    CModuleInterface::End();
    return;
  }
  // Cleared first, so a later End, such as the destructor's, takes the short path above.
  m_created = false;
  if (m_soundManager != nullptr) m_soundManager->DestroyAllSounds();
  // The root owns these widgets, so the pointers are dropped before the base class ends.
  m_apThumbs.clear();
  m_video.reset();
  m_pFrameSprite.reset();
  m_background.Clear();
  CModuleInterface::End();
}
