/*
 * Plays the cannon game through four state variables that Update advances once a call: the cannon,
 * the hit on the robot, the robot's answering fire and the end of the screen. CannonStep judges
 * the player's shot and passes a hit on through m_nRobotHit or a miss through m_nRobotFire;
 * RobotHitStep and RobotStep pick these up later in the same update. The steps use sprite frame
 * numbers as their clock, so the animations drive the rules. Either ending starts a comic, and the
 * next Update stops the puzzle. End undoes what Create borrowed, created and suspended.
 */
#include "game/Canon.h"

#include <strings.h>

#include "core/Core.h"
#include "game/MainInterfaceWidgets.h"
#include "display/InputDispatch.h"
#include "panorama/WarpItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kCanonRow{"TW9Canon", "scp\\Ravenhold\\TW9Canon.scp", "scp\\Ravenhold\\TW9CanonInterface.scp",
                          /*designSized=*/true, /*currentBeforeCreate=*/true, /*clearsScreen=*/true,
                          /*forwardsDisplayHooks=*/true};

constexpr int kFramePeriod = 60;
constexpr int kStill = 0;
// A fraction of the screen's width, like the positions RobotHitStep computes: 0.2 is 160 pixels on
// a screen 800 wide.
constexpr float kFuseShift = 0.2f;

// A sprite's starting state. A row that is not shown waits for Reset or Show. Of these sprites the
// robot alone loops, because its frame number is its place on the circuit.
struct SpriteRow {
  const char* item;
  const char* file;
  int period;
  bool shown;
  bool animating;
  bool looping;
};
// In the order of CCanonInterface::Sprite.
constexpr SpriteRow kSpriteRows[CCanonInterface::kSprites] = {
    {"SPRShootExplo", "Spr\\RH_shoot_explo.SPR", kFramePeriod, false, false, false},
    {"SPRShootFlammes", "Spr\\RH_shoot_flammes.SPR", kFramePeriod, false, false, false},
    {"SPRShootGrenaille", "Spr\\RH_shoot_grenaille.SPR", kFramePeriod, false, false, false},
    {"SPRShootMeche", "Spr\\RH_shoot_meche.SPR", kFramePeriod, true, false, false},
    {"SPRShootMskCanon", "Spr\\RH_shoot_msk_canon.SPR", kStill, true, false, false},
    {"SPRShootMsk", "Spr\\RH_shoot_mask.SPR", kStill, true, false, false},
    {"SPRShootRobot", "Spr\\RH_shoot_robot.SPR", kFramePeriod, true, true, true},
    {"SPRShootRobotTir", "Spr\\RH_shoot_robot_tir.SPR", kFramePeriod, false, true, false},
    {"SPRShootViseur", "Spr\\RH_shoot_viseur.SPR", kFramePeriod, true, true, false},
};

// The name is the key for creating, playing and destroying the sound, so each name passed to
// PlaySound must stand in kSounds.
struct Sound {
  const char* name;
  const char* file;
};
const Sound kSounds[] = {{"TirDuRobot", "WAV\\N_TirRobot_Ext.wav"},     {"MecheCanon", "WAV\\N_MecheCanon.wav"},
                         {"TirCanon1", "WAV\\N_TirCanon_1.wav"},        {"TirCanon2", "WAV\\N_TirCanon_2.wav"},
                         {"ExplosionRobot", "WAV\\N_ExplosionRobot.wav"}, {"BouletDansOcean", "WAV\\N_BouletDansOcean.wav"}};

const char* const kRobotDestroyedComic = "SCP\\Bds\\BDp_14.scp";
const char* const kPlayerHitComic = "SCP\\Bds\\BDp_13.scp";

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Both ends of a window belong to it.
bool InAny(int frame, std::initializer_list<std::pair<int, int>> windows) {
  for (const auto& [first, last] : windows) {
    if (frame >= first && frame <= last) return true;
  }
  return false;
}

}  // namespace

// The first and last windows are one stretch across the wrap of the circuit: 354 to 359, then 0 to
// 11.
bool CanonRules::IsHit(int robotFrame) { return InAny(robotFrame, {{0, 11}, {121, 126}, {211, 217}, {354, 359}}); }

// Each window encloses one of IsHit's, so the grapeshot forgives a near miss: frame 128 fails
// IsHit but passes here.
bool CanonRules::IsGrapeshotHit(int robotFrame) {
  return InAny(robotFrame, {{0, 18}, {116, 130}, {210, 224}, {346, 359}});
}

// Frame 45 gives 60, and a frame already on a multiple moves on to the next, 60 to 90. Frame 340
// gives 360, which is the circuit's start, hence 0.
int CanonRules::RobotTarget(int robotFrame) {
  const int target = (robotFrame / 30 + 1) * 30;
  return target >= kCircuit ? 0 : target;
}

// Target 0 needs its own test, because every frame is >= 0 and the robot would count as arrived
// while still at 340.
bool CanonRules::HasReachedTarget(int robotFrame, int target) {
  return target == 0 ? robotFrame < 30 : robotFrame >= target;
}

bool CanonRules::RobotShotHits(bool firstShot, int draw) { return !firstShot && draw == 0; }

CCanon::CCanon() : CScreenModule(kCanonRow) {}

// Virtual dispatch no longer reaches derived classes here, so the call names its class. If End has
// already run, m_created is false and the teardown is not repeated.
CCanonInterface::~CCanonInterface() { CCanonInterface::End(); }

bool CCanonInterface::Create(const std::string& scriptFile) {
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) {
    // m_created is still false at this point, so End would not resume the scrolling; it has to
    // happen here.
    CWarpItem::ResumeMouseScroll();
    return false;
  }
  // Set before the rest of the setup, so that End does the full teardown even when the script
  // fails to initialize.
  m_created = true;
  BorrowMainInterface();
  for (const Sound& sound : kSounds) m_soundManager->CreateSound(sound.name, sound.file, 0, false, true);
  GetCore()->Cursor(kFlameCursor, "spr\\C_flamme.spr");
  MakeSprites();
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CCanonInterface::BorrowMainInterface() {
  if (m_pMainInterface == nullptr) return;
  BorrowBar();
  ShowMainWidgets({"TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"}, false);
  m_pMainInterface->DisplayBackToGame(true);
  // Hides the text area that is current on entry, before area 0 is selected below.
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  ShowMainWidgets({"Bonus", "FondDuTexte"}, false);
  EnableBack(true);
  m_pMainInterface->SelectTextArea(0);
}

void CCanonInterface::MakeSprites() {
  const int width = GetCore()->GetScreenWidth(), height = GetCore()->GetScreenHeight();
  for (int index = 0; index < kSprites; ++index) {
    const SpriteRow& row = kSpriteRows[index];
    std::unique_ptr<CSprItem> sprite = CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), row.item, row.file,
                                                   row.period, 0, 0, width, height, false, true);
    // The slot stays null and the game goes on without the sprite; the helpers below check for
    // that.
    if (sprite == nullptr) continue;
    sprite->looping = row.looping;
    sprite->SetVisible(row.shown);
    sprite->Animate(row.animating);
    m_sprites[static_cast<size_t>(index)] = std::move(sprite);
  }
  if (CSprItem* fuse = m_sprites[kFuse].get()) fuse->SetPosition(fuse->GetX() - kFuseShift, fuse->GetY());
}

const char* CCanonInterface::Command(const std::string& name, const std::string& arguments) {
  // Names match without regard to case. The two flags go one way: no command brings the robot back
  // or takes the grapeshot away.
  if (Is(name, "SetBackground") && !arguments.empty()) {
    m_background.Set(arguments);
  } else if (Is(name, "RobotNonPresent")) {
    m_bRobotPresent = false;
  } else if (Is(name, "GrenaillePresente")) {
    m_bGrapeshot = true;
  }
  return "0";
}

// ---- Sprites ----

int CCanonInterface::Frame(Sprite sprite) const {
  // A missing sprite reads as frame 0.
  return m_sprites[sprite] != nullptr ? m_sprites[sprite]->GetFrame() : 0;
}

bool CCanonInterface::AtLastFrame(Sprite sprite) const {
  // A missing sprite does not count as finished, so a state that waits on it stays where it is.
  return m_sprites[sprite] != nullptr && m_sprites[sprite]->GetFrame() == m_sprites[sprite]->GetFrameCount() - 1;
}

void CCanonInterface::Show(Sprite sprite, bool shown) const {
  if (m_sprites[sprite] != nullptr) m_sprites[sprite]->SetVisible(shown);
}

// The rewind to frame 0 matters as much as the visibility: a sprite left on its last frame would
// make AtLastFrame true at once the next time it is used.
void CCanonInterface::Reset(Sprite sprite, bool shown, bool animating) const {
  if (m_sprites[sprite] == nullptr) return;
  m_sprites[sprite]->SetVisible(shown);
  m_sprites[sprite]->SetFrame(0);
  m_sprites[sprite]->Animate(animating);
}

void CCanonInterface::Animate(Sprite sprite, bool on) const {
  if (m_sprites[sprite] != nullptr) m_sprites[sprite]->Animate(on);
}

void CCanonInterface::UpdateSprite(Sprite sprite, int gameTimeMs) const {
  if (m_sprites[sprite] != nullptr) m_sprites[sprite]->Update(gameTimeMs);
}

void CCanonInterface::PaintSprite(Sprite sprite) const {
  if (m_sprites[sprite] != nullptr && m_sprites[sprite]->IsVisible()) m_sprites[sprite]->OnPaint();
}

// ---- Frame update ----

void CCanonInterface::Update(int gameTimeMs) {
  // After End the sprites and sounds are gone, so there is nothing left to advance.
  if (!m_created) return;
  CInterface::Update(gameTimeMs);
  UpdateBehindScreen(gameTimeMs, m_pMainInterface);
  CCore* core = GetCore();
  // PlayComic sets 1 during an update, so the puzzle stops one update later; from 2 on Draw paints
  // nothing.
  if (m_nEndState == 1) {
    m_nEndState = 2;
    core->StopPuzzle();
  }
  if (m_nEndState != 2) core->SetCursor(kFlameCursor);
  // The order counts: a hit found by CannonStep is taken up by RobotHitStep, which clears
  // m_bRobotPresent before RobotStep could let the robot fire.
  CannonStep();
  RobotHitStep(gameTimeMs);
  RobotStep(gameTimeMs);
  if (m_bGrapeshot) UpdateSprite(kGrapeshot, gameTimeMs);
  // These sprites advance after the steps, which therefore judge the frames left by the previous
  // update. The explosion and the two robot sprites are advanced in their own steps.
  for (Sprite sprite : {kFlames, kFuse, kCannonMask, kMask, kCrosshair}) UpdateSprite(sprite, gameTimeMs);
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
}

// No click is needed: the flame touches the fuse.
bool CCanonInterface::IsFuseTouched() const {
  SprZone zone;
  if (m_sprites[kFuse] == nullptr || !GetCore()->GetCursorState().IsVisible() || !m_sprites[kFuse]->GetFrameRect(zone)) {
    return false;
  }
  // The right and bottom edges are outside: a zone at x 100 with width 20 covers 100 to 119.
  return MousePosition.x >= zone.x && MousePosition.x < zone.x + zone.width && MousePosition.y >= zone.y &&
         MousePosition.y < zone.y + zone.height;
}

void CCanonInterface::CannonStep() {
  switch (m_nCannon) {
    case kReady:
      if (!IsFuseTouched()) break;
      m_nCannon = kFuseBurning;
      // Clears the last shot's results; without this JudgeShot would not run for the new shot.
      m_nShotResolved = 0;
      m_nRobotHit = 0;
      Reset(kFuse, true, true);
      // The player cannot leave by the back button from here until kShotOver ends.
      EnableBack(false);
      PlaySound("MecheCanon");
      break;
    case kFuseBurning:
      if (!AtLastFrame(kFuse)) break;
      m_nCannon = kFiring;
      Animate(kFuse, false);
      Reset(kFlames, true, true);
      PlaySound(RandomInt(2) == 0 ? "TirCanon1" : "TirCanon2");
      if (m_bGrapeshot) Reset(kGrapeshot, true, true);
      break;
    case kFiring:
      // The flames' end is tested first; the shot is judged on an earlier frame, from
      // kJudgedFlameFrame on. The test there is >= because an update may step past frame 7.
      if (AtLastFrame(kFlames)) {
        m_nCannon = kShotOver;
        Reset(kFlames, false, false);
        PlaySound("BouletDansOcean");
      } else if (Frame(kFlames) >= CanonRules::kJudgedFlameFrame && m_nShotResolved == 0) {
        JudgeShot();
      }
      if (m_bGrapeshot) GrapeshotStep();
      break;
    case kShotOver:
      // Waits while a hit is still being played out (1 or 2); 0 means the robot was not hit, 3
      // that its explosion is over.
      if (m_nRobotHit != 0 && m_nRobotHit != 3) break;
      m_nCannon = kReady;
      Reset(kFuse, true, false);
      EnableBack(true);
      break;
    default:
      break;
  }
}

void CCanonInterface::JudgeShot() {
  // 1 marks the shot as judged, whatever the outcome, so the following flame frames do not judge
  // it again; 2 marks a hit.
  m_nShotResolved = 1;
  if (!m_bRobotPresent || m_nRobotHit != 0) return;
  if (CanonRules::IsHit(Frame(kRobot))) {
    m_nShotResolved = 2;
    m_nRobotHit = 1;
  } else if (m_nRobotFire == kIdle) {
    // Started only from kIdle, so a second miss does not disturb an answer already under way. The
    // target -1 tells RobotStep to choose one.
    m_nRobotFire = kAiming;
    m_nRobotTarget = -1;
  }
}

void CCanonInterface::GrapeshotStep() {
  if (!AtLastFrame(kGrapeshot)) return;
  Reset(kGrapeshot, false, false);
  // A second chance after the ball: it can still hit a robot that JudgeShot has already set
  // aiming. The m_nRobotHit test keeps one shot from hitting twice.
  if (m_bRobotPresent && m_nRobotHit == 0 && CanonRules::IsGrapeshotHit(Frame(kRobot))) m_nRobotHit = 1;
}

void CCanonInterface::RobotHitStep(int gameTimeMs) {
  if (m_nRobotHit == 1) {
    // Recorded at the hit rather than after the explosion, since End reports this flag to the
    // scene's script.
    m_bRobotDestroyed = true;
    m_nRobotHit = 2;
    m_bRobotPresent = false;
    SprZone zone;
    CSprItem* explosion = m_sprites[kExplosion].get();
    if (explosion != nullptr && m_sprites[kRobot] != nullptr && m_sprites[kRobot]->GetFrameRect(zone)) {
      // The centre of the robot's rectangle in pixels, turned into a fraction of the screen: x 300
      // and width 40 on a screen 800 wide give 320 / 800 = 0.4.
      explosion->SetPosition((zone.x + zone.width / 2.0f) / GetCore()->GetScreenWidth(),
                             (zone.y + zone.height / 2.0f) / GetCore()->GetScreenHeight());
    }
    Reset(kExplosion, true, true);
    // The robot may have been hit just after firing, so its shot's sound is cut before the
    // explosion's.
    m_soundManager->StopSound("TirDuRobot");
    PlaySound("ExplosionRobot");
    Reset(kRobot, false, false);
    Reset(kRobotFiring, false, false);
  } else if (m_nRobotHit == 2 && AtLastFrame(kExplosion)) {
    m_nRobotHit = 3;
    Reset(kExplosion, false, false);
    HideTextWithSubtitles();
    PlayComic(kRobotDestroyedComic);
  }
  UpdateSprite(kExplosion, gameTimeMs);
}

void CCanonInterface::RobotStep(int gameTimeMs) {
  if (!m_bRobotPresent) return;
  const int frame = Frame(kRobot);
  switch (m_nRobotFire) {
    case kAiming:
      // Chosen once per answer and then kept, as the robot walks on while it aims.
      if (m_nRobotTarget == -1) m_nRobotTarget = CanonRules::RobotTarget(frame);
      if (!CanonRules::HasReachedTarget(frame, m_nRobotTarget)) break;
      m_nRobotFire = kRobotFiringShot;
      // The firing sprite takes over at the robot's own frame, so the robot does not jump when the
      // two are swapped.
      if (CSprItem* firing = m_sprites[kRobotFiring].get()) firing->SetFrame(frame);
      Show(kRobotFiring, true);
      Show(kRobot, false);
      break;
    case kRobotFiringShot:
      // The shot leaves one frame past the target and the recovery ends 28 frames later: target 60
      // fires at 61 and ends at 89, target 330 ends at 359, the circuit's last frame.
      if (Frame(kRobotFiring) >= m_nRobotTarget + 1) RobotFires();
      break;
    case kRecovering:
      if (Frame(kRobotFiring) < m_nRobotTarget + 29) break;
      m_nRobotFire = kIdle;
      Show(kRobotFiring, false);
      Show(kRobot, true);
      break;
    default:
      break;
  }
  UpdateSprite(kRobot, gameTimeMs);
  UpdateSprite(kRobotFiring, gameTimeMs);
}

void CCanonInterface::RobotFires() {
  const bool first = m_bFirstRobotShot;
  // The first shot makes no draw; the 1 merely fills the argument. From the second shot on, a draw
  // of 0 hits the player.
  if (!CanonRules::RobotShotHits(first, first ? 1 : RandomInt(3))) {
    m_bFirstRobotShot = false;
    m_nRobotFire = kRecovering;
    PlaySound("TirDuRobot");
    return;
  }
  // A final state: RobotStep has no case that leaves it, and JudgeShot starts an answer only from
  // kIdle.
  m_nRobotFire = kPlayerHit;
  Animate(kRobotFiring, false);
  HideTextWithSubtitles();
  PlaySound("TirDuRobot");
  PlayComic(kPlayerHitComic);
}

void CCanonInterface::PlayComic(const char* script) {
  GetCore()->Command("PlayComics", script);
  // Also makes PlayDialog refuse new lines from now on.
  m_nEndState = 1;
}

void CCanonInterface::PlaySound(const char* name) const {
  if (m_soundManager != nullptr) m_soundManager->PlaySound(name, 1, false);
}

void CCanonInterface::EnableBack(bool enabled) const {
  CWidget* back = m_pMainInterface != nullptr ? m_pMainInterface->FindWidget("BackToGame") : nullptr;
  if (back != nullptr) back->SetEnabled(enabled);
}

bool CCanonInterface::SubtitlesOn() const { return m_pMainInterface != nullptr && m_pMainInterface->AreSubtitlesOn(); }

// SubtitlesOn is false without a main interface, which also guards the pointer used below.
void CCanonInterface::HideTextWithSubtitles() const {
  if (!SubtitlesOn()) return;
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
}

// ---- Drawing, dialogues, events ----

void CCanonInterface::Draw() {
  if (m_nEndState == 2) return;
  // Painted from back to front: the masks come after the robot, the flames and the fuse and so
  // cover them, and the interface's own widgets lie on top.
  m_background.Draw();
  if (m_bRobotPresent) {
    PaintSprite(kRobot);
    PaintSprite(kRobotFiring);
  }
  PaintSprite(kExplosion);
  PaintSprite(kCrosshair);
  if (m_bGrapeshot) PaintSprite(kGrapeshot);
  for (Sprite sprite : {kFlames, kFuse, kCannonMask, kMask}) PaintSprite(sprite);
  CInterface::Draw();
}

bool CCanonInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour,
                                 CSoundManagerEx* sounds) {
  // A line asked for after an end comic was started is not played.
  if (m_nEndState != 0 || m_pMainInterface == nullptr) return true;
  // The area stays hidden between lines; StopDialog hides it again.
  if (SubtitlesOn()) {
    if (CWidget* area = m_pMainInterface->GetCurrentTextArea()) area->SetVisible(true);
  }
  return m_pMainInterface->PlayDialog(text, mode, replyId, colour, sounds);
}

void CCanonInterface::StopDialog() {
  HideTextWithSubtitles();
  if (m_pMainInterface != nullptr) m_pMainInterface->StopDialog();
}

void CCanonInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  OnBackButton(widget, kind, value);
}

void CCanonInterface::End() {
  // Reached when Create failed or End has already run: nothing was borrowed or it has been given
  // back, so the base class alone has work to do.
  if (!m_created) {
    CModuleInterface::End();
    return;
  }
  m_created = false;
  // The screen may close in the middle of a shot, while CannonStep has the button disabled.
  EnableBack(true);
  GiveBarBack();
  CCore* core = GetCore();
  if (const CScene* scene = core->GetCurScenePtr(); scene != nullptr && m_scriptManager != nullptr) {
    // Tells the scene's script 1 when the robot was destroyed, otherwise 0.
    m_scriptManager->ActionNotifyScript(scene->GetScriptHandle(), "Canon", "EndPuzzle", nullptr,
                                        m_bRobotDestroyed ? 1 : 0);
  }
  for (const Sound& sound : kSounds) m_soundManager->DestroySound(sound.name);
  m_background.Clear();
  for (std::unique_ptr<CSprItem>& sprite : m_sprites) sprite.reset();
  core->CenterMouse();
  // Pairs with the suspension at the start of Create.
  CWarpItem::ResumeMouseScroll();
  CModuleInterface::End();
}
