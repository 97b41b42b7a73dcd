/*
 * Loads animated figures from a level stream, plays them and lets them react to the mouse.
 * ReadData fills a CSpwItemData, and Creater builds an item that borrows the animations and random
 * events in it, so playback state such as segment and frame is written into that data. Update
 * counts down the frame period, PlaySteps advances the frame, and StepSegment moves from start to
 * loop to end, telling scripts on the way. Those scripts can change the current animation, so it
 * is checked again after notifications. Painting, hit tests, the track and the saved state all
 * work from the current animation's frame.
 */
#include "panorama/SpwItem.h"

#include <algorithm>
#include <cctype>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "panorama/CubeCamera.h"
#include "panorama/SpwRandomEvents.h"
#include "panorama/WarpItem.h"
#include "platform/system/Time.h"
#include "render3d/DbScene.h"
#include "scene/Decor.h"
#include "scene/Interface.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

namespace {

// A static inside the function exists from the first call on, whatever the order in which other
// statics are set up. An empty clock makes Now use the system time.
CSpwItem::Clock& ClockSlot() {
  static CSpwItem::Clock clock;
  return clock;
}

uint32_t Now() { return ClockSlot() ? ClockSlot()() : plat::TimeMilliseconds(); }

// The file name without folder and extension.
std::string FileStem(const std::string& path) {
  // The folder is cut off before the dot is looked for, so a dot in a folder name does not count.
  // Only the last extension goes: "a.b.spw" gives "a.b".
  const size_t slash = path.find_last_of("\\/");
  std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = stem.find_last_of('.');
  return dot == std::string::npos ? stem : stem.substr(0, dot);
}

// The extension is what follows the stem in the path, compared in upper case. For "figs/AB_C.spw"
// the name starts at 5 and the stem has 4 characters, so the text from 9 on, ".spw", matches.
bool HasSpwExtension(const std::string& path) {
  const std::string stem = FileStem(path);
  const size_t slash = path.find_last_of("\\/");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string extension = path.substr(start + stem.size());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return extension == ".SPW";
}

// Only the byte 1 means true. Any other value reads as false and is not an error; false is
// returned only when the stream gives no byte.
bool ReadFlag(int handle, bool& flag) {
  uint8_t byte = 0;
  if (!LevelStream::ReadU8(handle, byte)) return false;
  flag = byte == 1;
  return true;
}

bool ReadAnimation(int handle, const std::string& name, CSpwAnimation& animation,
                   std::vector<SpwRandomEvent>& events) {
  uint32_t loopCount = 0;
  // The chain of && fixes the order of the fields in the stream and stops at the first failed
  // read. Reordering the terms would break the reading of existing levels.
  const bool read = ReadFlag(handle, animation.idle) && ReadFlag(handle, animation.hasStart) &&
                    ReadFlag(handle, animation.hasLoop) && ReadFlag(handle, animation.hasEnd) &&
                    LevelStream::ReadU32(handle, animation.startFirst) &&
                    LevelStream::ReadU32(handle, animation.startLast) &&
                    LevelStream::ReadU32(handle, animation.loopFirst) &&
                    LevelStream::ReadU32(handle, animation.loopLast) && LevelStream::ReadU32(handle, loopCount) &&
                    LevelStream::ReadU32(handle, animation.endFirst) &&
                    LevelStream::ReadU32(handle, animation.endLast) && ReadFlag(handle, animation.notifyStart) &&
                    ReadFlag(handle, animation.notifyLoop) && ReadFlag(handle, animation.notifyEnd);
  if (!read) return false;
  // The count is stored unsigned but used signed: 0xFFFFFFFF becomes -1, which StepSegment takes
  // as an endless loop.
  animation.loopCount = int32_t(loopCount);
  animation.soundSet = std::make_unique<CSpwSoundSet>();
  animation.soundSet->Load(handle);
  uint32_t count = 0;
  if (!LevelStream::ReadU32(handle, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    SpwRandomEvent event;
    // Events of all animations share one list, so each carries the name of the animation it was
    // read with.
    event.trigger = name;
    if (!LevelStream::ReadString(handle, event.target) || !LevelStream::ReadU32(handle, event.chance) ||
        !LevelStream::ReadU32(handle, event.interval)) {
      return false;
    }
    events.push_back(std::move(event));
  }
  return true;
}

constexpr uint32_t kNotifyStart = 1, kNotifyLoop = 2, kNotifyEnd = 3;

}  // namespace

uint32_t CSpwAnimation::FirstSegment() const {
  if (hasStart) return kSpwStart;
  if (hasLoop) return kSpwLoop;
  if (hasEnd) return kSpwEnd;
  return kSpwNoSegment;
}

uint32_t CSpwAnimation::SegmentFirst(uint32_t which) const {
  switch (which) {
    case kSpwStart:
      return startFirst;
    case kSpwLoop:
      return loopFirst;
    case kSpwEnd:
      return endFirst;
    default:
      return 0;
  }
}

// ---- Registry ----

bool CSpwItem::RegisterLoader() { return CItem::AddLoader("CSpwItem", Loader, Creater, Destroyer, kDataSize); }

bool CSpwItem::ReadData(int handle, CSpwItemData& data) {
  uint32_t count = 0;
  if (!LevelStream::ReadString(handle, data.name) || !LevelStream::ReadString(handle, data.file) ||
      !LevelStream::ReadU32(handle, count) || !ReadFlag(handle, data.active) ||
      !LevelStream::ReadU32(handle, data.cursorFlags)) {
    return false;
  }
  // Each record is read whole or the item is lost: a damaged count ends
  // with the stream.
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CSpwAnimation animation;
    if (!LevelStream::ReadString(handle, name) || !ReadAnimation(handle, name, animation, data.randomEvents)) {
      return false;
    }
    // A repeated name replaces the earlier animation, but the random events read with the earlier
    // one stay in the list.
    data.animations[name] = std::move(animation);
  }
  return LevelStream::ReadString(handle, data.defaultAnimation);
}

bool CSpwItem::Loader(int handle, void** data) { return LevelStream::LoadKindData<CSpwItemData>(handle, data, ReadData); }

void CSpwItem::Destroyer(void* data, void* /*scene*/) { delete static_cast<CSpwItemData*>(data); }

// Builds an item from loaded data, or returns null when the data, the scene, its view item or the
// sprite file is not to be had. The item keeps pointers into `data`, which must therefore outlive
// it. Items made from the same data would share segment, frame and loop counters.
CItem* CSpwItem::Creater(void* dataPointer, void* scenePointer) {
  auto* data = static_cast<CSpwItemData*>(dataPointer);
  auto* scene = static_cast<CScene*>(scenePointer);
  if (data == nullptr || scene == nullptr || scene->GetViewItem() == nullptr) return nullptr;
  auto item = std::make_unique<CSpwItem>();
  item->AttachToView(scene->GetViewItem());
  item->SetScene(scene);
  // The period is cut to whole milliseconds: the default rate of 15 gives 66. SetFPS keeps the
  // rate above 0, so the division is valid.
  const auto period = uint32_t((1.0 / double(s_frameRate)) * 1000.0);
  if (!item->Create(data->name, data->file, period)) return nullptr;
  item->SetScriptHandle(scene->GetScriptHandle());
  item->m_animations = &data->animations;
  // The end iterator goes with m_hasCurrent being false; the flag is what the other methods test
  // before they use m_current.
  item->m_current = data->animations.end();
  item->m_randomEvents = &data->randomEvents;
  const auto found = data->animations.find(data->defaultAnimation);
  if (found != data->animations.end()) {
    item->SetCurrent(found);
    CSpwAnimation& animation = found->second;
    animation.segment = animation.FirstSegment();
    // An animation without segments keeps the frame it has, because GetSegmentFrame returns the
    // present frame for segment 0.
    animation.frame = item->GetSegmentFrame(found->first, animation.segment);
  }
  item->m_active = data->active;
  item->m_cursorFlags = data->cursorFlags;
  CSoundManagerEx* sounds = item->SoundManager();
  for (auto& [name, animation] : data->animations) {
    if (animation.soundSet == nullptr) continue;
    animation.soundSet->CreateSounds(sounds);
    animation.soundSet->Setup3D(sounds);
  }
  // LoadTrack needs the entity code from Create and the decor from SetScene, so it comes after
  // both. FollowTrack can then place the node for the default animation's frame.
  item->LoadTrack();
  if (item->m_cursorFlags != 0) item->SetNotify(true, scene);
  if (item->m_hasCurrent) item->FollowTrack();
  item->m_worldPosition = item->m_node.GetPosition(CFrame3D::Root());
  return item.release();
}

bool CSpwItem::SetFPS(int framesPerSecond) {
  // The creater divides by the rate: only what a signed byte holds above 0.
  if (framesPerSecond < 1 || framesPerSecond > 127) return false;
  s_frameRate = framesPerSecond;
  return true;
}

bool CSpwItem::SetFramesPerSecond(int framesPerSecond) {
  if (framesPerSecond < 1 || framesPerSecond > 127) return false;
  // Whole milliseconds again: 30 gives 33. At the upper limit 127 gives 7, so the period never
  // becomes 0, which PlaySteps would take as no playback.
  m_framePeriod = uint32_t(1000 / framesPerSecond);
  return true;
}

void CSpwItem::SetClock(Clock clock) { ClockSlot() = std::move(clock); }

// ---- Life ----

CSpwItem::CSpwItem() : CSpwSceneItem(kItemSpw), m_node(CFrame3D::Root(), C3DVector(), CQuaternion(), 1.0f) {}

// The random events are handed `this` during updates, so they are told to forget the item before
// it is gone.
CSpwItem::~CSpwItem() { GetSpwRandomEvents().Forget(this); }

// Loads the file as a panorama figure or a plain sprite, depending on its extension, and sets up
// the timing. A period of 0, used for a single frame or when the caller passes 0, stops frames
// from advancing. A countdown of -1 means that the next update starts a full period.
bool CSpwItem::Create(const std::string& name, const std::string& file, uint32_t periodMs) {
  if (file.empty()) return false;
  m_plainSprite = !HasSpwExtension(file);
  const bool loaded = m_plainSprite ? m_sprite.Load(file.c_str()) : m_spwSprite.Load(file.c_str());
  if (!loaded) return false;
  m_frameCount = m_plainSprite ? uint32_t(m_sprite.GetFrameCount()) : m_spwSprite.GetFrameCount();
  m_timeToNextFrame = -1;
  m_framePeriod = periodMs != 0 && m_frameCount > 1 ? periodMs : 0;
  const std::string stem = FileStem(file);
  // The third character of the stem is skipped: "AB_C01" gives the prefix "AB" and the code "ABC".
  // A stem under four characters sets neither, and the item then has no track and no saved state.
  if (stem.size() >= 4) {
    m_entityPrefix = stem.substr(0, 2);
    m_entityCode = m_entityPrefix + stem[3];
  }
  return Init(name, m_x, m_y, m_width, m_height);
}

bool CSpwItem::AttachToView(CSceneItem* view) {
  // In a panorama the sprite must accept the warp item whose faces it draws on. For any other view
  // it is enough that there is one.
  if (auto* warp = dynamic_cast<CWarpItem*>(view)) return m_spwSprite.SetWarpItem(warp);
  return view != nullptr;
}

bool CSpwItem::SetScene(CScene* scene) {
  m_scene = scene;
  return true;
}

CSoundManagerEx* CSpwItem::SoundManager() const {
  return m_scene != nullptr && m_scene->GetDecor() != nullptr ? m_scene->GetDecor()->GetSoundManager() : nullptr;
}

void CSpwItem::Release() {
  // The sounds go first, through the manager reached by way of the scene, so the scene and its
  // decor must still be there. After that only the kind of sprite that Create loaded is freed.
  if (m_animations != nullptr) {
    for (auto& [name, animation] : *m_animations) {
      if (animation.soundSet != nullptr) animation.soundSet->DestroySounds(SoundManager());
    }
  }
  if (m_plainSprite) {
    m_sprite.Free();
  } else {
    m_spwSprite.Release();
  }
}

void CSpwItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  // The pair -1, -1 stands for no position, and OnPaint then draws at 0, 0. One coordinate
  // different from -1 is enough to count as positioned.
  m_positioned = x != -1.0f || y != -1.0f;
}

// ---- Animations ----

void CSpwItem::SetCurrent(SpwAnimationMap::iterator animation) {
  m_current = animation;
  m_hasCurrent = m_animations != nullptr && animation != m_animations->end();
}

void CSpwItem::ClearCurrent() {
  if (m_animations != nullptr) m_current = m_animations->end();
  m_hasCurrent = false;
}

const CSpwAnimation* CSpwItem::FindAnim(const std::string& name) const {
  if (m_animations == nullptr) return nullptr;
  const auto found = m_animations->find(name);
  return found == m_animations->end() ? nullptr : &found->second;
}

const std::string& CSpwItem::GetCurrentAnimName() const {
  static const std::string none;
  return m_hasCurrent ? m_current->first : none;
}

// Makes the named animation current and puts it at its first existing segment. An unknown name
// leaves the figure with no current animation. An animation without segments becomes current but
// does not play, and the result is false.
bool CSpwItem::PlayAnim(const std::string& name, int frame, bool restart) {
  if (m_animations == nullptr) return false;
  SetCurrent(m_animations->find(name));
  if (!m_hasCurrent) return false;
  CSpwAnimation& animation = m_current->second;
  uint32_t segment = animation.FirstSegment();
  if (segment == kSpwNoSegment) {
    animation.segment = kSpwNoSegment;
    return false;
  }
  const uint32_t first = animation.SegmentFirst(segment);
  const uint32_t last = segment == kSpwStart ? animation.startLast
                        : segment == kSpwLoop ? animation.loopLast
                                              : animation.endLast;
  uint32_t chosen = first;
  // `frame` counts from the start of the file, not of the segment. With a first segment of 10 to
  // 20, 15 is kept, while 25 or -1 falls back to 10.
  if (frame >= 0 && uint32_t(frame) >= first && uint32_t(frame) <= last) chosen = uint32_t(frame);
  animation.frame = chosen;
  animation.segment = segment;
  if (restart) animation.loopsDone = 0;
  FollowTrack();
  // The countdown starts afresh, and m_firstStep makes the next step handle the chosen frame
  // without advancing past it.
  m_timeToNextFrame = -1;
  m_firstStep = true;
  return true;
}

// Works like PlayAnim but puts the old countdown back, so the new animation takes over the running
// rhythm instead of waiting for a whole new period. The countdown is kept even when the animation
// cannot be played.
bool CSpwItem::SwitchAnim(const std::string& name, int frame, bool restart) {
  const int32_t timeToNextFrame = m_timeToNextFrame;
  const bool played = PlayAnim(name, frame, restart);
  m_timeToNextFrame = timeToNextFrame;
  m_firstStep = true;
  return played;
}

int CSpwItem::StopAnim() {
  if (!m_hasCurrent) return 0;
  CSpwAnimation& animation = m_current->second;
  if (animation.soundSet != nullptr) animation.soundSet->StopSounds(SoundManager(), 0);
  // The frame has to be read before the current animation is cleared, since GetAnimFrame returns
  // -1 without one.
  const int frame = GetAnimFrame();
  ClearCurrent();
  m_firstStep = true;
  return frame;
}

int CSpwItem::StopAnimAndNotify() {
  if (!m_hasCurrent) return 0;
  CSpwAnimation& animation = m_current->second;
  if (animation.soundSet != nullptr) animation.soundSet->StopSounds(SoundManager(), 0);
  const std::string name = m_current->first;
  // Notify passes on just those of the three that the animation asks for. The scripts run here may
  // change what is current, and StopAnim then acts on whatever is current afterwards, returning 0
  // if nothing is.
  for (uint32_t which : {kNotifyStart, kNotifyLoop, kNotifyEnd}) Notify(name, animation, which);
  return StopAnim();
}

int CSpwItem::GetAnimFrame() const {
  if (!m_hasCurrent) return -1;
  const CSpwAnimation& animation = m_current->second;
  if (animation.segment == kSpwNoSegment) return -1;
  // The result counts from the start of the segment: frame 25 in a loop that begins at 20 gives 5.
  return int(animation.frame) - int(animation.SegmentFirst(animation.segment));
}

uint32_t CSpwItem::GetSegmentFrame(const std::string& name, uint32_t segment) const {
  if (m_animations == nullptr) return 0;
  const auto found = m_animations->find(name);
  if (found == m_animations->end()) return 0;
  const CSpwAnimation& animation = found->second;
  // Segments 1 to 3 give their first frame; any other value gives the frame the animation is at
  // now.
  return segment >= kSpwStart && segment <= kSpwEnd ? animation.SegmentFirst(segment) : animation.frame;
}

// Makes `segment` the only one the animation has and returns the previous one. The flags are
// changed in the loaded data, so later PlayAnim calls see them too; with 0 no segment is left and
// PlayAnim returns false. The frame is not moved.
uint32_t CSpwItem::SetAnimSegment(const std::string& name, uint32_t segment) {
  if (m_animations == nullptr) return 0;
  const auto found = m_animations->find(name);
  if (found == m_animations->end()) return 0;
  CSpwAnimation& animation = found->second;
  const uint32_t previous = animation.segment;
  animation.segment = segment;
  animation.hasStart = segment == kSpwStart;
  animation.hasLoop = segment == kSpwLoop;
  animation.hasEnd = segment == kSpwEnd;
  return previous;
}

bool CSpwItem::SetAnimFrame(const std::string& name, int frame) {
  // The limit is the file's frame count, not the segment's range. A frame beyond the segment's
  // last one makes the next step treat that segment as over.
  if (m_animations == nullptr || frame < 0 || uint32_t(frame) >= m_frameCount) return false;
  const auto found = m_animations->find(name);
  if (found == m_animations->end()) return false;
  found->second.frame = uint32_t(frame);
  return true;
}

const Sound3DParams* CSpwItem::GetAnimSoundParams(const std::string& name) const {
  if (m_animations == nullptr) return nullptr;
  const auto found = m_animations->find(name);
  if (found == m_animations->end() || found->second.soundSet == nullptr) return nullptr;
  return &found->second.soundSet->GetParams();
}

void CSpwItem::GetEntityCodeParts(std::string& prefix, char& letter) const {
  prefix = m_entityPrefix;
  letter = HasEntityCode() ? m_entityCode[2] : '\0';
}

// ---- Track ----

bool CSpwItem::LoadTrack() {
  // Node and track are reset first, so a failed load leaves the figure at the origin without
  // keyframes.
  m_node = CFrame3D(CFrame3D::Root(), C3DVector(), CQuaternion(), 1.0f);
  m_track = CAnimTrack();
  CDecor* decor = m_scene != nullptr ? m_scene->GetDecor() : nullptr;
  if (decor == nullptr || !HasEntityCode()) return false;
  CFrame3D frame;
  // A frame that the decor holds under the entity code wins: the figure is placed there once and
  // the track stays empty. Otherwise the keyframes come from the first animation of the figure's
  // own database file, named by the code followed by the decor's database name.
  if (decor->GetFrame(m_entityCode, frame)) {
    m_node.SetPosition(CFrame3D::Root(), frame.GetPosition(CFrame3D::Root()));
    m_node.SetRotation(CFrame3D::Root(), frame.GetRotation(CFrame3D::Root()));
    return true;
  }
  CDbScene db;
  if (!CDecor::ReadDbFile(m_entityCode + decor->GetDbName(), db) || db.animations.empty()) return false;
  BuildAnimTrack(db.animations.begin()->second, m_track);
  return true;
}

void CSpwItem::FollowTrack() {
  // The animation's frame number serves as the time on the track, so sprite and position stay in
  // step.
  if (m_hasCurrent) ApplyAnimTrack(m_track, float(m_current->second.frame), m_node, 0);
  m_worldPosition = m_node.GetPosition(CFrame3D::Root());
}

// ---- Playback ----

void CSpwItem::Notify(const std::string& name, const CSpwAnimation& animation, uint32_t which) {
  // A script hears of a segment only if the animation asks for that kind, a script manager exists
  // and the item has a script handle; -1 means none.
  const bool wanted = (which == kNotifyStart && animation.notifyStart) ||
                      (which == kNotifyLoop && animation.notifyLoop) || (which == kNotifyEnd && animation.notifyEnd);
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (!wanted || scripts == nullptr || m_scriptHandle == -1) return;
  scripts->SpriteAnimNotifyScript(m_scriptHandle, m_name.c_str(), name.c_str(), which == kNotifyStart,
                                  which == kNotifyLoop, which == kNotifyEnd);
}

void CSpwItem::NotifySprite(const char* name, bool over, bool click) {
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (scripts != nullptr && m_scriptHandle != -1) scripts->SpriteNotifyScript(m_scriptHandle, name, over, click);
}

int CSpwItem::Update(int gameTimeMs) {
  // While random events hold the figure back, even the base class update is skipped and the last
  // update time is returned.
  if (!GetSpwRandomEvents().CanUpdate(this)) return m_lastUpdateTime;
  const uint32_t started = Now();
  const int previous = CItem::Update(gameTimeMs);
  if (m_animations == nullptr) return previous;
  const std::string key = std::string(kHoverPrefix) + m_name;
  // With all figures disabled HandleMouse does nothing, so the figure last under the pointer is
  // told here that the pointer has left.
  if (!s_enableAll && GetCore()->GetLastHoverKey() == key) NotifySprite(m_name.c_str(), false, false);
  if (!m_hasCurrent || m_current->second.segment == kSpwNoSegment || m_paused) return previous;
  // The real time spent in this call is added to the game time: 5000 with 3 ms spent gives 5003.
  // The unsigned difference stays right when the clock wraps around.
  const uint32_t now = uint32_t(gameTimeMs) + (Now() - started);
  if (PlaySteps(now)) HandleMouse();
  return previous;
}

// One frame per period; false when a segment value ends the whole update.
bool CSpwItem::PlaySteps(uint32_t now) {
  // A late update catches up with several steps. With a period of 66, 10 ms left and 100 ms
  // passed, the countdown is -90; two steps bring it to -24 and then to 42, where the loop ends.
  m_timeToNextFrame = m_timeToNextFrame == -1 ? int32_t(m_framePeriod) : m_timeToNextFrame - GetUpdateDelta();
  // A period of 0 has to be ruled out here, because adding it would never bring the countdown
  // above 0.
  while (m_timeToNextFrame <= 0 && m_framePeriod != 0 && m_hasCurrent) {
    const std::string name = m_current->first;
    CSpwAnimation& animation = m_current->second;
    m_timeToNextFrame += int32_t(m_framePeriod);
    if (m_firstStep) {
      m_firstStep = false;
    } else {
      animation.frame += 1;
    }
    if (StepSegment(name, animation, now) == Step::kEndUpdate) return false;
    // At exactly 0 the loop runs once more at once, so the track and the sounds wait for that next
    // step.
    if (m_timeToNextFrame == 0) continue;
    if (m_hasCurrent) {
      FollowTrack();
      CSpwAnimation& current = m_current->second;
      if (current.soundSet != nullptr) {
        const float position[3] = {m_worldPosition.x, m_worldPosition.y, m_worldPosition.z};
        current.soundSet->Update(SoundManager(), position, now);
      }
    } else if (animation.soundSet != nullptr && !animation.soundSet->IsPlayOnce()) {
      animation.soundSet->StopSounds(SoundManager(), now);
    }
  }
  return true;
}

CSpwItem::Step CSpwItem::StepSegment(const std::string& name, CSpwAnimation& animation, uint32_t now) {
  // A segment also ends where the file does: with 40 frames and a last loop frame of 50, the loop
  // is over on reaching frame 40.
  const auto pastEnd = [&](uint32_t last) { return animation.frame > last || animation.frame >= m_frameCount; };
  switch (animation.segment) {
    case kSpwStart:
      if (!pastEnd(animation.startLast)) return Step::kGoOn;
      Notify(name, animation, kNotifyStart);
      Notify(name, animation, kNotifyEnd);
      // The scripts just notified may have switched or stopped the animation, so it moves on to
      // its next segment only if it is still current.
      if (!IsCurrent(animation)) {
        ClearCurrent();
      } else if (animation.hasLoop) {
        animation.loopsDone = 0;
        animation.frame = animation.loopFirst;
        animation.segment = kSpwLoop;
      } else if (animation.hasEnd) {
        animation.frame = animation.endFirst;
        animation.segment = kSpwEnd;
      } else {
        FinishAnimation(animation.notifyStart || animation.notifyEnd, now);
      }
      return Step::kGoOn;
    case kSpwLoop:
      if (!pastEnd(animation.loopLast)) return Step::kGoOn;
      if (animation.loopCount == -1) {
        // Each completed pass of an endless loop gives a random event the chance to take over. If
        // one does, this animation is neither rewound nor notified here.
        if (GetSpwRandomEvents().TryStart(this, now)) return Step::kGoOn;
        Notify(name, animation, kNotifyLoop);
        if (!IsCurrent(animation)) {
          ClearCurrent();
        } else {
          animation.frame = animation.loopFirst;
        }
        return Step::kGoOn;
      }
      animation.loopsDone += 1;
      // A count of 3 rewinds after passes 1 and 2 and leaves after pass 3; 0 and 1 both play the
      // loop once. Both sides are widened to 64 bits because one is unsigned and the other signed.
      if (int64_t(animation.loopsDone) < int64_t(animation.loopCount)) {
        animation.frame = animation.loopFirst;
        Notify(name, animation, kNotifyLoop);
        if (!IsCurrent(animation)) ClearCurrent();
      } else if (animation.hasEnd) {
        animation.frame = animation.endFirst;
        animation.segment = kSpwEnd;
      } else if (animation.notifyLoop) {
        ClearCurrent();
      } else {
        IdleFallback();
      }
      return Step::kGoOn;
    case kSpwEnd:
      if (!pastEnd(animation.endLast)) return Step::kGoOn;
      Notify(name, animation, kNotifyEnd);
      if (!IsCurrent(animation)) {
        ClearCurrent();
      } else {
        FinishAnimation(animation.notifyEnd, now);
      }
      return Step::kGoOn;
    default:
      // A segment value outside the three ends the update, so the mouse is not handled either.
      return Step::kEndUpdate;
  }
}

// The end of the current animation: back to the animation a random event
// interrupted, or stopped when the rule holds, or the idle fallback.
void CSpwItem::FinishAnimation(bool rule, uint32_t now) {
  if (GetSpwRandomEvents().OnAnimEnd(this, now)) {
    if (m_hasCurrent) {
      // If the random events left an animation current, the script hears of it as a loop, provided
      // that animation asks for loop notifications.
      Notify(m_current->first, m_current->second, kNotifyLoop);
    } else {
      ClearCurrent();
    }
  } else if (rule) {
    ClearCurrent();
  } else {
    IdleFallback();
  }
}

void CSpwItem::IdleFallback() {
  // The map is sorted by name, so of several idle animations the first by name is played.
  // m_animations must be set, which Update checks before any step.
  for (auto& [name, animation] : *m_animations) {
    if (animation.idle) {
      PlayAnim(name, -1, true);
      return;
    }
  }
  ClearCurrent();
}

// ---- Mouse ----

int CSpwItem::ChooseCursor(uint32_t cursorFlags, bool dragging) {
  if (dragging && cursorFlags != 0) return 12;
  // The flags are compared as a whole, not bit by bit: 1 gives cursor 10, but 1 and 2 together
  // make 3, which gives -1.
  switch (cursorFlags) {
    case 1:
      return 10;
    case 2:
      return 11;
    case 4:
      return 12;
    case 8:
      return 13;
    case 16:
      return 9;
    default:
      return -1;
  }
}

// Figures compete for the pointer through state kept in the core. The first one hit in a round
// decides the cursor, and the first to fill the empty hover key gets the notifications. The last
// hover key tells who had the pointer before and has to be told that it left.
void CSpwItem::HandleMouse() {
  CCore* core = GetCore();
  if (!core->GetCursorState().IsVisible() || !s_enableAll || !m_active) return;
  const std::string key = std::string(kHoverPrefix) + m_name;
  const bool hasScript = m_scriptHandle != -1;
  if (!HitTestPoint(MousePosition.x, MousePosition.y)) {
    if (core->GetLastHoverKey() == key) NotifySprite(m_name.c_str(), false, false);
    return;
  }
  // A click is the moment of pressing: the button is down now and was up before. Holding it gives
  // no further clicks.
  const bool click = core->m_leftButton && !core->m_previousLeftButton;
  if (!core->GetCursorState().IsChanged()) {
    const CInterface* interface = core->GetCurInterface();
    const bool dragging = !core->IsGameStarted() && interface != nullptr && interface->GetDraggedItem() != nullptr;
    const int cursor = ChooseCursor(m_cursorFlags, dragging);
    if (cursor != -1) {
      if (hasScript) {
        NotifyEvent("SetCursor", nullptr, cursor);
      } else {
        core->SetCursor(cursor);
      }
    }
    // This is marked even when the figure has no cursor of its own, so figures handled later do
    // not set theirs through it.
    core->GetCursorState().SetChanged();
  }
  if (!core->GetHoverKey().empty()) return;
  core->GetHoverKey() = key;
  if (click && m_cursorFlags != 0) {
    NotifySprite(m_name.c_str(), true, true);
    // Clearing the button uses up the click, so items handled later in the same round do not see
    // it.
    core->m_leftButton = false;
  }
  if (!hasScript) return;
  const std::string lastKey = core->GetLastHoverKey();
  if (!lastKey.empty()) {
    // Keys are a three-letter prefix and a name: "SPWdoor" belongs to the figure "door". A key
    // with another prefix is reported to the script as a zone.
    const std::string named = lastKey.size() > 3 ? lastKey.substr(3) : std::string();
    if (lastKey.compare(0, 3, kHoverPrefix) == 0) {
      NotifySprite(named.c_str(), false, false);
    } else if (CScriptManager* scripts = core->GetScriptManager()) {
      scripts->ZoneClicNotifyScript(m_scriptHandle, named.c_str(), false, false);
    }
  }
  NotifySprite(m_name.c_str(), true, false);
}

// Tests the pointer against the frame now shown. A plain sprite is tested in screen coordinates;
// for a figure on the faces the camera first turns the screen point into a face and a point on it.
// A hidden, disabled or stopped figure is never hit.
bool CSpwItem::HitTestPoint(int x, int y) {
  if (!m_visible || !m_enabled || !m_hasCurrent) return false;
  const uint32_t frame = m_current->second.frame;
  if (m_plainSprite) {
    return m_sprite.HitTest(m_drawSurface, x, y, 0, 0, int(frame));
  }
  CWarpItem* warp = m_spwSprite.GetWarpItem();
  CCubeCamera* cube = CWarpItem::GetCubeCamera();
  if (!m_spwSprite.IsLoaded() || warp == nullptr || cube == nullptr) return false;
  const CFacePoint point = cube->ScreenToFace(CWarpItem::ViewCamera(), x, y);
  return m_spwSprite.HitTest(point.face, point.x, point.y, frame);
}

// ---- Drawing ----

void CSpwItem::OnPaint() {
  if (!m_visible || m_animations == nullptr || !m_hasCurrent || m_current->second.segment == kSpwNoSegment) return;
  const uint32_t frame = m_current->second.frame;
  if (!m_plainSprite) {
    m_spwSprite.DrawOnFaces(frame);
    return;
  }
  if (m_drawSurface == nullptr) return;
  CCore* core = GetCore();
  // Positions are fractions of the screen: an x of 0.25 on a width of 640 gives 160.
  const int x = m_positioned ? int(float(core->GetScreenWidth()) * m_x) : 0;
  const int y = m_positioned ? int(float(core->GetScreenHeight()) * m_y) : 0;
  m_sprite.Draw(*m_drawSurface, x, y, int(frame), false);
}

void CSpwItem::Invalidate() {
  // Only figures painted into the faces have tiles to mark; a plain sprite goes to the draw
  // surface instead.
  if (m_plainSprite || !m_hasCurrent || m_current->second.segment == kSpwNoSegment) return;
  m_spwSprite.MarkDirtyTiles(m_current->second.frame);
}

// ---- State kept in the decor ----

void CSpwItem::SetVisible(bool visible) {
  // The flag is set before the state is handled because SaveState writes it into the decor. It is
  // set again at the end because RestoreState may replace it with the saved value.
  m_visible = visible;
  CDecor* decor = m_scene != nullptr ? m_scene->GetDecor() : nullptr;
  if (visible) {
    // Only a state that names an animation makes one current.
    if (decor != nullptr) RestoreState(*decor);
  } else {
    // Saving must come before StopAnim, which clears the current animation whose frame and segment
    // are saved.
    if (decor != nullptr) SaveState(*decor);
    StopAnim();
  }
  m_visible = visible;
}

void CSpwItem::SaveState(CDecor& decor) {
  if (!HasEntityCode()) return;
  std::map<std::string, SpwSavedState>& states = decor.GetSpwStates();
  // The entry is created if the code has none yet. Without a current animation, the animation
  // saved earlier stays and only the visibility below is updated.
  SpwSavedState& state = states[m_entityCode];
  if (m_hasCurrent) {
    const CSpwAnimation& animation = m_current->second;
    state.animation = m_current->first;
    // The offset within the segment is saved, not the frame itself: frame 25 in a loop from 20 is
    // kept as 5, and RestoreState adds it to 20 again.
    state.frameOffset = int32_t(animation.frame) - int32_t(animation.SegmentFirst(animation.segment));
    state.loopsDone = int32_t(animation.loopsDone);
    state.segment = int32_t(animation.segment);
  }
  for (auto& [code, entry] : states) {
    // Visibility is shared by the whole prefix: hiding "ABC" also marks a saved "ABD" as hidden.
    if (code.compare(0, 2, m_entityPrefix) == 0) entry.visible = m_visible;
  }
}

// Puts back the animation, segment, loop count and visibility saved under the entity code. If
// there is no entry, or it names an animation the figure does not have, nothing is changed.
void CSpwItem::RestoreState(CDecor& decor) {
  if (!HasEntityCode() || m_animations == nullptr) return;
  const auto entry = decor.GetSpwStates().find(m_entityCode);
  if (entry == decor.GetSpwStates().end()) return;
  const SpwSavedState& state = entry->second;
  const auto found = m_animations->find(state.animation);
  if (found == m_animations->end()) return;
  SetCurrent(found);
  CSpwAnimation& animation = found->second;
  animation.loopsDone = uint32_t(state.loopsDone);
  animation.segment = uint32_t(state.segment);
  m_visible = state.visible;
  // The segment has to be restored before this line, since it selects the first frame the offset
  // is added to. A negative offset still works through unsigned wrap-around: 10 and -2 give 8.
  animation.frame = animation.SegmentFirst(animation.segment) + uint32_t(state.frameOffset);
}
