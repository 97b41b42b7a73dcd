// The game's start routine and its application hooks.
#include <cstdio>
#include <string>

#include "base/Application.h"
#include "base/Log.h"
#include "display/ColorFilter.h"
#include "display/DirectDrawWindow.h"
#include "game/GameCore.h"
#include "game/GameSave.h"
#include "game/MainInterface.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"
#include "scene/MsgBox.h"
#include "script/ScriptFunction.h"
#include "text/FontSet.h"

namespace {

constexpr int kInterfaceWidth = 1024;
constexpr int kInterfaceHeight = 768;
const char* const kFirstProfile = "Profile1";

// The game addresses its fonts by index 0 to 9.
const FontDescription kFonts[] = {
    {"Arial", 16, 400, 0}, {"Arial", 20, 400, 0}, {"Arial", 30, 400, 0}, {"Arial", 12, 400, 0},
    {"Arial", 14, 400, 0}, {"Arial", 25, 400, 0}, {"Arial", 37, 400, 0}, {"Arial", 15, 400, 0},
    {"Arial", 20, 700, 0}, {"Arial", 16, 700, 0},
};

// Shown to the player when the game cannot start: in a message box where a
// window system exists, and always on the standard error.
void ReportStartFailure(const std::string& reason) {
  const std::string text = "The game cannot start: " + (reason.empty() ? std::string("unknown error") : reason);
  if (plat::HasWindowSystem()) std::fprintf(stderr, "%s\n", text.c_str());
  plat::ShowMessageBox(text, "Game", plat::MessageButtons::Ok);
}

// The engine message box's frame, and its buttons: "OK" (text 185) on the
// left picture, "Cancel" (186) on the right one.
void SetMessageBoxStyle() {
  CMsgBox::SetBackgroundFile("spr\\I_popup_H.SPR");
  CMsgBox::SetButtonPreset(1, "spr\\I_popup_H_boutonG.SPR", 185);
  CMsgBox::SetButtonPreset(2, "spr\\I_popup_H_boutonD.SPR", 186);
  CMsgBox::SetButtonPreset(3, "spr\\I_popup_H_boutonD.SPR", 186);
  CMsgBox::SetButtonPreset(4, "spr\\I_popup_H_boutonG.SPR", 185);
}

}  // namespace

// Runs once Create has succeeded. A menu that cannot be built is only logged, and the start goes
// on without it.
bool CGameCore::Start() {
  CopyOldProfiles();
  // Comes after the copying of old profiles: CreateProfile adds just the keys a settings file
  // lacks, so a copied Profile1 keeps its values. The other way round, the fresh config.ini would
  // already stand there and the old one would not be copied.
  CreateProfile(kFirstProfile);
  m_colorFilter->Create(&m_colorFilterColour);
  if (!BuildMenu()) LogMessage("Erreur( CGameCore \\ Start ) : Menu indisponible !\n");
  SetMessageBoxStyle();
  SetCursorLooping();
  if (GetWindow() != nullptr) GetWindow()->SetTitle(GetAppTitle());
  std::string loadAndSet;
  GetMemoVar("sLoadAndSet", loadAndSet);
  CScriptFunction::SendCommand(*GetScriptManager(), "SetProfile", kFirstProfile);
  if (loadAndSet.empty()) CreatePuzzle("Menus");
  // StartGame builds the main interface at 1024 x 768; here it learns the screen's real size.
  GetMainInterface()->SetScreenSize(GetScreenWidth(), GetScreenHeight());
  SetGameStarted(true);
  return true;
}

// The core becomes the instance before its Create runs, so code reached from there can already
// find it. One whose Create fails is not removed here, which lets GameStartHook ask it for the
// error.
bool StartGame(CGameCore* core) {
  if (core == nullptr) core = new CGameCore;
  CCore::SetInstance(core);
  CCoreCreateParams params;
  // The data folder is two levels above the executable's: /opt/game/bin/x64 gives /opt/game/Datas.
  // The ".." parts are resolved on the text of the path alone, without following links on disk.
  params.dataFolder = (plat::ExecutableDir() / ".." / ".." / "Datas").lexically_normal().string();
  params.mainInterface = new CMainInterface(kInterfaceWidth, kInterfaceHeight);
  params.saveManager = new CGameSave;
  params.textTableFile = "Txt\\TW9.bin";
  params.fontCount = static_cast<int>(std::size(kFonts));
  params.fonts = kFonts;
  if (!core->Create(params)) return false;
  return core->Start();
}

void GameStartHook(void* context) {
  plat::Sleep(1000);
  if (StartGame()) return;
  CCore* core = CCore::PeekInstance();
  // Without an instance the reason stays empty, and the report says "unknown error".
  ReportStartFailure(core != nullptr ? core->GetCreateError() : std::string());
  ExitApplication(context, 1);
}

void GameExitHook(void*) {
  CCore::SetInstance(nullptr);
  plat::Sleep(1000);
}

// The text is passed as an argument, not as the format, since a percent sign in it would otherwise
// be read as a conversion.
void GameExceptionHook(const std::exception& exception) { LogMessage("%s", exception.what()); }

void InstallGameHooks() {
  const CApplicationHook start(&GameStartHook);
  const CApplicationHook exit(&GameExitHook);
  const CExceptionHook exception(&GameExceptionHook);
  SetStartHook(&start);
  SetExitHook(&exit);
  SetExceptionHook(&exception);
}
