/*
 * Shows a close-up picture and lets the player page through a list of texts in the main
 * interface's text area. Create borrows and hides the main interface's widgets, then starts the
 * script, whose commands arrive in Command and fill the picture and m_texts. DisplayText brings
 * the text area up, and from then on Notify moves m_nPage through the list and refreshes the four
 * page buttons.
 */
#include "game/Zoomer.h"

#include <charconv>
#include <strings.h>

#include "core/Core.h"
#include "game/MainInterfaceWidgets.h"
#include "panorama/WarpItem.h"
#include "scene/JpegItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"

namespace {

const ModuleRow kZoomerRow{"TW9Zoomer", "scp\\TW9Zoomer.scp", "scp\\TW9ZoomerInterface.scp",
                           /*designSized=*/true, /*currentBeforeCreate=*/true, /*clearsScreen=*/true,
                           /*forwardsDisplayHooks=*/true};

constexpr int kRootItemAlignment = 16;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr int kTextMode = 2;
const char* const kPageButtons[] = {"TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"};

// Ignores case, so a script may write command names in either case; Notify compares widget names
// exactly.
bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

CZoomer::CZoomer(const char* moduleScript, const char* interfaceScript) : CGameModule(kZoomerRow) {
  if (moduleScript != nullptr) m_moduleScript = moduleScript;
  if (interfaceScript != nullptr) m_interfaceScript = interfaceScript;
}

CZoomerInterface::~CZoomerInterface() {
  CModuleInterface::End();
  GetCore()->CenterMouse();
  // Create suspends the scrolling before its first possible failure, so this also matches a Create
  // that returned false.
  CWarpItem::ResumeMouseScroll();
}

bool CZoomerInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) return false;
  if (m_pMainInterface != nullptr) {
    BorrowBar();
    for (const char* name : kPageButtons) {
      if (CWidget* button = m_pMainInterface->FindWidget(name)) button->SetVisible(false);
    }
    m_pMainInterface->DisplayBackToGame(true);
    for (const char* name : {"Bonus", "FondDuTexte"}) {
      if (CWidget* widget = m_pMainInterface->FindWidget(name)) widget->SetVisible(false);
    }
    if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  }
  // Comes last because the steps above hide the text area: a DisplayText issued by the script's
  // start would be undone if they ran after it.
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CZoomerInterface::Update(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  UpdateBehindScreen(gameTimeMs, m_pMainInterface);
  if (m_scriptManager != nullptr) m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
}

const char* CZoomerInterface::Command(const std::string& name, const std::string& arguments) {
  // An empty file name is ignored here, so this command cannot remove the picture, although
  // SetBackground itself can.
  if (Is(name, "SetBackground") && !arguments.empty()) {
    SetBackground(arguments);
  } else if (Is(name, "AddText") && !arguments.empty()) {
    int id = 0;
    // Reads the leading decimal digits: "12" and "12abc" both give 12. Text that does not start
    // with a number, or a number too large for an int, leaves id at 0, and 0 is not added.
    std::from_chars(arguments.data(), arguments.data() + arguments.size(), id);
    if (id != 0) m_texts.push_back(id);
  } else if (Is(name, "DisplayText")) {
    DisplayText();
  }
  // "ResetText" is taken and changes nothing: the list lasts with the screen.
  return "0";
}

bool CZoomerInterface::SetBackground(const std::string& file) {
  if (GetRoot() == nullptr) return false;
  GetRoot()->SetItem(nullptr);
  if (file.empty()) return true;
  std::unique_ptr<CJpegItem> picture = MakeItem<CJpegItem>("background", file, GetCore()->GetWindow(), 0, 0);
  if (picture == nullptr || !picture->IsLoaded()) return false;
  GetRoot()->SetItem(std::move(picture));
  GetRoot()->SetAlignment(kRootItemAlignment);
  return true;
}

void CZoomerInterface::DisplayText() {
  if (m_texts.empty() || m_pMainInterface == nullptr) return;
  m_pMainInterface->SelectTextArea(0);
  if (CWidget* background = m_pMainInterface->FindWidget("FondDuTexte")) background->SetVisible(true);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(true);
  // A single text needs no paging, so its buttons stay as Create left them, hidden. With more, the
  // up pair starts disabled, as fits page 0, where m_nPage begins.
  if (m_texts.size() >= 2) {
    for (const char* name : kPageButtons) {
      // The bar hid them with their buttons, which show again with them.
      CMainInterface::Show(m_pMainInterface->FindWidget(name), true);
    }
    SetButtonEnabled("TxtPgUp", false);
    SetButtonEnabled("TxtUp", false);
    SetButtonEnabled("TxtDown", true);
    SetButtonEnabled("TxtPgDown", true);
  }
  m_pMainInterface->DisplayTextById(m_texts[static_cast<size_t>(m_nPage)], &kTextColour, kTextMode);
}

// The page must be a valid index of m_texts, since it is used unchecked; Notify tests the range
// before each call.
void CZoomerInterface::ShowPage(int page) {
  m_nPage = page;
  if (m_pMainInterface != nullptr) {
    m_pMainInterface->DisplayTextById(m_texts[static_cast<size_t>(m_nPage)], &kTextColour, kTextMode);
  }
}

void CZoomerInterface::SetButtonEnabled(const char* name, bool enabled) const {
  CWidget* button = m_pMainInterface != nullptr ? m_pMainInterface->FindWidget(name) : nullptr;
  if (button == nullptr) return;
  button->SetEnabled(enabled);
  // The button's item has an enabled state of its own, which has to follow the widget's.
  if (button->GetItem() != nullptr) button->GetItem()->SetEnabled(enabled);
}

// With three texts, last is 2: page 0 disables the up pair, page 1 enables all four buttons and
// page 2 disables the down pair.
void CZoomerInterface::SetPageButtons() {
  const int last = static_cast<int>(m_texts.size()) - 1;
  const bool atFirst = m_nPage == 0;
  const bool atLast = !atFirst && m_nPage == last;
  SetButtonEnabled("TxtPgUp", !atFirst);
  SetButtonEnabled("TxtUp", !atFirst);
  SetButtonEnabled("TxtDown", !atLast);
  SetButtonEnabled("TxtPgDown", !atLast);
}

void CZoomerInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (m_pMainInterface == nullptr || widget == nullptr || OnBackButton(widget, kind, value)) return;
  if (kind != kWidgetRelease || value != 1 || m_texts.empty()) return;
  const int last = static_cast<int>(m_texts.size()) - 1;
  const std::string& name = widget->GetName();
  // A widget has one name, so at most one of these lines acts per event. With five texts and page
  // 2 shown, TxtPgUp leads to 0, TxtUp to 1, TxtDown to 3 and TxtPgDown to 4.
  if (name == "TxtPgUp" && m_nPage > 0) ShowPage(0);
  if (name == "TxtUp" && m_nPage > 0) ShowPage(m_nPage - 1);
  if (name == "TxtDown" && m_nPage < last) ShowPage(m_nPage + 1);
  if (name == "TxtPgDown" && m_nPage < last) ShowPage(last);
  SetPageButtons();
}

bool CZoomerInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour,
                                  CSoundManagerEx* sounds) {
  return m_pMainInterface != nullptr && m_pMainInterface->PlayDialog(text, mode, replyId, colour, sounds);
}

void CZoomerInterface::StopDialog() {
  if (m_pMainInterface == nullptr) return;
  m_pMainInterface->StopDialog();
  // A screen with texts keeps the text area and its background after a dialog; one without texts
  // hides them again, as Create did.
  if (!m_texts.empty()) return;
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  if (CWidget* background = m_pMainInterface->FindWidget("FondDuTexte")) background->SetVisible(false);
}
