/*
 * Draws a panorama scene with its figures and passes camera requests on to the panorama item. The
 * scene also works without that item: figures are then painted directly and the camera calls fall
 * back to neutral results. View takes rotation and field of view from a named view item, but the
 * camera's final position from the decor.
 */
#include "scene/WarpScene.h"

#include "base/Log.h"
#include "math3d/Frame3D.h"
#include "scene/Decor.h"
#include "scene/ViewItem.h"

void CWarpScene::Draw() {
  if (m_type != 0) return;
  if (m_viewItem != nullptr) m_viewItem->PrepareFrame();
  SortSpwItems();
  // A figure painted into the faces marks the tiles it covers, which must
  // be clean again once the frame is shown.
  for (CSpwSceneItem* item : m_spwItems) item->Invalidate();
  if (m_viewItem != nullptr) {
    // The panorama calls back with onFaces telling which group of figures to paint, so it decides
    // when each is drawn between its own steps.
    m_viewItem->PaintWithFigures([this](bool onFaces) { PaintSpwItems(onFaces); });
  } else {
    PaintSpwItems(true);
    PaintSpwItems(false);
  }
  for (CItem* item : m_otherItems) item->OnPaint();
  if (m_viewItem != nullptr) m_viewItem->RestoreFaceTiles();
}

bool CWarpScene::View(const std::string& viewName, int smooth) {
  const auto* view = dynamic_cast<const CViewItem*>(FindView(viewName));
  if (view == nullptr || view->GetData() == nullptr) {
    LogMessage("Erreur( CScene \\ View ):Erreur view introuvable !\n");
    return false;
  }
  // Stays false without a panorama, even when the view was found. A missing warp frame is logged
  // but does not change the result.
  bool turned = false;
  if (m_viewItem != nullptr) {
    const ViewLoadData& data = *view->GetData();
    CWarpView pose;
    pose.rotation = CQuaternion(data.rotation[0], data.rotation[1], data.rotation[2], data.rotation[3]);
    pose.position = C3DVector(data.position[0], data.position[1], data.position[2]);
    pose.fieldOfView = data.fieldOfView;
    turned = m_viewItem->SetView(pose, smooth != 0);
  }
  // The decor places the panorama's camera at its scene's "warp" frame.
  CFrame3D frame;
  CFrame3D* camera = m_viewItem != nullptr ? m_viewItem->GetViewFrame() : nullptr;
  if (m_decor != nullptr && m_decor->GetWarpFrame(GetName(), frame)) {
    // Only the position is copied, after SetView, so it replaces the pose's position and leaves
    // the rotation alone.
    if (camera != nullptr) camera->SetPosition(CFrame3D::Root(), frame.GetPosition(CFrame3D::Root()));
  } else {
    LogMessage("Erreur( CScene \\ SetView ):frame du warp introuvable !\n");
  }
  return turned;
}

CFrame3D* CWarpScene::GetViewFrame() {
  CFrame3D* frame = m_viewItem != nullptr ? m_viewItem->GetViewFrame() : nullptr;
  return frame != nullptr ? frame : CScene::GetViewFrame();
}

bool CWarpScene::IsViewStable() const { return m_viewItem == nullptr || m_viewItem->IsViewStable(); }

void CWarpScene::SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) {
  if (m_viewItem != nullptr) m_viewItem->SetCamera(rotation, position, fieldOfView);
}

void CWarpScene::GetCameraPosition(C3DVector& position) {
  if (m_viewItem != nullptr) m_viewItem->GetCameraPosition(position);
}

// Without a panorama frame the caller's rotation is left untouched, so it should hold a usable
// value beforehand.
void CWarpScene::GetCameraRotation(CQuaternion& rotation) {
  CFrame3D* frame = m_viewItem != nullptr ? m_viewItem->GetViewFrame() : nullptr;
  if (frame != nullptr) rotation = frame->GetRotation(CFrame3D::Root());
}

float CWarpScene::GetCameraFov() { return m_viewItem != nullptr ? m_viewItem->GetCameraFov() : 0.0f; }
