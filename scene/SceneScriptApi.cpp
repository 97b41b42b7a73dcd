/*
 * Offers the level, scene, view and warp state functions to scripts. RegisterSceneScriptApi hands
 * over a table built from the SCENE_API list, in which each script name is bound to one or more of
 * the small functions above it. These check their arguments, pass the work to the core or the
 * current scene, and turn the outcome into a script value. Loading, changing and destroying levels
 * is only queued in the core. The warp state travels through script globals, which
 * SaveWarpStateGlobals can also write without a script call.
 */
#include "scene/SceneScriptApi.h"

#include <iterator>
#include <optional>
#include <string>

#include "base/Log.h"
#include "core/Core.h"
#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"
#include "scene/Scene.h"
#include "scene/ViewGlobals.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptManager.h"

namespace {

constexpr int kFailed = -1;

// Dereferences without a check, so these functions may run only once the core exists.
CCore& Core() { return *GetCore(); }

// Keeps a missing name apart from a name; building a std::string from a null pointer would be
// undefined.
std::optional<std::string> Text(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// A null text stores a default ScriptValue, so the global does not keep the name from an earlier
// save.
void SetGlobalText(CScriptManager& scripts, const char* name, const char* text) {
  ScriptValue value;
  if (text != nullptr) {
    value.type = ScriptValue::String;
    value.text = text;
  }
  scripts.SetValueWithName(name, value);
}

void SetGlobalNumber(CScriptManager& scripts, const char* name, float number) {
  ScriptValue value;
  value.type = ScriptValue::Number;
  value.number = number;
  scripts.SetValueWithName(name, value);
}

// Writes eight globals: four for the rotation, three for the position and one for the field of
// view. The arrays are paired with the name tables by index, so x, y, z, w must stay in the order
// of view_globals::kRotation.
void SetViewGlobals(CScriptManager& scripts, const CQuaternion& rotation, const C3DVector& position,
                    float fieldOfView) {
  const float quaternion[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
  const float translation[3] = {position.x, position.y, position.z};
  for (int i = 0; i < 4; ++i) SetGlobalNumber(scripts, view_globals::kRotation[i], quaternion[i]);
  for (int i = 0; i < 3; ++i) SetGlobalNumber(scripts, view_globals::kTranslation[i], translation[i]);
  SetGlobalNumber(scripts, view_globals::kFieldOfView, fieldOfView);
}

// ---- Warp state ----

int SaveWarpState() {
  SaveWarpStateGlobals();
  return 0;
}

int SaveWarpStateGiven(CScriptManager& scripts, const char* file, const char* level, const char* decor,
                       const char* scene, CQuaternion* rotation, C3DVector* position, float fieldOfView) {
  // Unlike the form without arguments, this one takes all values from the script and does not look
  // at the current scene or its type.
  SetGlobalText(scripts, "CurLevelFile", file);
  SetGlobalText(scripts, "CurLevel", level);
  SetGlobalText(scripts, "CurDecor", decor);
  SetGlobalText(scripts, "CurScene", scene);
  // A rotation or position the script leaves out is replaced by a default-constructed one, so all
  // the view globals are written on each call.
  SetViewGlobals(scripts, rotation != nullptr ? *rotation : CQuaternion(),
                 position != nullptr ? *position : C3DVector(), fieldOfView);
  return 0;
}

int RestaureWarpState() {
  Core().RestoreWarpState();
  return 0;
}

// Acts only on a scene of type 0, the same type for which SaveWarpStateGlobals stores a view. The
// script receives 0 in every case, even without a scene.
int RestaureOrientation() {
  const CScene* scene = Core().GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("Bad scene ptr : resaureorientation");
  } else if (scene->GetType() == 0) {
    Core().RestoreOrientation();
  }
  return 0;
}

// ---- Views ----

int SetCurCamera(CScript* script, float qx, float qy, float qz, float qw, float x, float y, float z,
                 float fieldOfView) {
  // The script pointer is only checked for null; the view itself comes entirely from the numbers.
  if (script == nullptr) return kFailed;
  Core().SetPendingView({qx, qy, qz, qw}, {x, y, z}, fieldOfView);
  return 0;
}

int SetCameraView(const char* view, int immediate) {
  // Returns 0 only if a name was given and the core accepted the view; a null name is refused
  // before the core is called.
  return view != nullptr && Core().SetCameraView(view, immediate != 0) ? 0 : kFailed;
}

// Only mode 1 passes true; 0, 2 or another number passes false.
void CenterView(int mode) { Core().CenterView(mode == 1); }

int IsSmoothChangingView() {
  const CScene* scene = Core().GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("IsSmoothChangingView : bad scene ptr");
    return 0;
  }
  // The answer is the reverse of IsViewStable: 1 while the view still moves, 0 once it rests.
  // Without a scene the answer is also 0, so a script waiting for the movement to end does not
  // wait forever.
  return scene->IsViewStable() ? 0 : 1;
}

// ---- Levels and scenes ----

int LoadLevel(const char* file) {
  // The game's table of objects whose drag a level load undoes is empty.
  if (file != nullptr) Core().QueueLoadLevel(file);
  // The result says nothing about the load, which is only queued at this point; a null file is
  // ignored and gives 0 as well.
  return 0;
}

int SetStateLevel(CScriptManager& scripts, const char* level, const char* decor, const char* scene,
                  const char* view) {
  // This command goes to the host at once, while the change of level below waits in the core's
  // queue.
  scripts.GetHost().InterfaceCommand("SetHandleIsolatedZone", "1");
  // Null arguments are replaced by empty strings, because a std::string cannot be made from a null
  // pointer.
  Core().QueueSetStateLevel(level ? level : "", decor ? decor : "", scene ? scene : "", view ? view : "");
  return 0;
}

int DestroyLevel(const char* name) {
  if (name != nullptr) Core().QueueDestroyLevel(name);
  return 0;
}

int DestroyAllLevel() {
  Core().QueueDestroyAllLevels();
  return 0;
}

int DestroyAllLevelIm() { return kFailed; }

int ShowScene3D(float x, float y, float z, float pitch) {
  CScene* scene = Core().GetCurScenePtr();
  // There must be a current scene to hold the viewpoint; otherwise the script receives -1.
  if (scene == nullptr) return kFailed;
  scene->ShowScene3D(C3DVector(x, y, z), pitch);
  return 0;
}

// These four give an empty optional while the core has no such name, whereas the two for the last
// decor and scene return a plain string.
std::optional<std::string> GetCurLevelName() { return Text(Core().GetCurLevelName()); }
std::optional<std::string> GetCurLevelFileName() { return Text(Core().GetCurLevelFileName()); }
std::optional<std::string> GetCurDecorName() { return Text(Core().GetCurDecorName()); }
std::optional<std::string> GetCurSceneName() { return Text(Core().GetCurSceneName()); }
std::string GetLastDecorName() { return Core().GetLastDecorName(); }
std::string GetLastSceneName() { return Core().GetLastSceneName(); }

// A picture that cannot be read leaves no mask; the core says why.
void CreateMask(const char* file) {
  if (file != nullptr) Core().CreateMask(file);
}
void DestroyMask() { Core().DestroyMask(); }

// Each row holds the name scripts use, followed by the functions bound to it. SaveWarpState has
// two, one without arguments and one with the values given. A new function needs a row here, and
// every row but the last must end in a backslash.
#define SCENE_API(X)                                                   \
  X(SaveWarpState, &SaveWarpState, &SaveWarpStateGiven)                \
  X(RestaureWarpState, &RestaureWarpState)                             \
  X(RestaureOrientation, &RestaureOrientation)                         \
  X(SetCurCamera, &SetCurCamera)                                       \
  X(SetCameraView, &SetCameraView)                                     \
  X(CenterView, &CenterView)                                           \
  X(IsSmoothChangingView, &IsSmoothChangingView)                       \
  X(LoadLevel, &LoadLevel)                                             \
  X(SetStateLevel, &SetStateLevel)                                     \
  X(DestroyLevel, &DestroyLevel)                                       \
  X(DestroyAllLevel, &DestroyAllLevel)                                 \
  X(DestroyAllLevelIm, &DestroyAllLevelIm)                             \
  X(ShowScene3D, &ShowScene3D)                                         \
  X(GetCurLevelName, &GetCurLevelName)                                 \
  X(GetCurLevelFileName, &GetCurLevelFileName)                         \
  X(GetCurDecorName, &GetCurDecorName)                                 \
  X(GetCurSceneName, &GetCurSceneName)                                 \
  X(GetLastDecorName, &GetLastDecorName)                               \
  X(GetLastSceneName, &GetLastSceneName)                               \
  X(CreateMask, &CreateMask)                                           \
  X(DestroyMask, &DestroyMask)

// #name turns the first column into the string scripts call, so changing that column, even its
// spelling, breaks existing scripts. The remaining columns become the template arguments of Bind.
#define SCENE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kSceneScriptApi[] = {SCENE_API(SCENE_API_ENTRY)};

}  // namespace

// std::size takes the count from the array itself, so new rows are registered without a number to
// adjust.
void RegisterSceneScriptApi() { AddScriptApi(kSceneScriptApi, std::size(kSceneScriptApi)); }

// Writes the names first and the view last. Without a script manager nothing is written; without a
// scene the names are stored but the view globals keep their earlier values.
void SaveWarpStateGlobals() {
  CCore& core = Core();
  CScriptManager* scripts = core.GetScriptManager();
  if (scripts == nullptr) return;
  SetGlobalText(*scripts, "CurLevelFile", core.GetCurLevelFileName());
  SetGlobalText(*scripts, "CurLevel", core.GetCurLevelName());
  SetGlobalText(*scripts, "CurDecor", core.GetCurDecorName());
  SetGlobalText(*scripts, "CurScene", core.GetCurSceneName());
  CScene* scene = core.GetCurScenePtr();
  if (scene == nullptr) {
    LogMessage("Bad scene ptr : savewarpstate");
    return;
  }
  // For other types the view globals are left as they were, so they may still describe a scene
  // saved before.
  if (scene->GetType() != 0) return;
  CQuaternion rotation;
  C3DVector position;
  // The CScene versions of these getters write nothing, so the values depend on the scene class
  // overriding them.
  scene->GetCameraRotation(rotation);
  scene->GetCameraPosition(position);
  SetViewGlobals(*scripts, rotation, position, scene->GetCameraFov());
}
