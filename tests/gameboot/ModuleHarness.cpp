/*
 * Builds a playable game from stub scripts and flat-coloured sprites and drives it frame by frame
 * for the module tests. SetUp registers the data files; BootGame writes them out, boots and puts
 * the recording main interface in place, so a test that needs another file adds it between the
 * two. After that Start, Frame, Click and Wait feed input and step the clock. The stub scripts
 * append to one global, heard, and the main interface to its calls, which InterfaceEvents and
 * MainCalls read back.
 */
#include "tests/gameboot/ModuleHarness.h"

#include <map>

#include "display/InputDispatch.h"
#include "files/TextTableWriter.h"
#include "platform/sprite/SpriteWriter.h"
#include "platform/system/Random.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/sound/SoundFixtures.h"

namespace gameboot {
namespace {

// Each name serves twice, as written for the file and in capitals for the script's table:
// TaquinInterface gives scp\TaquinInterface.scp, which defines TAQUININTERFACE.
const char* const kScriptTables[] = {"Taquin",    "TaquinInterface",    "Circuit",       "CircuitInterface",
                                     "Rotate",    "RotateInterface",    "DigiCode",      "DigiCodeInterface",
                                     "DigiCode2", "DigiCode2Interface", "DigiCode3",     "DigiCode3Interface",
                                     "MsgBox",    "MsgboxInterface",    "TW9Zoomer",     "TW9ZoomerInterface",
                                     "Journal",   "JournalInterface",   "Comics",        "ComicsInterface",
                                     "Credits",   "CreditsInterface",   "Profiles",      "ProfilesInterface",
                                     "Atelier",   "AtelierInterface"};

// toupper is undefined for negative values, which a plain char can hold, hence the cast.
std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Square frames of one colour with their export offsets.
std::string ModuleHarness::SquareSprite(int frames, int size, int x, int y) {
  std::vector<plat::SpriteFrame> list;
  for (int i = 0; i < frames; ++i) {
    plat::SpriteFrame frame;
    // The fill steps with the frame number: frame 1 is 0xFF040404, frame 2 is 0xFF080808.
    frame.image = {size, size, std::vector<uint32_t>(size_t(size * size), 0xFF000000u + uint32_t(i * 0x040404))};
    frame.offsetX = x;
    frame.offsetY = y;
    list.push_back(frame);
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT, because ASSERT does not compile in a function that returns a value. A failed write is
  // reported and whatever bytes there are still go back.
  EXPECT_TRUE(plat::WriteSpriteFile(list, file, error)) << error;
  return std::string(file.begin(), file.end());
}

std::string ModuleHarness::KeySprite(int looks, int x, int y) {
  std::vector<plat::SpriteFrame> list;
  // Frames run key by key: with four looks, key 7 owns frames 28 to 31, placed in column 2 of row
  // 1, so 100 pixels right of x and 50 below y.
  for (int key = 0; key < 10; ++key) {
    for (int look = 0; look < looks; ++look) {
      plat::SpriteFrame frame;
      frame.image = {kButtonSize, kButtonSize, std::vector<uint32_t>(size_t(kButtonSize * kButtonSize), 0xFF406080u)};
      frame.offsetX = x + kKeyPitch * (key % 5);
      frame.offsetY = y + kKeyPitch * (key / 5);
      list.push_back(frame);
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteFile(list, file, error)) << error;
  return std::string(file.begin(), file.end());
}

// A script table that writes down what it hears in `heard`.
std::string ModuleHarness::RecordingScript(const std::string& table) {
  // The table name is pasted in as script source, so it must be a valid identifier. heard is a
  // global: tables in the same script state append to one string, and the "or ''" lets the first
  // event start it. The data argument is not recorded.
  return table + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
         ".UnInitialize() end\nfunction " + table + ".Update(time) return 1 end\nfunction " + table +
         ".ActionNotify(item, event, data, value)\n  heard = (heard or '') .. '" + table +
         ":' .. item .. ':' .. event .. ':' .. value .. ';'\n  return 1\nend\n";
}

void RecordingMainInterface::AttachToModuleScreen(CWidgetContainer* root, MainInterfaceWidgetState& state) {
  // Recorded and then passed on to the base, since the tests look for the bar in the root it was
  // moved to.
  calls.emplace_back("Attach");
  CMainInterface::AttachToModuleScreen(root, state);
}

void RecordingMainInterface::DetachFromModuleScreen(CWidgetContainer* root, const MainInterfaceWidgetState& state,
                                                    bool clearText) {
  calls.emplace_back(std::string("Detach ") + (clearText ? "1" : "0"));
  CMainInterface::DetachFromModuleScreen(root, state, clearText);
}

void RecordingMainInterface::DisplayBackToGame(bool shown) {
  // Recorded without calling the base, like the sounds, bonuses, texts and dialogues below: a test
  // sees the request but not its effect.
  calls.emplace_back(std::string("DisplayBackToGame ") + (shown ? "1" : "0"));
}

void RecordingMainInterface::PlayBackSound() { calls.emplace_back("PlayBackSound"); }

void RecordingMainInterface::AddBonus(int amount, int ms) {
  calls.push_back("AddBonus " + std::to_string(amount) + " " + std::to_string(ms));
}

void RecordingMainInterface::DisplayTextById(int textId, const uint32_t*, int mode) {
  calls.push_back("DisplayTextById " + std::to_string(textId) + " " + std::to_string(mode));
}

bool RecordingMainInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t,
                                        CSoundManagerEx*) {
  calls.push_back("PlayDialog " + text + " " + std::to_string(mode) + " " + std::to_string(replyId));
  // The caller is told that the dialogue was taken, though nothing plays.
  return true;
}

void RecordingMainInterface::StopDialog() { calls.emplace_back("StopDialog"); }

void ModuleHarness::SetUp() {
  HeadlessGame::SetUp();
  WriteConfig();
  // A fixed seed makes the puzzles' random choices repeat from run to run; a test that wants
  // others seeds again before Start.
  plat::SharedRandom().Seed(1);
  AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
  AddGameFile("Scp\\Interface.scp", RecordingScript("INTERFACE"));
  CTextTableWriter texts;
  for (const auto& [id, text] : std::map<uint32_t, std::string>{
           {12, "Really?"}, {40, "No"}, {680, "Tray"}, {7, "First"}, {8, "Second"}}) {
    texts.Add(id, text);
  }
  texts.Add(kSpokenLine, "Listen.", "BLABLA.WAV");
  AddGameFile("Txt\\TW9.bin", texts.ToBytes());
  // 44100 samples at 22050 a second make the two seconds of voice.
  const std::vector<uint8_t> voice = PcmWave(Sine(44100, 1, 440, 22050, 6000), 1, 22050);
  AddGameFile("wav\\Blabla.wav", std::string(voice.begin(), voice.end()));
  for (const char* table : kScriptTables) {
    AddGameFile(std::string("scp\\") + table + ".scp", RecordingScript(Upper(table)));
  }
  AddGameFile("scp\\Plateau\\ZoomCoffre.scp", RecordingScript("ZOOMCOFFRE"));
  AddGameFile("Spr\\P_N_translation_bouton.SPR", SquareSprite(4, kButtonSize, kTaquinButtonsX, kTaquinButtonsY));
  AddGameFile("Spr\\P_N_translation_pieces.SPR", SquareSprite(25, 8, 0, 0));
  AddGameFile("Spr\\P_N_translation_diode.SPR", SquareSprite(2, 8, 0, 0));
  AddGameFile("Spr\\P_circuit_bouton.spr", SquareSprite(18, kButtonSize, kCircuitHandlesX, kCircuitHandlesY));
  AddGameFile("Spr\\P_D2_B01.spr", KeySprite(4, kKeypadKeysX, kKeypadKeysY));
  AddGameFile("Spr\\P_Digilettre_B01.SPR", SquareSprite(30, kButtonSize, kLetterPadDigitsX, kLetterPadDigitsY));
  AddGameFile("Spr\\P_Digilettre_alphab.spr", SquareSprite(78, kButtonSize, kLetterPadLettersX, kLetterPadLettersY));
  AddGameFile("Spr\\P_N_rotation_pieces01.SPR", SquareSprite(192, 76, kRotatePiecesX, kRotatePiecesY));
  AddGameFile("Spr\\P_N_rotation_N01.SPR", KeySprite(4, kRotateTrayX, kRotateTrayY));
  AddGameFile("Spr\\I_popup_fond.SPR", SquareSprite(1, 200, 0, 0));
  AddGameFile("Spr\\I_popup_oui.SPR", SquareSprite(16, 30, 0, 0));
  AddGameFile("Spr\\I_popup_non.SPR", SquareSprite(16, 30, 0, 0));
}

// The name stays in the data folder, but what it holds does not parse as a script, so it is the
// loading that fails.
void ModuleHarness::RemoveGameFile(const std::string& name) { AddGameFile(name, "this is no script ("); }

void ModuleHarness::BootGame() {
  // A failed ASSERT leaves this function but not the test that called it.
  BuildDataFolder();
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  // Handed to the game as a bare pointer; nothing here deletes it.
  auto* main = new RecordingMainInterface(Game().GetScreenWidth(), Game().GetScreenHeight());
  ASSERT_TRUE(main->Create("Scp\\Interface.scp"));
  Game().SetMainInterface(main);
  FinishTransition();
}

RecordingMainInterface& ModuleHarness::Main() const {
  // Needs BootGame first: before it there is no recording interface for the cast to find.
  return *dynamic_cast<RecordingMainInterface*>(Game().GetMainInterface());
}

bool ModuleHarness::SpeakLine() {
  // The qualified name skips the recording override, so the line is really spoken and no
  // "PlayDialog" entry is added to calls.
  return Main().CMainInterface::PlayDialog("Player", 0, kSpokenLine, 0xFFFFFFFFu, Main().GetSoundManager());
}

bool ModuleHarness::IsLineSounding() const {
  // The voice is looked up by its text id written as a name, here "60".
  return Main().GetSoundManager()->GetNameSnd(std::to_string(kSpokenLine).c_str()) != nullptr;
}

CScriptObject* ModuleHarness::Start(const std::string& name) {
  CScriptObject* module = Game().CreatePuzzle(name);
  // Repeats the last pointer place and button state, so the frame that runs the start brings no
  // click of its own.
  Frame(m_x, m_y, m_down);
  return module;
}

void ModuleHarness::Frame(int x, int y, bool down) {
  // Input takes relative motion, so the target becomes a distance: from (100, 50) to (120, 80)
  // pushes (20, 30).
  m_input->PushMotion(x - MousePosition.x, y - MousePosition.y);
  // A button event goes out on a change alone. Two calls in a row with down set are therefore a
  // drag, not two presses.
  if (down != m_down) m_input->PushButton(0, down);
  m_x = x;
  m_y = y;
  m_down = down;
  RunFrames(1);
}

void ModuleHarness::Click(int x, int y) {
  Frame(x, y, true);
  Frame(x, y, false);
}

void ModuleHarness::Wait(int ms) {
  // Steps of 100 ms, rounded up: Wait(250) runs three frames, Wait(0) none.
  for (int passed = 0; passed < ms; passed += 100) RunFrames(1, 0.1);
}

std::vector<std::string> ModuleHarness::MainCalls(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : Main().calls) {
    // rfind from position 0 tests the beginning of the call and nothing further; an empty prefix
    // matches every call.
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

std::string ModuleHarness::InterfaceEvents() {
  // Queued events have to reach the script before heard is read, or they would turn up in the next
  // call's answer.
  Game().GetScriptManager()->DispatchEvents();
  const std::string value = ScriptValue("heard");
  // Emptied so that the next call starts afresh. The value comes back in quotes, which substr
  // takes off, or as nil when nothing has been heard yet.
  Game().GetScriptManager()->DoString("heard = ''");
  return value == "nil" ? "" : value.substr(1, value.size() - 2);
}

}  // namespace gameboot
