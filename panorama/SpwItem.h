#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"
#include "panorama/SpwSoundSet.h"
#include "panorama/SpwSprite.h"
#include "render3d/AnimTrack.h"
#include "scene/Item.h"
#include "scene/Sprite.h"

class CDecor;
class CScene;
class CSceneItem;

// An animation that may break a figure's endless loop now and then.
struct SpwRandomEvent {
  std::string target;   // [0] code of the figure that plays it, [2..] its animation
  std::string trigger;  // the animation during which it may start
  uint32_t chance = 0;  // percent per try
  uint32_t interval = 0;  // ms before the first try
  int32_t lastTime = -1;
};

// Segments of a figure's animation.
enum SpwSegment : uint32_t { kSpwNoSegment = 0, kSpwStart = 1, kSpwLoop = 2, kSpwEnd = 3 };

// One named animation of a sprite-world figure: a frame range in up to three
// segments, the notifications its script wants, its sounds, and where it is.
struct CSpwAnimation {
  bool idle = false;
  bool hasStart = false, hasLoop = false, hasEnd = false;
  uint32_t startFirst = 0, startLast = 0;
  uint32_t loopFirst = 0, loopLast = 0;
  int32_t loopCount = 0;
  uint32_t endFirst = 0, endLast = 0;
  bool notifyStart = false, notifyLoop = false, notifyEnd = false;
  uint32_t segment = kSpwNoSegment;
  uint32_t frame = 0;
  uint32_t loopsDone = 0;
  std::unique_ptr<CSpwSoundSet> soundSet;

  // The first segment the animation has (start, loop, end), or none.
  uint32_t FirstSegment() const;
  // The first frame of a segment; 0 for any other value.
  uint32_t SegmentFirst(uint32_t which) const;
};

using SpwAnimationMap = std::map<std::string, CSpwAnimation>;

// What a level stream says of a sprite-world figure.
struct CSpwItemData {
  std::string name;
  std::string file;
  SpwAnimationMap animations;
  std::string defaultAnimation;
  bool active = false;
  uint32_t cursorFlags = 0;
  std::vector<SpwRandomEvent> randomEvents;
};

// An animated figure of a scene: a ".SPW" file drawn into the panorama's
// faces, or any other sprite file drawn on the screen. It plays its current
// animation one frame per period through its segments, follows a keyframe
// track, falls back to an idle animation, lets random events break its
// endless loops, competes with the zones for the mouse and keeps its state
// in the decor while its scene is left. Main thread only.
class CSpwItem : public CSpwSceneItem {
 public:
  static constexpr uint32_t kDataSize = 88;
  static constexpr const char* kHoverPrefix = "SPW";
  using Clock = std::function<uint32_t()>;

  CSpwItem();
  ~CSpwItem() override;

  static bool RegisterLoader();
  static bool Loader(int handle, void** data);
  static bool ReadData(int handle, CSpwItemData& data);
  static CItem* Creater(void* data, void* scene);
  static void Destroyer(void* data, void* scene);
  static void EnableAll(bool enable) { s_enableAll = enable; }
  static bool IsAllEnabled() { return s_enableAll; }
  // The frame rate of items created from then on; a rate below 1 or above
  // what a signed byte holds is refused (false).
  static bool SetFPS(int framesPerSecond);
  static int GetFPS() { return s_frameRate; }
  // The real-time clock in ms the updates measure their own duration with
  // (null puts the system's back).
  static void SetClock(Clock clock);

  bool Create(const std::string& name, const std::string& file, uint32_t periodMs);
  bool AttachToView(CSceneItem* view);
  bool SetScene(CScene* scene);
  CScene* GetScene() const { return m_scene; }
  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  void Invalidate() override;
  void SetPosition(float x, float y) override;
  void SetVisible(bool visible) override;
  bool HitTestPoint(int x, int y);

  bool PlayAnim(const std::string& name, int frame, bool restart) override;
  bool SwitchAnim(const std::string& name, int frame, bool restart);
  int StopAnim();
  int StopAnimAndNotify() override;
  int GetAnimFrame() const;
  uint32_t GetSegmentFrame(const std::string& name, uint32_t segment) const;
  uint32_t SetAnimSegment(const std::string& name, uint32_t segment);
  bool SetAnimFrame(const std::string& name, int frame);
  void GetEntityCodeParts(std::string& prefix, char& letter) const;
  void SaveState(CDecor& decor) override;
  void RestoreState(CDecor& decor) override;
  bool LoadTrack();
  const Sound3DParams* GetAnimSoundParams(const std::string& name) const;

  const C3DVector& GetWorldPosition() const override { return m_worldPosition; }
  bool IsDrawnOnFaces() const override { return !m_plainSprite; }
  const std::string& GetEntityCode() const override { return m_entityCode; }
  // The entity prefix: the first two characters of the file's stem.
  const std::string& GetEntityPrefix() const { return m_entityPrefix; }
  // False for a stem too short to name a group and a code.
  bool HasEntityCode() const { return m_entityCode.size() == 3; }
  void SetPaused(bool paused) override { m_paused = paused; }
  bool IsPaused() const { return m_paused; }
  CFrame3D& GetNode() override { return m_node; }
  bool HasCurrentAnim() const { return m_hasCurrent; }
  const std::string& GetCurrentAnimName() const;
  const CSpwAnimation* GetCurrentAnim() const { return m_hasCurrent ? &m_current->second : nullptr; }
  bool HasAnim(const std::string& name) const { return FindAnim(name) != nullptr; }
  const CSpwAnimation* FindAnim(const std::string& name) const;
  const std::vector<SpwRandomEvent>* GetRandomEvents() const { return m_randomEvents; }
  std::vector<SpwRandomEvent>* GetRandomEvents() { return m_randomEvents; }
  uint32_t GetFramePeriod() const { return m_framePeriod; }
  int32_t GetTimeToNextFrame() const { return m_timeToNextFrame; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  CSpwSprite& GetSpwSprite() { return m_spwSprite; }
  bool IsActive() const { return m_active; }
  // The behaviour bits (1 takable, 2 examinable, 4 actionable, 8 talkable)
  // choose the cursor over the figure and whether a click acts.
  uint32_t GetCursorFlags() const { return m_cursorFlags; }
  // The cursor over a figure with these cursor flags, -1 for none. An item
  // being dragged outside a started game shows cursor 12 over any figure
  // that reacts to the pointer.
  static int ChooseCursor(uint32_t cursorFlags, bool dragging);
  void SetCursorFlags(uint32_t flags) { m_cursorFlags = flags; }
  // Frames per second of this figure from now on; false outside 1..127.
  bool SetFramesPerSecond(int framesPerSecond);

 private:
  enum class Step { kGoOn, kEndUpdate };
  void SetCurrent(SpwAnimationMap::iterator animation);
  void ClearCurrent();
  bool IsCurrent(const CSpwAnimation& animation) const { return m_hasCurrent && &m_current->second == &animation; }
  CSoundManagerEx* SoundManager() const;
  void Notify(const std::string& animation, const CSpwAnimation& data, uint32_t which);
  void NotifySprite(const char* name, bool over, bool click);
  bool PlaySteps(uint32_t now);
  Step StepSegment(const std::string& name, CSpwAnimation& animation, uint32_t now);
  void FinishAnimation(bool rule, uint32_t now);
  void IdleFallback();
  void FollowTrack();
  void HandleMouse();

  C3DVector m_worldPosition;
  std::vector<SpwRandomEvent>* m_randomEvents = nullptr;
  bool m_plainSprite = false;
  CSpwSprite m_spwSprite;
  CSprite m_sprite;
  uint32_t m_frameCount = 0;
  uint32_t m_framePeriod = 0;
  int32_t m_timeToNextFrame = -1;
  bool m_active = false;
  bool m_paused = false;
  uint32_t m_cursorFlags = 0;
  bool m_firstStep = true;
  SpwAnimationMap* m_animations = nullptr;
  SpwAnimationMap::iterator m_current;
  bool m_hasCurrent = false;
  CFrame3D m_node;
  CAnimTrack m_track;
  CScene* m_scene = nullptr;
  bool m_positioned = false;
  std::string m_entityCode;
  std::string m_entityPrefix;

  static inline bool s_enableAll = true;
  static inline int s_frameRate = 15;
};
