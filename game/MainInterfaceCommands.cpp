/*
 * Runs the text commands sent to the main interface, each a name with one argument string. Command
 * tries a table of handlers first, then the look and inventory commands, and passes what is left
 * to GaugeCommand and from there to CombiCommand. Flag, Numbers and Words cut the argument up and
 * fill in what it lacks, so handlers can index the results directly. The answer is "1", "0" or
 * null. A gauge's maximum has to arrive before its level, as its sprite is clipped only when a
 * level is set.
 */
#include <cstdio>
#include <sstream>

#include "core/Core.h"
#include "game/CombiTable.h"
#include "game/MainInterface.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "math3d/Frame3D.h"
#include "platform/system/Paths.h"
#include "scene/Decor.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"

namespace {

// Answers point at string literals, so they stay valid after the call and the caller has nothing
// to free.
const char* const kYes = "1";
const char* const kNo = "0";
constexpr int kScoreText1 = 896;
constexpr int kScoreText2 = 897;
constexpr int kZoneCursor = 9;

const char* YesNo(bool value) { return value ? kYes : kNo; }

// A flag counts by its first character only.
bool Flag(const std::string& argument) { return !argument.empty() && argument[0] == '1'; }

// Up to `count` decimal numbers as "%d" reads them; those the text lacks are 0.
std::vector<int> Numbers(const std::string& argument, size_t count) {
  // The zeros stay for whatever is not read: "12 x 5" asked for three gives 12, 0, 0, because
  // reading stops at the first thing that is no number.
  std::vector<int> numbers(count, 0);
  const char* at = argument.c_str();
  for (int& number : numbers) {
    int consumed = 0;
    if (std::sscanf(at, "%d%n", &number, &consumed) != 1) break;
    at += consumed;
  }
  return numbers;
}

// Up to `count` blank-separated words; those the text lacks are empty.
std::vector<std::string> Words(const std::string& argument, size_t count) {
  // The vector has its full size from the start, so element 0 exists even for an empty argument
  // when one word is asked for.
  std::vector<std::string> words(count);
  std::istringstream in(argument);
  for (std::string& word : words) {
    if (!(in >> word)) break;
  }
  return words;
}

// A colour component outside 0..255 counts as 255.
uint32_t Component(int value) { return value >= 0 && value <= 255 ? uint32_t(value) : 255u; }

}  // namespace

// Names are compared without regard to case, in the table's order; the
// first match runs.
const char* CMainInterface::Command(const std::string& name, const std::string& argument) {
  using Handler = const char* (CMainInterface::*)(const std::string&);
  struct Entry {
    const char* name;
    Handler handler;
  };
  // These handlers get the raw argument and choose their own answer; commands that need their name
  // to tell two variants apart are dealt with below the table.
  static const Entry kCommands[] = {
      {"DisplayTakenObject", &CMainInterface::DisplayTakenObject},
      {"IsInQCM", &CMainInterface::IsInQcm},
      {"UpdateProgressBar", &CMainInterface::UpdateProgressBar},
      {"CloseProgressBar", &CMainInterface::CloseProgressBar},
      {"DisplayDialog", &CMainInterface::DisplayDialog},
      {"DisplayScore", &CMainInterface::DisplayScoreCommand},
      {"DisplayBackToGame", &CMainInterface::DisplayBackToGameCommand},
      {"DisplayText", &CMainInterface::DisplayTextCommand},
      {"ClearText", &CMainInterface::ClearText},
      {"LeaveDraggedItem", &CMainInterface::LeaveDraggedItem},
      {"HasBadFireItem", &CMainInterface::HasBadFireItem},
  };
  for (const Entry& entry : kCommands) {
    if (plat::EqualsNoCase(name, entry.name)) return (this->*entry.handler)(argument);
  }
  if (plat::EqualsNoCase(name, "LookAt") || plat::EqualsNoCase(name, "ImmediateLookAt")) {
    LookAt(argument, plat::EqualsNoCase(name, "LookAt"));
    return nullptr;
  }
  if (plat::EqualsNoCase(name, "AddItemToInventory") || plat::EqualsNoCase(name, "AddItemToInventoryNoDisplay")) {
    AddItemToInventory(Words(argument, 1)[0], plat::EqualsNoCase(name, "AddItemToInventory"));
    return kYes;
  }
  // The gauges' and the recipes' commands give null, as "SetProgressBarRange",
  // "PoterieCuite" (taken, nothing to do) and unknown names do.
  if (!GaugeCommand(name, argument)) CombiCommand(name, argument);
  return nullptr;
}

// "DisplayJauge?", "SetJauge?Level" and "SetJauge?MaxLevel" of the three
// gauges; false when the name is none of them.
bool CMainInterface::GaugeCommand(const std::string& name, const std::string& argument) {
  // A letter's place here is its gauge's index in m_gauges, so C has to stay at the index kGaugeC
  // names.
  static const char* const kLetters = "LRC";
  for (int gauge = 0; gauge < 3; ++gauge) {
    const std::string letter(1, kLetters[gauge]);
    if (plat::EqualsNoCase(name, "SetJauge" + letter + "MaxLevel")) {
      // Only stored: the sprite keeps its clipping until the next SetGaugeLevel divides by the new
      // maximum.
      m_gauges[gauge].maximum = Numbers(argument, 1)[0];
    } else if (plat::EqualsNoCase(name, "DisplayJauge" + letter)) {
      ShowGauge(gauge, Flag(argument));
    } else if (plat::EqualsNoCase(name, "SetJauge" + letter + "Level")) {
      SetGaugeLevel(gauge, Numbers(argument, 1)[0]);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

void CMainInterface::ShowGauge(int gauge, bool shown) {
  GaugeState& state = m_gauges[gauge];
  state.shown = shown;
  SetVisibleAndEnabled(state.frame, shown);
  SetVisibleAndEnabled(state.levelWidget, shown);
}

// The level sprite is clipped at the level: the side gauges grow upward over
// 120 rows from row 735, the top one rightward over 600 columns from column
// 211. A maximum of 0 or less leaves the gauge empty.
void CMainInterface::SetGaugeLevel(int gauge, int level) {
  GaugeState& state = m_gauges[gauge];
  state.level = level;
  // With a maximum of 50, level 25 gives 0.5: the top gauge is clipped at column 211 + 300 = 511,
  // a side gauge at row 735 - 60 = 675.
  const double fraction = state.maximum > 0 ? double(level) / double(state.maximum) : 0.0;
  CSprItem* sprite = SpriteOf(state.levelWidget);
  if (sprite != nullptr && sprite->GetSprite() != nullptr) {
    if (gauge == kGaugeC) {
      sprite->GetSprite()->clipRight = 211 + int(fraction * 600);
    } else {
      sprite->GetSprite()->clipTop = 735 - int(fraction * 120);
    }
  }
  if (gauge != kGaugeC) UpdateGaugeHints();
}

// Without a combination table the command is dropped silently. AddCombi takes the whole argument
// as it stands, blanks included, while the other two split it into two words, the second empty
// when it is missing.
void CMainInterface::CombiCommand(const std::string& name, const std::string& argument) {
  if (m_combiTable == nullptr) return;
  if (plat::EqualsNoCase(name, "AddCombi")) {
    m_combiTable->AddCombi(argument);
  } else if (plat::EqualsNoCase(name, "AddCombiComponent")) {
    const auto words = Words(argument, 2);
    m_combiTable->AddCombiComponent(words[0], words[1]);
  } else if (plat::EqualsNoCase(name, "AddCombiResult")) {
    const auto words = Words(argument, 2);
    m_combiTable->AddCombiResult(words[0], words[1]);
  }
}

const char* CMainInterface::DisplayTakenObject(const std::string&) {
  if (m_taken != nullptr) m_taken->Show(m_lastAddedItem, false);
  return nullptr;
}

const char* CMainInterface::IsInQcm(const std::string&) { return YesNo(m_questionShown); }

const char* CMainInterface::UpdateProgressBar(const std::string&) {
  auto* sprite = dynamic_cast<CSprItem*>(GetCore()->FindItem("SprSablier"));
  if (sprite == nullptr) return nullptr;
  const int frames = sprite->GetFrameCount();
  // One call moves one frame on and wraps: with 8 frames, 6 goes to 7 and 7 to 0. A sprite without
  // frames is painted unchanged.
  if (frames > 0) sprite->SetFrame(sprite->GetFrame() + 1 >= frames ? 0 : sprite->GetFrame() + 1);
  sprite->OnPaint();
  return nullptr;
}

const char* CMainInterface::CloseProgressBar(const std::string&) {
  CCore* core = GetCore();
  core->ReleaseCursor();
  core->SetCursor(kZoneCursor);
  return nullptr;
}

const char* CMainInterface::DisplayDialog(const std::string& argument) {
  if (m_textArea != nullptr) Show(m_textArea, Flag(argument));
  // Set whatever the flag was: the flag shows or hides the current area only, while SelectTextArea
  // reads this member when it switches to another one.
  m_textAreasShown = true;
  return nullptr;
}

const char* CMainInterface::DisplayScoreCommand(const std::string& argument) {
  // The argument's first number doubles as the flag, so "1 5 2" shows the score with "5 / 7" and
  // "2 / 2" behind the two texts' own wording.
  if (!Flag(argument)) {
    DisplayScore(false);
    return nullptr;
  }
  DisplayScore(true);
  const auto numbers = Numbers(argument, 3);
  const std::string texts[2] = {TextOf(kScoreText1) + std::to_string(numbers[1]) + " / 7",
                                TextOf(kScoreText2) + std::to_string(numbers[2]) + " / 2"};
  for (int i = 0; i < 2; ++i) {
    if (m_scoreTexts[i] != nullptr) m_scoreTexts[i]->SetText(texts[i].c_str());
  }
  return nullptr;
}

const char* CMainInterface::DisplayBackToGameCommand(const std::string& argument) {
  DisplayBackToGame(Flag(argument));
  return nullptr;
}

const char* CMainInterface::DisplayTextCommand(const std::string& argument) {
  const auto n = Numbers(argument, 5);
  // The fifth number goes into the top byte and the second to fourth into the lower three: "12 255
  // 128 0 300" shows text 12 in 0xFFFF8000, the 300 being out of range and so 255.
  const uint32_t colour = Component(n[4]) << 24 | Component(n[1]) << 16 | Component(n[2]) << 8 | Component(n[3]);
  DisplayTextById(n[0], &colour, kCentred);
  return kYes;
}

const char* CMainInterface::ClearText(const std::string&) {
  // An empty text also hides the current area and stops a running timed text.
  DisplayText("", &kNoColour, kCentred);
  return kYes;
}

const char* CMainInterface::LeaveDraggedItem(const std::string&) {
  workshop::LeaveHeldObject();
  return kYes;
}

const char* CMainInterface::HasBadFireItem(const std::string&) { return YesNo(workshop::HasBadFireObject()); }

// Turns the panorama towards a figure of the current scene. A decor without
// a 3D scene has no warp frame: its viewer stands at the world's origin.
void CMainInterface::LookAt(const std::string& itemName, bool smooth) {
  CCore* core = GetCore();
  CScene* scene = core->GetCurScenePtr();
  CDecor* decor = core->GetCurDecorPtr();
  auto* figure = scene != nullptr ? dynamic_cast<CSpwSceneItem*>(scene->FindItemPtr(itemName)) : nullptr;
  CSceneItem* panorama = scene != nullptr ? scene->GetViewItem() : nullptr;
  // A name that is no CSpwSceneItem of the current scene ends here and leaves m_view as it was.
  if (figure == nullptr || decor == nullptr || panorama == nullptr) return;
  CFrame3D camera;
  if (!decor->GetCurWarpFrame(camera)) camera.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 0));
  const CFrame3D item(figure->GetNode());
  // Both positions are taken relative to the root frame, as only then is their difference a
  // direction: a figure at (10, 0, 5) seen from (4, 0, 5) gives (6, 0, 0).
  const C3DVector direction = item.GetPosition(CFrame3D::Root()) - camera.GetPosition(CFrame3D::Root());
  // A figure where the viewer stands gives no direction to turn to.
  if (direction.x == 0 && direction.y == 0 && direction.z == 0) return;
  camera.SetRotation(CFrame3D::Root(), CQuaternion(direction, C3DVector(0, -1, 0)));
  m_view.rotation = camera.GetRotation(CFrame3D::Root());
  m_view.position = camera.GetPosition(CFrame3D::Root());
  // 76 degrees in radians: 0.0055555557 is 1/180, so the product is about 1.326.
  m_view.fieldOfView = 3.1415927f * 76 * 0.0055555557f;
  panorama->SetView(m_view, smooth);
}
