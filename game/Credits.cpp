/*
 * Plays a roll of credit pages, each a picture with a text block, over one music stream. Scripts
 * fill the page list through Command; the first Update starts the music and the page at
 * m_nNextPage, and later ones count its time down and bring the next. Showing a page sets
 * m_bTransition, which holds the countdown until PostRender finds the transition over. Keys and
 * the left button act at their release, so a press waits in a flag for a later Update. End gives
 * the cursor back and clears the pointers to the text widget and its item.
 */
#include "game/Credits.h"

#include <cstdio>

#include "base/Log.h"
#include "base/ScanCodes.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/GameCore.h"
#include "game/ScoreFile.h"
#include "scene/JpegItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kCreditsRow{"Credits", "scp\\Credits.scp", "scp\\CreditsInterface.scp"};

constexpr int kPageTransition = 25;
constexpr int kScoreTrailerText = 1585;
constexpr int kFont = 5;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr int kCentred = 2;
constexpr int kRightHalf = 1;
// The stream is created, faded in and faded out under this one name.
constexpr const char* kMusic = "Credits";

// Reads a script global as a whole number, cut toward zero; without a script manager the result is
// 0.
int ScriptInt(const char* name) {
  float value = 0;
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) GetScriptGlobalNumber(*scripts, name, value);
  return static_cast<int>(value);
}

// A null from the text table becomes an empty string, since a std::string must not be built from a
// null pointer.
std::string Text(int id) {
  const char* text = GetCore()->GetTextTable().GetString(id);
  return text != nullptr ? text : "";
}

}  // namespace

CCredits::CCredits() : CScreenModule(kCreditsRow) {}

// End is named with its class because a destructor does not dispatch to overrides; m_created keeps
// a second call from repeating the teardown.
CCreditsInterface::~CCreditsInterface() { CCreditsInterface::End(); }

bool CCreditsInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  // Set only once the base call has succeeded, so End leaves the cursor and the transition alone
  // for a screen that was not created.
  m_created = true;
  m_scriptManager->InitializeScript(m_scriptHandle);
  GetCore()->ShowCursor(false);
  m_bStarted = m_bCounting = false;
  m_bTransition = true;
  m_nCountdown = kDefaultDuration;
  m_pages.clear();
  // Without the score the first page, the score page, is never shown.
  m_nNextPage = ScriptInt("bDisplayScore") == 1 ? 0 : 1;
  return true;
}

const char* CCreditsInterface::Command(const std::string& name, const std::string& arguments) {
  if (name == "AddCredit") {
    char picture[CreditEntry::kMaxPicture + 2] = {};
    CreditEntry page;
    // %64s stores up to 64 characters and a zero, which just fills the 65-byte buffer. Reading one
    // more than the 63 allowed lets the length check tell a name that is too long from one that
    // fits exactly.
    if (std::sscanf(arguments.c_str(), "%64s %d %d %d", picture, &page.nTextId, &page.nLayout, &page.nDuration) !=
            4 ||
        std::char_traits<char>::length(picture) > CreditEntry::kMaxPicture) {
      LogMessage("Erreur( CCreditsInterface \\ AddCredit ) : Page refusee : %s\n", arguments.c_str());
      return "0";
    }
    page.szPicture = picture;
    if (page.nDuration == -1) page.nDuration = kDefaultDuration;
    m_pages.push_back(page);
  } else if (name == "QuitCredits") {
    GetCore()->StopPuzzle();
  } else if (name == "SaveScore") {
    SaveScore();
  }
  return "0";
}

// Writes the script global nBonus to score.dat in the Profile1 folder. Without a CGameCore or that
// folder it returns without writing or logging; a failed write is logged, but the caller is not
// told.
void CCreditsInterface::SaveScore() {
  auto* game = dynamic_cast<CGameCore*>(GetCore());
  if (game == nullptr) return;
  const auto folder = game->ProfileFolder("Profile1");
  std::string error;
  if (folder && !score_file::Write(*folder / "score.dat", ScriptInt("nBonus"), &error)) {
    LogMessage("Erreur( CCreditsInterface \\ SaveScore ) : %s !\n", error.c_str());
  }
}

void CCreditsInterface::DropPage() {
  if (m_textWidget != nullptr) {
    // The returned owner is reset at once, which destroys the widget and the text item it owns, so
    // both pointers have to be cleared together.
    GetRoot()->RemoveChild(m_textWidget).reset();
    m_textWidget = nullptr;
    m_text = nullptr;
  }
}

// The raw pointers are taken before each std::move, because the unique_ptr is null afterwards. If
// the picture cannot be made, the root's item is not replaced, but the text still changes.
void CCreditsInterface::ShowPage(const CreditEntry& page) {
  std::unique_ptr<CJpegItem> background = MakeItem<CJpegItem>("FondUsers", page.szPicture, GetCore()->GetWindow(), 0, 0);
  m_background = background.get();
  if (background != nullptr) {
    background->SetVisible(true);
    GetRoot()->SetItem(std::move(background));
    GetRoot()->SetAlignment(CWidget::kDefaultAlignment);
  }
  DropPage();
  std::string text = Text(page.nTextId);
  if (page.nTextId == kScorePage) {
    text += "\r\n\r\n" + std::to_string(ScriptInt("nBonus")) + "\r\n\r\n" + Text(kScoreTrailerText);
  }
  // Both blocks are 0.44 wide: the left one spans 0.03 to 0.47, the right one 0.53 to 0.97. Any
  // layout other than 1 goes left.
  const float x = page.nLayout == kRightHalf ? 0.53f : 0.03f;
  auto textItem = std::make_unique<CTxtItem>();
  textItem->Create("TxtCredits", text.c_str(), kFont, &kTextColour, x, 0.039f, kCentred, kCentred, 0.44f, 0.922f);
  m_text = textItem.get();
  auto widget = std::make_unique<CWidget>("wTxtCredits", x, 0.039f, 0.44f, 0.922f, 0, CWidget::kNoText, true, false);
  widget->SetItem(std::move(textItem));
  m_textWidget = GetRoot()->AddChild(std::move(widget));
}

std::string CCreditsInterface::GetShownText() const {
  return m_text != nullptr && m_text->GetText() != nullptr ? m_text->GetText() : "";
}

bool CCreditsInterface::QuitKeyDown() const {
  return IsKeyDown(kScanEscape) || IsKeyDown(kScanSpace) || GetCore()->m_leftButton;
}

void CCreditsInterface::Update(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  CCore* core = GetCore();
  CSoundManagerEx* sounds = core->GetSoundManager();
  const bool down = QuitKeyDown();
  // Tested before this frame's press is recorded, so the request comes from an earlier Update and
  // the roll ends once the key is up.
  if (m_bQuitRequested && !down) {
    if (sounds != nullptr) sounds->FadeOutSound(kMusic, 1000, 100, 0);
    core->StopPuzzle();
  }
  // A press on the first page turns it at the release: the player who
  // clicks there asks to go on, and the press must not end the roll on the
  // page it brings, even when that page comes by its time while it is held.
  if (down && m_bStarted && m_nNextPage == 1) m_bTurnRequested = true;
  if (down && m_nNextPage > 1 && !m_bTurnRequested) m_bQuitRequested = true;
  if (m_bTurnRequested && !down) {
    m_bTurnRequested = false;
    // Below zero the page is due. During a transition the value waits unchanged until counting
    // resumes; if the page has already turned by its time, the release does nothing.
    if (m_nNextPage == 1) m_nCountdown = -1;
  }
  // Comes after ScriptUpdate, so a page the script adds in that call can already be shown.
  if (!m_bStarted) {
    if (sounds != nullptr && sounds->CreateStream(kMusic, "ogg\\M_Vael_Credits.ogg", 0, false)) {
      sounds->FadeInSound(kMusic, 2000, 0, 100, 0);
    }
    m_bStarted = true;
    if (m_nNextPage < static_cast<int>(m_pages.size())) {
      ShowPage(m_pages[static_cast<size_t>(m_nNextPage++)]);
      core->StartTransition(kPageTransition);
      m_bTransition = true;
    }
  }
  if (m_bTransition) {
    m_bCounting = false;
  } else {
    m_bCounting = true;
    m_nCountdown -= gameTimeMs - m_nLastTime;
    // The roll loops from the second page; with fewer than two the page shown stays.
    if (m_nCountdown < 0 && m_nNextPage >= static_cast<int>(m_pages.size())) {
      // With 4 pages m_nNextPage is 4 after the last one; it goes back to 1, and the block below
      // shows page 1 in the same frame and leaves 2.
      if (m_pages.size() >= 2) m_nNextPage = 1;
    }
    if (m_nCountdown < 0 && m_nNextPage < static_cast<int>(m_pages.size())) {
      const CreditEntry& page = m_pages[static_cast<size_t>(m_nNextPage++)];
      m_nCountdown = page.nDuration;
      m_bTransition = true;
      ShowPage(page);
      core->StartTransition(kPageTransition);
    }
  }
  // Kept current during transitions too, so their length is not taken off the countdown when
  // counting resumes.
  m_nLastTime = gameTimeMs;
}

void CCreditsInterface::PostRender(bool) { m_bTransition = GetCore()->IsTransitionRunning(); }

void CCreditsInterface::End() {
  if (m_created) {
    m_created = false;
    GetCore()->StartTransition(kPageTransition);
    GetCore()->ShowCursor(true);
    m_textWidget = nullptr;
    m_text = nullptr;
  }
  CInterface::End();
}
