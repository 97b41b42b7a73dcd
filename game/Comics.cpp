/*
 * Plays a comic strip as a puzzle module with its own screen. StartComics stores the strip's
 * script name, and Init includes that script, whose setup commands fill the module with the strip,
 * its sound, and times and texts by panel. The screen reads these when it is created and on each
 * update: Update moves from panel to panel by time or mouse press, Draw paints the panels reached
 * so far, and Finish tells the scripts of the end. The game's main interface is borrowed
 * meanwhile, and End gives it back.
 */
#include "game/Comics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "core/Core.h"
#include "game/GameModule.h"
#include "display/DirectDrawWindow.h"
#include "game/MainInterfaceWidgets.h"
#include "panorama/WarpItem.h"
#include "platform/system/Time.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kComicsRow{"Comics", "scp\\Comics.scp", "scp\\ComicsInterface.scp"};

// Names longer than this are beyond what the include command carries.
constexpr size_t kMaxName = 259;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kFadeTransition = 32000;
constexpr int kEndTransition = 25;
constexpr uint32_t kRevealStepMs = 62;
constexpr uint32_t kVoiceColour = 0xFFC0C0C0u;
constexpr uint32_t kCaptionColour = 0x00FFFFFFu;
constexpr int kCaptionMode = 2;
constexpr int kVoiceOver = 0;
constexpr int kDialogue = 1;
constexpr int kCaptionKind = 2;

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Null when another module, or none, is running.
CComics* RunningComics() { return dynamic_cast<CComics*>(GetCore()->GetRunningModule()); }

// "off" a voice-over, "dial" a dialogue line, any other word a caption;
// written in any case.
int FrameTextKind(const char* word) {
  if (strcasecmp(word, "off") == 0) return kVoiceOver;
  if (strcasecmp(word, "dial") == 0) return kDialogue;
  return kCaptionKind;
}

// Reads the strip's setup commands into the running comics module.
bool SetupCommand(CComics& comics, const std::string& name, const std::string& argument) {
  // Room for 259 characters and the closing zero; the width in the "%259s" formats must change
  // together with kMaxName.
  char word[kMaxName + 1] = {};
  if (Is(name, "SetComicsName") || Is(name, "SetComicsSnd")) {
    // Reading stops at white space, so a name cannot hold any. Here and below, an argument that
    // does not parse changes nothing, yet the command still counts as handled.
    if (std::sscanf(argument.c_str(), "%259s", word) == 1) {
      (Is(name, "SetComicsName") ? comics.m_sStrip : comics.m_sSound) = word;
    }
    return true;
  }
  int numbers[2] = {0, 0};
  if (Is(name, "SetComicsClear")) {
    if (std::sscanf(argument.c_str(), "%d", &numbers[0]) == 1) comics.m_bClear = numbers[0] == 1;
    return true;
  }
  if (Is(name, "SetComicsFrameTime")) {
    if (std::sscanf(argument.c_str(), "%d %d", &numbers[0], &numbers[1]) == 2) {
      comics.SetFrameTime(numbers[0], numbers[1]);
    }
    return true;
  }
  if (Is(name, "SetComicsFrameText")) {
    if (std::sscanf(argument.c_str(), "%d %d %259s", &numbers[0], &numbers[1], word) == 3) {
      comics.SetFrameText(numbers[0], numbers[1], FrameTextKind(word));
    }
    return true;
  }
  return false;
}

}  // namespace

CComics* StartComics(const std::string& script) {
  if (script.size() > kMaxName) return nullptr;
  auto* comics = dynamic_cast<CComics*>(GetCore()->CreatePuzzle("Comics"));
  if (comics != nullptr) comics->m_sScript = script;
  return comics;
}

// True means the command belongs to the comics, not that it had an effect: a setup command with no
// comics running is dropped.
bool ComicsCommand(const std::string& name, const std::string& argument) {
  if (Is(name, "PlayComics")) {
    StartComics(argument);
    return true;
  }
  static const char* const kSetup[] = {"SetComicsName", "SetComicsSnd", "SetComicsClear", "SetComicsFrameTime",
                                       "SetComicsFrameText"};
  if (std::none_of(std::begin(kSetup), std::end(kSetup), [&name](const char* s) { return Is(name, s); })) {
    return false;
  }
  if (CComics* comics = RunningComics()) SetupCommand(*comics, name, argument);
  return true;
}

CComics::CComics() : CGameModule(kComicsRow) {}

// Virtual calls in the base destructor no longer reach CComics, so its End is called here.
CComics::~CComics() { CComics::End(); }

std::unique_ptr<CInterface> CComics::MakeInterface(int width, int height) {
  return std::make_unique<CComicsInterface>(width, height, GameMainInterface(), *this, m_pSavedInterface);
}

// The comics script runs before the screen is made, so that the screen
// finds the strip it describes; the module's own script is not started.
bool CComics::Init() {
  if (!CScriptObject::Create("Comics", m_moduleScript.c_str(), kDefaultPriority)) return false;
  CCore* core = GetCore();
  // Must be read before MakeInterface, which passes it on, and before SetInterface puts the new
  // screen in its place.
  m_pSavedInterface = core->GetCurInterface();
  m_pInterface = MakeInterface(kScreenWidth, kScreenHeight);
  core->Command("include", m_sScript);
  m_pInterface->Create(m_interfaceScript);
  core->SetInterface(m_pInterface.get());
  return true;
}

void CComics::End() {
  if (m_pSavedInterface != nullptr) {
    if (CMainInterface* main = GameMainInterface()) {
      if (CWidget* text = main->GetCurrentTextArea()) text->SetVisible(false);
    }
  }
  CGameModule::End();
}

// Keeps each panel's duration and its end counted from the strip's start: 2000 ms for panel 0 and
// 1500 for panel 1 give ends of 2000 and 3500. Panels have to be declared in rising order, since a
// panel whose predecessor is unknown counts from 0 and later ends are not recomputed.
void CComics::SetFrameTime(int panel, int ms) {
  m_frameDurations[panel] = ms;
  int start = 0;
  if (panel != 0) {
    const auto before = m_frameEnds.find(panel - 1);
    if (before != m_frameEnds.end()) start = before->second;
  }
  m_frameEnds[panel] = start + ms;
}

void CComics::SetFrameText(int panel, int textId, int kind) { m_frameTexts[panel] = {textId, kind}; }

CComicsInterface::~CComicsInterface() { CComicsInterface::End(); }

// Goes by the first three letters of the strip's file name, in any case.
bool CComicsInterface::IsWorkshopStrip() const {
  const std::string stem = std::filesystem::path(m_pModule->m_sStrip).stem().string();
  return strncasecmp(stem.c_str(), "bdi", 3) == 0;
}

bool CComicsInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) return false;
  // Tells End that there is a borrowed interface, a hidden cursor and a strip to undo.
  m_created = true;
  m_scriptManager->InitializeScript(m_scriptHandle);
  BorrowMainInterface();
  m_strip = MakeItem<CSprItem>("Comics", m_pModule->m_sStrip, 0, 0, 0, GetCore()->GetScreenWidth(),
                               GetCore()->GetScreenHeight(), false, false);
  const char* sound = m_pModule->m_sSound.c_str();
  if (!m_pModule->m_sSound.empty()) m_soundManager->CreateSound(sound, sound, 0, true, true);
  GetCore()->ShowCursor(false);
  m_bStarted = m_bShowing = false;
  // Holds the strip back until PostRender has seen a frame with no transition running.
  m_bWaitTransition = true;
  // A line of the game still spoken is cut; its dialogue is left to its script.
  if (m_pMainInterface != nullptr) m_pMainInterface->SkipDialog();
  return true;
}

void CComicsInterface::BorrowMainInterface() {
  if (m_pMainInterface == nullptr) return;
  m_pMainInterface->DrawOwnWidgets();
  BorrowBar();
  CWidget* counter = m_pMainInterface->FindWidget("Bonus");
  // A workshop strip leaves the main widgets showing and only moves the counter; other strips hide
  // them, and End shows the hand widgets again on the same test.
  if (IsWorkshopStrip()) {
    if (counter != nullptr) counter->SetPosition(0.8671875f, 0.29817709f);
    m_pMainInterface->SelectTextArea(0);
    return;
  }
  ShowMainWidgets({"InHand", "Taken", "TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"}, false);
  m_pMainInterface->DisplayBackToGame(false);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  if (counter != nullptr) {
    counter->SetVisible(false);
    counter->SetPosition(0.8671875f, 0.014322917f);
  }
  m_pMainInterface->SelectTextArea(1);
}

void CComicsInterface::PostRender(bool) {
  const bool running = GetCore()->IsTransitionRunning();
  CDirectDrawWindow* window = GetCore()->GetWindow();
  // Runs only on the first frame after a transition ends, because m_bWaitTransition still holds
  // the previous frame's answer; the line below must stay after it.
  if (m_pModule->m_bClear && !running && m_bWaitTransition && window != nullptr) window->Clear(0, false);
  m_bWaitTransition = running;
}

void CComicsInterface::Update(int gameTimeMs) {
  CCore* core = GetCore();
  if (m_bRestart) {
    m_bRestart = false;
    if (m_pModule->m_bClear) core->StartTransition(kFadeTransition);
  }
  UpdatePlaceSounds(gameTimeMs);
  CInterface::Update(gameTimeMs);
  // The screen's script runs too: a strip whose voice lines carry no sound
  // of their own ends them from there.
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  // True only on the pass where the button goes down, so holding it does not run through the
  // panels.
  const bool pressed = core->m_leftButton && !core->m_previousLeftButton;
  if (m_bWaitTransition) {
    m_bShowing = false;
    return;
  }
  const uint32_t now = plat::TimeMilliseconds();
  bool starting = false;
  if (!m_bStarted) {
    m_bStarted = starting = true;
    m_uFrameStart = m_uLastReveal = now;
    // Advance adds one, so the first panel is 0. The negative number also keeps the start from
    // being taken as a press that moves the sound.
    m_nFrame = -1;
    m_nReveal = m_nRevealMs = 0;
    if (!m_pModule->m_sSound.empty()) m_soundManager->PlaySound(m_pModule->m_sSound.c_str(), 1, false);
  }
  m_bShowing = true;
  m_nRevealMs += static_cast<int>(now - m_uLastReveal);
  if (now - m_uLastReveal > kRevealStepMs) {
    // Each millisecond counted adds 0.016 to the opacity, cut to a whole number: 1100 gives 17. It
    // stops at kOpaque.
    m_nReveal = std::min(kOpaque, static_cast<int>(m_nRevealMs * 0.0005 * 32));
    m_uLastReveal = now;
  }
  bool advance = pressed || starting;
  if (!advance) {
    // A panel with no declared duration waits for a press.
    const auto duration = m_pModule->m_frameDurations.find(m_nFrame);
    advance = duration != m_pModule->m_frameDurations.end() &&
              now - m_uFrameStart > static_cast<uint32_t>(duration->second);
  }
  if (advance) Advance(pressed, now);
  const int frames = m_strip != nullptr ? m_strip->GetFrameCount() : 0;
  // Passing the last panel is not enough: a voice line still running keeps the strip open until
  // EndVoixOff clears it. With 3 panels, m_nFrame has to reach 3.
  if (m_bStarted && m_nFrame >= frames && m_nVoiceText == kNoVoice) Finish();
}

void CComicsInterface::Advance(bool byPress, uint32_t now) {
  // A caption goes with its panel, while a voice line lasts until its own end is reported.
  if (m_nVoiceText == kCaption) m_nVoiceText = kNoVoice;
  // A press leaves the panel early, so the sound jumps to where that panel would have ended, for
  // example 3500 ms. When time runs out the sound is already there and is left alone.
  if (byPress && m_nFrame >= 0) {
    const auto end = m_pModule->m_frameEnds.find(m_nFrame);
    m_lastSeekMs = end != m_pModule->m_frameEnds.end() ? end->second : -1;
    m_soundManager->SetPlayPositionSnd(m_pModule->m_sSound.c_str(), m_lastSeekMs);
  }
  m_uFrameStart = m_uLastReveal = now;
  m_nReveal = m_nRevealMs = 0;
  ++m_nFrame;
  StartFrameText();
}

// With no text for this panel, m_nVoiceText is left as it is, so a voice line from an earlier
// panel is still awaited.
void CComicsInterface::StartFrameText() {
  const auto found = m_pModule->m_frameTexts.find(m_nFrame);
  if (found == m_pModule->m_frameTexts.end() || m_pMainInterface == nullptr) return;
  const ComicsFrameText& line = found->second;
  if (line.kind == kVoiceOver || line.kind == kDialogue) {
    // Kept so that EndVoixOff can be matched to this line by its id.
    m_nVoiceText = line.textId;
    m_pMainInterface->PlayDialog("Player", line.kind == kVoiceOver ? -1 : 0, line.textId, kVoiceColour,
                                 m_soundManager);
    return;
  }
  m_nVoiceText = kCaption;
  m_pMainInterface->DisplayTextById(line.textId, &kCaptionColour, kCaptionMode);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(true);
}

void CComicsInterface::Finish() {
  m_bStarted = false;
  m_nReveal = kOpaque;
  CCore* core = GetCore();
  core->StopPuzzle();
  const char* item = m_pModule->m_sScript.c_str();
  // Both the strip's own script and the current scene's get "ComicsEnd", with the strip's script
  // name as the item.
  m_scriptManager->ActionNotifyScript(m_scriptHandle, item, "ComicsEnd", nullptr, 0);
  if (CScene* scene = core->GetCurScenePtr()) {
    m_scriptManager->ActionNotifyScript(scene->GetScriptHandle(), item, "ComicsEnd", nullptr, 0);
  }
}

// Paints from back to front: the saved screen or a cleared window, the main interface's widgets,
// the panels, then this screen's own widgets.
void CComicsInterface::Draw() {
  CDirectDrawWindow* window = GetCore()->GetWindow();
  if (!m_pModule->m_bClear && m_pSavedInterface != nullptr) {
    m_pSavedInterface->Draw();
  } else if (window != nullptr) {
    window->Clear(0, false);
  }
  // The room's objects stay with the room, under the strip's own screen.
  if (m_pMainInterface != nullptr) m_pMainInterface->DrawOwnWidgets();
  if (m_bShowing && m_nFrame >= 0 && m_strip != nullptr) {
    // One sprite serves all panels, so frame and opacity are set anew for each. Earlier panels are
    // opaque and the newest has the current reveal. The frame count is tested too, as m_nFrame can
    // pass it while a voice line is awaited.
    for (int panel = 0; panel <= m_nFrame && panel < m_strip->GetFrameCount(); ++panel) {
      m_strip->SetFrame(panel);
      m_strip->SetOpacity(panel == m_nFrame ? m_nReveal : kOpaque);
      m_strip->OnPaint();
    }
    if (m_nVoiceText == kNoVoice && m_pMainInterface != nullptr) {
      if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
    }
  }
  CInterface::Draw();
}

const char* CComicsInterface::Command(const std::string& name, const std::string& arguments) {
  if (name == "ExitPuzzleComics") {
    if (CScene* scene = GetCore()->GetCurScenePtr()) {
      m_scriptManager->ActionNotifyScript(scene->GetScriptHandle(), "ExitPuzzleComics", "ExitPuzzleComics",
                                          nullptr, 0);
    }
    return "0";
  }
  if (name == "EndVoixOff") {
    int id = 0;
    // A report for any line but the current one is ignored, so a late end cannot cut the line that
    // followed. The command still goes on to the saved interface below.
    if (std::sscanf(arguments.c_str(), "%d", &id) == 1 && m_nVoiceText != kNoVoice && m_nVoiceText == id) {
      if (m_pMainInterface != nullptr) m_pMainInterface->StopDialog();
      m_nVoiceText = kNoVoice;
    }
  }
  return m_pSavedInterface != nullptr ? m_pSavedInterface->Command(name, arguments) : nullptr;
}

bool CComicsInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour,
                                  CSoundManagerEx* sounds) {
  return m_pSavedInterface != nullptr && m_pSavedInterface->PlayDialog(text, mode, replyId, colour, sounds);
}

void CComicsInterface::StopDialog() {
  if (m_pSavedInterface != nullptr) m_pSavedInterface->StopDialog();
}

// May run twice, by an explicit call and from the destructor; m_created lets the restoring part
// run once. IsWorkshopStrip reads the module, which must still exist at that point.
void CComicsInterface::End() {
  if (!m_created) {
    CModuleInterface::End();
    return;
  }
  m_created = false;
  CCore* core = GetCore();
  if (!IsWorkshopStrip()) ShowMainWidgets({"InHand", "Taken"}, true);
  GiveBarBack();
  core->StartTransition(kEndTransition);
  core->ShowCursor(true);
  m_strip.reset();
  CModuleInterface::End();
  core->CenterMouse();
  CWarpItem::ResumeMouseScroll();
  // The next Update, if the screen gets one, starts the fade when the strip clears the window.
  m_bRestart = true;
}
