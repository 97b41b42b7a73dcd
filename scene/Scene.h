#pragma once

#include <string>

#include "core/ScriptObject.h"

class CItem;
class CSceneItem;
class CFrame3D;

// One view of a decor (a panorama or a fixed picture) with its items. The
// operations here are those the engine core drives; scenes themselves come
// with the scenes subsystem.
class CScene : public CScriptObject {
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool IsActive() const = 0;
  // Turns the view towards the named view over time (flag 1) or at once.
  virtual void TurnToView(const std::string& viewName, int flag) = 0;
  virtual bool IsViewStable() const = 0;
  virtual CFrame3D* GetCameraNode() = 0;
  virtual CItem* FindItem(const std::string& name) = 0;
  // Whether a display reset must release the shared panorama faces.
  virtual bool ReleasesSharedFaces() const = 0;

  // The background view of the active scene (a panorama or a fixed
  // picture); the zones made for the scene are hit-tested through it.
  CSceneItem* GetViewItem() const { return m_viewItem; }
  void SetViewItem(CSceneItem* item) { m_viewItem = item; }

 private:
  CSceneItem* m_viewItem = nullptr;
};
