#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/GameModule.h"
#include "game/ModuleInterface.h"
#include "game/ScreenBackground.h"
#include "scene/SprItem.h"

// The rules of the cannon game on the guard robot's circuit of 360 frames.
struct CanonRules {
  static constexpr int kCircuit = 360;
  static constexpr int kJudgedFlameFrame = 7;
  // The robot stands in a firing window when the flames reach frame 7.
  static bool IsHit(int robotFrame);
  // The grapeshot's wider windows, at the end of its own animation.
  static bool IsGrapeshotHit(int robotFrame);
  // The next multiple of 30 above the frame; 0 past the end of the circuit.
  static int RobotTarget(int robotFrame);
  // The target 0 is reached once the circuit has wrapped below 30.
  static bool HasReachedTarget(int robotFrame, int target);
  // The first answering shot always misses; later ones hit when the draw
  // of RandomInt(3) gives 0.
  static bool RobotShotHits(bool firstShot, int draw);
};

// The cannon game's screen: the player touches the fuse with the flame
// cursor; the flames judge the shot at their seventh frame against the
// robot's place; a miss makes the robot aim and fire back. Either end plays
// a comic and closes the screen, which tells the scene's script the outcome.
class CCanonInterface : public CModuleInterface {
 public:
  enum Sprite { kExplosion, kFlames, kGrapeshot, kFuse, kCannonMask, kMask, kRobot, kRobotFiring, kCrosshair, kSprites };
  enum Cannon { kReady, kFuseBurning, kFiring, kShotOver };
  enum RobotFire { kIdle, kAiming, kRobotFiringShot, kRecovering, kPlayerHit };
  static constexpr int kFlameCursor = 15;

  using CModuleInterface::CModuleInterface;
  ~CCanonInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  // "SetBackground" file, "RobotNonPresent", "GrenaillePresente"; each gives "0".
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  void StopDialog() override;

  CSprItem* GetSprite(Sprite sprite) const { return m_sprites[sprite].get(); }
  int GetCannon() const { return m_nCannon; }
  int GetRobotFire() const { return m_nRobotFire; }
  int GetRobotTarget() const { return m_nRobotTarget; }
  int GetRobotHit() const { return m_nRobotHit; }
  int GetEndState() const { return m_nEndState; }
  bool IsRobotPresent() const { return m_bRobotPresent; }
  bool IsRobotDestroyed() const { return m_bRobotDestroyed; }

 private:
  void BorrowMainInterface();
  void MakeSprites();
  void CannonStep();
  void JudgeShot();
  void GrapeshotStep();
  void RobotHitStep(int gameTimeMs);
  void RobotStep(int gameTimeMs);
  void RobotFires();
  void PlayComic(const char* script);
  int Frame(Sprite sprite) const;
  bool AtLastFrame(Sprite sprite) const;
  void Show(Sprite sprite, bool shown) const;
  // Shown or not, from frame 0, animating or stopped.
  void Reset(Sprite sprite, bool shown, bool animating) const;
  void Animate(Sprite sprite, bool on) const;
  void UpdateSprite(Sprite sprite, int gameTimeMs) const;
  void PaintSprite(Sprite sprite) const;
  bool IsFuseTouched() const;
  void PlaySound(const char* name) const;
  void EnableBack(bool enabled) const;
  void HideTextWithSubtitles() const;
  bool SubtitlesOn() const;

  CScreenBackground m_background;
  std::array<std::unique_ptr<CSprItem>, kSprites> m_sprites;
  int m_nEndState = 0;
  bool m_bGrapeshot = false;
  bool m_bRobotPresent = true;
  bool m_bRobotDestroyed = false;
  int m_nCannon = kReady;
  int m_nShotResolved = 0;
  int m_nRobotHit = 0;
  int m_nRobotFire = kIdle;
  int m_nRobotTarget = -1;
  bool m_bFirstRobotShot = true;
  bool m_created = false;
};

class CCanon : public CScreenModule<CCanonInterface> {
 public:
  CCanon();
};
