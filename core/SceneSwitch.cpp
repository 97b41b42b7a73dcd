/*
 * Holds a requested switch and a camera view, each with its own pending flag, until the caller has
 * performed them and calls Done. A later request overwrites an earlier one. The last place is
 * stored apart from both and survives Done.
 */
#include "core/SceneSwitch.h"

#include "core/CoreLevels.h"
#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/Scene.h"

void CSceneSwitch::Request(const std::string& decor, const std::string& scene, const std::string& view) {
  m_pending = true;
  m_decor = decor;
  m_scene = scene;
  m_view = view;
}

void CSceneSwitch::RememberPlace(const CLevel* level) {
  // A level made current a moment ago has no decor yet: the place it
  // replaced was remembered before it became current.
  const CDecor* decor = level != nullptr && level->IsActive() ? level->GetCurDecor() : nullptr;
  if (decor == nullptr) return;
  const CScene* scene = decor->IsActive() ? decor->GetCurScene() : nullptr;
  m_lastDecor = decor->GetName();
  // Without an active scene the name becomes empty, so the new decor is never paired with the
  // scene of an older one.
  m_lastScene = scene != nullptr ? scene->GetName() : std::string();
}

void CSceneSwitch::SetPendingView(const std::array<float, 4>& rotation, const std::array<float, 3>& translation,
                                  float fieldOfView) {
  m_rotation = rotation;
  m_translation = translation;
  m_fieldOfView = fieldOfView;
  m_viewPending = true;
}

// The view stays pending afterwards; Done or DropView clears it.
void CSceneSwitch::ApplyView(CCoreLevels& levels) const {
  const auto& [qx, qy, qz, qw] = m_rotation;
  const auto& [tx, ty, tz] = m_translation;
  levels.SetCamera(CQuaternion(qx, qy, qz, qw), C3DVector(tx, ty, tz), m_fieldOfView);
}

void CSceneSwitch::Done() {
  m_pending = false;
  m_viewPending = false;
}
