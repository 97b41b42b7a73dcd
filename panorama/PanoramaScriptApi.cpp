/*
 * Exposes the panorama camera to scripts as a table of thin wrappers around static functions of
 * CWarpItem. One macro list supplies both the script names and the bound functions, and
 * RegisterPanoramaScriptApi hands the finished table to the script API.
 */
#include "panorama/PanoramaScriptApi.h"

#include <iterator>

#include "core/Core.h"
#include "panorama/WarpItem.h"
#include "scene/Scene.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

void SetSpeed(float factor) { CWarpItem::SetSpeed(factor); }

// Without a current scene that has a view item the call is dropped silently, for unlocking as well
// as locking.
void LockCamera(int flag) {
  const CScene* scene = GetCore()->GetCurScenePtr();
  if (scene != nullptr && scene->GetViewItem() != nullptr) CWarpItem::LockCamera(flag != 0);
}

// Both minima come first, then both maxima.
void SetCameraScreen(float xmin, float ymin, float xmax, float ymax) {
  // CWarpItem gets both x values before both y values: a call with (0.2, 0.3, 0.8, 0.7) passes on
  // {0.2, 0.8, 0.3, 0.7}.
  const float rect[4] = {xmin, xmax, ymin, ymax};
  CWarpItem::SetCameraScreen(rect);
}

void SetCameraDeadScreen(float xmin, float ymin, float xmax, float ymax) {
  const float rect[4] = {xmin, xmax, ymin, ymax};
  CWarpItem::SetCameraDeadScreen(rect);
}

void SetPosPlayer(float x, float y) { CWarpItem::SetProjectionCenter(x, y); }
// Turns the bool into the script's convention: 0 for success, -1 for a refused time.
int SetTimeSmoothView(int ms) { return CWarpItem::SetSmoothViewTime(ms) ? 0 : -1; }
void StartShake(float amplitude, float period) { CWarpItem::StartShake(amplitude, period); }
void StopShake() { CWarpItem::StopShake(); }
void StartRool(float amplitude, float period) { CWarpItem::StartRoll(amplitude, period); }
void StopRool() { CWarpItem::StopRoll(); }

// The first argument becomes the name scripts call, so correcting the spelling of StartRool or
// StopRool here would break them.
#define PANORAMA_API(X)                      \
  X(SetSpeed, &SetSpeed)                     \
  X(LockCamera, &LockCamera)                 \
  X(SetCameraScreen, &SetCameraScreen)       \
  X(SetCameraDeadScreen, &SetCameraDeadScreen) \
  X(SetPosPlayer, &SetPosPlayer)             \
  X(SetTimeSmoothView, &SetTimeSmoothView)   \
  X(StartShake, &StartShake)                 \
  X(StopShake, &StopShake)                   \
  X(StartRool, &StartRool)                   \
  X(StopRool, &StopRool)

#define PANORAMA_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kPanoramaScriptApi[] = {PANORAMA_API(PANORAMA_API_ENTRY)};

}  // namespace

void RegisterPanoramaScriptApi() { AddScriptApi(kPanoramaScriptApi, std::size(kPanoramaScriptApi)); }
