/*
 * Binds script calls by name to sprite-world figures. Calls that play, stop or pause animations or
 * set one figure's rate find the scene through the calling script's owner; the queries, behaviour
 * changes and camera turn use the core's current scene, so the two kinds can reach different
 * scenes. Both look the figure up by name through FindFigure. Failure mostly reaches the script as
 * -1, or as the text "failed" where a name is expected.
 */
#include "panorama/SpwScriptApi.h"

#include <iterator>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "scene/Scene.h"
#include "script/Script.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptObject.h"

namespace {

constexpr int kFailed = -1;

// The static cast is unchecked, so a script's owner has to be a CScriptObject; the dynamic cast
// then gives null when that object is not a scene.
CScene* OwnerScene(CScript* script) {
  if (script == nullptr || script->GetOwner() == nullptr) return nullptr;
  return dynamic_cast<CScene*>(static_cast<CScriptObject*>(script->GetOwner()));
}

// Accepts a null scene or name, so callers can pass OwnerScene's result straight on. An item of
// another kind under that name also gives null.
CSpwItem* FindFigure(CScene* scene, const char* name) {
  if (scene == nullptr || name == nullptr) return nullptr;
  return dynamic_cast<CSpwItem*>(scene->FindItemPtr(name));
}

// The first frame of the animation's one active segment; -1 for none, for
// a missing animation and for several active at once.
int GetAnimStartIndex(const CSpwItem& figure, const char* animation) {
  const CSpwAnimation* found = figure.FindAnim(animation);
  if (found == nullptr) return -1;
  if (int(found->hasStart) + int(found->hasLoop) + int(found->hasEnd) > 1) {
    LogMessage("Probl\xe8me dans GetAnimStartIndex() anim : plusieurs sequence actives sur %s", animation);
    return -1;
  }
  if (found->hasStart) return int(found->startFirst);
  if (found->hasLoop) return int(found->loopFirst);
  if (found->hasEnd) return int(found->endFirst);
  return -1;
}

int PlayAnimSprite(CScript* script, const char* item, const char* animation, int frame) {
  if (item == nullptr || animation == nullptr) return kFailed;
  CScene* scene = OwnerScene(script);
  // A frame of -1 goes to the scene unchanged. Other frames count from the active segment's first
  // frame: frame 3 of a segment that starts at 20 becomes 23.
  if (frame != -1) {
    if (scene == nullptr) {
      LogMessage("Erreur ( CScriptFunction \\ PlayAnimSprite ) :  scene est invalide !");
      return kFailed;
    }
    CSpwItem* figure = FindFigure(scene, item);
    if (figure == nullptr) return kFailed;
    frame += GetAnimStartIndex(*figure, animation);
  }
  return scene != nullptr && scene->PlayAnimSprite(item, animation, frame) ? 0 : kFailed;
}

int StopAnimSprite(CScript* script, const char* item) {
  CScene* scene = OwnerScene(script);
  return scene != nullptr && item != nullptr ? scene->StopAnimSprite(item) : kFailed;
}

int PauseAnimSprite(CScript* script, const char* item, int pause) {
  CScene* scene = OwnerScene(script);
  return scene != nullptr && item != nullptr && scene->PauseAnimSprite(item, pause != 0) ? 0 : kFailed;
}

// PlayAnim is given no segment, so the segment must be set on the animation first. The three
// script calls below differ only in the constant they pass.
int PlaySegment(CScript* script, const char* item, const char* animation, uint32_t segment) {
  CSpwItem* figure = FindFigure(OwnerScene(script), item);
  if (figure == nullptr || animation == nullptr) return kFailed;
  figure->SetAnimSegment(animation, segment);
  return figure->PlayAnim(animation, -1, true) ? 0 : kFailed;
}

int PlayAnimStart(CScript* script, const char* item, const char* animation) {
  return PlaySegment(script, item, animation, kSpwStart);
}
int PlayAnimLoop(CScript* script, const char* item, const char* animation) {
  return PlaySegment(script, item, animation, kSpwLoop);
}
int PlayAnimEnd(CScript* script, const char* item, const char* animation) {
  return PlaySegment(script, item, animation, kSpwEnd);
}

// The script gets 0 even when the figure does not exist.
int SetFPS(CScript* script, const char* item, int framesPerSecond) {
  CSpwItem* figure = FindFigure(OwnerScene(script), item);
  if (figure != nullptr) figure->SetFramesPerSecond(framesPerSecond);
  return 0;
}

// Needs no figure, as the call is static. Only the low eight bits count, read as signed: 25 stays
// 25, 300 becomes 44 and 200 becomes -56.
void SetSpwFPS(int framesPerSecond) { CSpwItem::SetFPS(int(int8_t(framesPerSecond))); }

// The text "failed" covers no scene, no such figure and no current animation; only the first is
// logged.
const char* GetEntityCurrentAnim(const char* item) {
  CScene* scene = GetCore()->GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !");
    return "failed";
  }
  CSpwItem* figure = FindFigure(scene, item);
  return figure != nullptr && figure->HasCurrentAnim() ? figure->GetCurrentAnimName().c_str() : "failed";
}

int GetEntityCurrentAnimFrame(const char* item) {
  CScene* scene = GetCore()->GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !");
    return kFailed;
  }
  CSpwItem* figure = FindFigure(scene, item);
  return figure != nullptr ? figure->GetAnimFrame() : kFailed;
}

// Gives -1 when no item has the name, 0 when the item is not a figure or the pointer misses it,
// and 1 on a hit. The first lookup accepts items of any kind, which is what separates -1 from 0.
int IsMouseCollision(const char* item) {
  CScene* scene = GetCore()->GetCurScenePtr();
  if (scene == nullptr || item == nullptr || scene->FindItemPtr(item) == nullptr) return kFailed;
  CSpwItem* figure = FindFigure(scene, item);
  return figure != nullptr && figure->HitTestPoint(MousePosition.x, MousePosition.y) ? 1 : 0;
}

// Behaviour changes log the function's name when there is no scene or no figure.
template <class Change>
int ChangeBehaviour(const char* function, const char* item, Change change) {
  CScene* scene = GetCore()->GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("Erreur ( CScriptFunction \\ %s ) : la scene est invalide !", function);
    return kFailed;
  }
  CSpwItem* figure = FindFigure(scene, item);
  if (figure == nullptr) {
    LogMessage("Erreur ( CScriptFunction \\ %s ) : le sprite est invalide !", function);
    return kFailed;
  }
  // The change gets the present flags and returns the full new set, so each caller decides whether
  // the other bits survive.
  figure->SetCursorFlags(change(figure->GetCursorFlags()));
  return 0;
}

// Any nonzero value switches the bit on. With flags 9, bit 2 on gives 11, and off again gives 9.
uint32_t WithBit(uint32_t flags, uint32_t bit, int on) { return on != 0 ? flags | bit : flags & ~bit; }

// This call and the next two replace the whole set, so flags 9 become 0, 2 or 4; the four after
// them change one bit and keep the rest.
int SetNoBehaviour(const char* item) {
  return ChangeBehaviour("SetNoBehaviour", item, [](uint32_t) { return 0u; });
}
int SetExaminable(const char* item) {
  return ChangeBehaviour("SetExaminable", item, [](uint32_t) { return 2u; });
}
int SetActionable(const char* item) {
  return ChangeBehaviour("SetActionable", item, [](uint32_t) { return 4u; });
}
int TakableBehaviour(const char* item, int on) {
  return ChangeBehaviour("TakableBehaviour", item, [on](uint32_t f) { return WithBit(f, 1, on); });
}
int ExaminableBehaviour(const char* item, int on) {
  return ChangeBehaviour("ExaminableBehaviour", item, [on](uint32_t f) { return WithBit(f, 2, on); });
}
int ActionableBehaviour(const char* item, int on) {
  return ChangeBehaviour("ActionableBehaviour", item, [on](uint32_t f) { return WithBit(f, 4, on); });
}
int TalkableBehaviour(const char* item, int on) {
  return ChangeBehaviour("TalkableBehaviour", item, [on](uint32_t f) { return WithBit(f, 8, on); });
}

// Turns the panorama at once towards the figure.
int CenterCameraOn(const char* item) {
  CScene* scene = GetCore()->GetCurScenePtr();
  CSpwItem* figure = FindFigure(scene, item);
  auto* warp = scene != nullptr ? dynamic_cast<CWarpItem*>(scene->GetViewItem()) : nullptr;
  if (figure == nullptr || warp == nullptr) return kFailed;
  CWarpView view;
  view.position = CWarpItem::ViewCamera().Frame().GetPosition(CFrame3D::Root());
  // The direction runs from the camera to the figure, so the position must be filled in first.
  view.rotation = CQuaternion(figure->GetWorldPosition() - view.position, C3DVector(0, -1, 0));
  view.fieldOfView = 1.3264503f;
  return warp->SetView(view, false) ? 0 : kFailed;
}

// Each line pairs a script name with the function behind it. A new function needs its line here to
// reach the table.
#define SPW_API(X)                                       \
  X(PlayAnimSprite, &PlayAnimSprite)                     \
  X(StopAnimSprite, &StopAnimSprite)                     \
  X(PauseAnimSprite, &PauseAnimSprite)                   \
  X(PlayAnimStart, &PlayAnimStart)                       \
  X(PlayAnimLoop, &PlayAnimLoop)                         \
  X(PlayAnimEnd, &PlayAnimEnd)                           \
  X(SetFPS, &SetFPS)                                     \
  X(SetSpwFPS, &SetSpwFPS)                               \
  X(GetEntityCurrentAnim, &GetEntityCurrentAnim)         \
  X(GetEntityCurrentAnimFrame, &GetEntityCurrentAnimFrame) \
  X(IsMouseCollision, &IsMouseCollision)                 \
  X(SetNoBehaviour, &SetNoBehaviour)                     \
  X(SetExaminable, &SetExaminable)                       \
  X(SetActionable, &SetActionable)                       \
  X(TakableBehaviour, &TakableBehaviour)                 \
  X(ExaminableBehaviour, &ExaminableBehaviour)           \
  X(ActionableBehaviour, &ActionableBehaviour)           \
  X(TalkableBehaviour, &TalkableBehaviour)               \
  X(CenterCameraOn, &CenterCameraOn)

// Turns the SetFPS line into {"SetFPS", &script_binding::Bind<&SetFPS>}, so the script name is the
// exact spelling in the list.
#define SPW_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kSpwScriptApi[] = {SPW_API(SPW_API_ENTRY)};

}  // namespace

// The table has static storage, so its address stays valid after this call returns.
void RegisterSpwScriptApi() { AddScriptApi(kSpwScriptApi, std::size(kSpwScriptApi)); }
