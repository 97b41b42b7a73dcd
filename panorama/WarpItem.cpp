/*
 * Builds the six-faced panorama item from a level record, keeps the shared cameras it is seen
 * through and hands drawing to the current panorama drawer. Creater takes the record Loader read;
 * Create then sets up the view camera and rasterizer before Loadpanorama decodes the faces into
 * the drawer. In a frame, PrepareFrame works out what the view sees of each face, and OnPaint
 * draws through the view camera. The cameras, drawer, rasterizer and loaded size are static, so
 * one item's release or reload touches them for the whole program.
 */
#include "panorama/WarpItem.h"

#include <cmath>

#include "base/Log.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "math3d/ScreenRects.h"
#include "panorama/CubeCamera.h"
#include "panorama/JP6Loader.h"
#include "panorama/SoftPanoramaDrawer.h"
#include "panorama/WarpRasterizer.h"
#include "scene/Decor.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"
#include "scene/ViewGlobals.h"
#include "scene/ZoneItem.h"

namespace {

// Larger faces than this are refused: they would cost gigabytes and no
// renderer draws them.
constexpr int kLargestFace = 2048;

int FaceSizeForQuality(int quality) { return quality == 2 ? 768 : quality == 3 ? 1024 : 512; }

// A rotation a frame can take: finite, and far enough from zero to normalise.
bool IsRotation(const CQuaternion& q) {
  // This is the squared length, so the bounds admit lengths from about 0.71 to 1.41. The identity
  // gives 1 and passes; four zeros give 0 and are refused, and a NaN component fails the finite
  // test.
  const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(norm) && norm > 0.5f && norm < 2.0f;
}

bool IsPosition(const C3DVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CWarpItem::CWarpItem() : CSceneItem(kItemWarp) {
  // No face size equals -1, so the next Loadpanorama counts its faces as changed even when they
  // have the size of the previous panorama's.
  s_loadedFaceSize = -1;
  if (s_cubeCamera == nullptr) s_cubeCamera = new CCubeCamera(FaceSizeForQuality(GetCore()->GetQuality()));
}

// Virtual calls do not reach derived classes from a destructor; the qualified name says outright
// which Release runs.
CWarpItem::~CWarpItem() { CWarpItem::Release(); }

CCamera& CWarpItem::ViewCamera() {
  static CCamera camera;
  return camera;
}

CFrame3D& CWarpItem::SteeringFrame() {
  static CFrame3D frame;
  return frame;
}

void CWarpItem::SetDrawer(IPanoramaDrawer* drawer) { s_drawer = drawer; }

// The software drawer is built on the first call and lives until the program ends. An installed
// drawer is only borrowed: it must outlive its use here, or be taken out with SetDrawer(nullptr).
IPanoramaDrawer& CWarpItem::Drawer() {
  static CSoftPanoramaDrawer software;
  return s_drawer != nullptr ? *s_drawer : software;
}

CFaceBackup& CWarpItem::FaceSet() { return Drawer().Faces(); }

bool CWarpItem::RegisterLoader() { return AddLoader("CWarpItem", Loader, Creater, Destroyer, kDataSize); }

// The record leaves the unique_ptr only after both strings are read, so a failed read frees it and
// leaves *data untouched. On success the caller holds it until Destroyer deletes it.
bool CWarpItem::Loader(int handle, void** data) {
  auto record = std::make_unique<WarpItemData>();
  if (!LevelStream::ReadString(handle, record->itemName) || !LevelStream::ReadString(handle, record->panoramaFile))
    return false;
  *data = record.release();
  return true;
}

void CWarpItem::Destroyer(void* data, void*) { delete static_cast<WarpItemData*>(data); }

// The item covers the whole screen. Until the final release() it belongs to the unique_ptr, so a
// failed Create destroys it, which also runs Release on the shared cube camera and rasterizer. A
// null scene is accepted: the item then gets no script handle and is not made a view item.
CItem* CWarpItem::Creater(void* data, void* sceneData) {
  const auto* record = static_cast<const WarpItemData*>(data);
  auto* scene = static_cast<CScene*>(sceneData);
  CCore* core = GetCore();
  auto item = std::make_unique<CWarpItem>();
  if (!item->Create(record->itemName, record->panoramaFile, 0, 0, float(core->GetScreenWidth()),
                    float(core->GetScreenHeight()))) {
    LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur cr\xe9" "ation objet  !\n");
    return nullptr;
  }
  if (scene != nullptr) item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  item->SetCursors(8, 1, 5, 7, 3, 0, 2, 6, 4);
  if (scene != nullptr) scene->SetViewItem(item.get());
  return item.release();
}

void CWarpItem::SetupViewCamera(float width, float height) {
  CCamera& camera = ViewCamera();
  const float centre[2] = {width * s_projectionCenter[0], height * s_projectionCenter[1]};
  camera.SetProjectionCenter(centre);
  // Rectangles are inclusive, hence the minus one: 800 x 600 gives 0..799 by 0..599.
  camera.SetViewportRect(CRect(0, 0, int(width) - 1, int(height) - 1));
  // Degrees to radians, the last factor being 1/180: the default 76 becomes about 1.326.
  camera.SetFieldOfView(m_fieldOfView * 3.1415927f * 0.0055555557f, int(width), int(height), int(width),
                        int(height));
  camera.SetNearPlane(1.5f);
  camera.SetFarPlane(100000.0f);
}

bool CWarpItem::Create(const std::string& name, const std::string& file, float x, float y, float width,
                       float height) {
  if (!Init(name, x, y, width, height)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Erreur creation class de base !\n");
    return false;
  }
  SetupViewCamera(width, height);
  s_warpRasterizer = std::make_unique<CWarpRasterizer>();
  for (CTileMask& mask : m_tileMasks) mask.Init(1024, 1024);
  // Zones of panorama scenes find their areas through the view camera.
  CZoneItem::SetPanoramaCamera(&ViewCamera());
  if (!Loadpanorama(file)) {
    LogMessage("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n");
    return false;
  }
  s_screenWidth = int(width);
  s_screenHeight = int(height);
  return true;
}

// Closes a loader the holder already has before replacing it. When the version check fails the
// holder still owns the new loader, so callers must go by the result and not by the pointer.
bool CWarpItem::AllocJP6Loader(std::unique_ptr<CJP6Loader>& holder) {
  if (holder) holder->Close();
  holder = std::make_unique<CJP6Loader>();
  if (holder->CheckVersion(CJP6Loader::kVersionText)) return true;
  LogMessage("Erreur( CWarpItem \\ AllocJP6Loader ) : Erreur allocation loader JP6 !\n");
  return false;
}

bool CWarpItem::Loadpanorama(const std::string& file) {
  std::unique_ptr<CJP6Loader> loader;
  if (!AllocJP6Loader(loader)) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur alloc JP6 loader!\n");
    return false;
  }
  // The loader closes its file whatever happens from here on.
  if (!loader->OpenRead(file.c_str())) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", file.c_str());
    return false;
  }
  const int size = loader->GetWidth();
  // Checked before any shared state changes: a refused file leaves the loaded size and the face
  // generation as they were. Faces must be square.
  if (size <= 0 || size > kLargestFace || loader->GetHeight() != size) {
    LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Taille de face %d x %d refusee !\n", size,
               loader->GetHeight());
    return false;
  }
  const bool changed = size != s_loadedFaceSize;
  s_loadedFaceSize = size;
  // Counts up only when the size differs from the last one loaded or that was reset to -1. Going
  // from 512 to 512 keeps the generation, from 512 to 768 raises it.
  if (changed) ++s_faceGeneration;
  for (int face = 0; face < kFaceCount; ++face) {
    // The ambience plays on while the faces decode.
    if (CDecor* decor = GetCore()->GetCurDecorPtr()) decor->UpdateSounds(GetCore()->ComputeGameTime());
    // The room is still shown, with what its other faces hold.
    if (!Drawer().LoadFace(*loader, face, changed)) {
      LogMessage("Error ( CWarpItem \\ Loadpanorama ) : face %d of %s cannot be read: the file is damaged.\n", face,
                 file.c_str());
    }
  }
  // True even when faces failed to decode; only a loader, open or size failure makes the load
  // fail.
  return true;
}

// Uses the rasterizer without a test, so Create must have made one since the last Release or
// ReleaseSharedSurfaces.
void CWarpItem::OnPaint() {
  if (!IsVisible()) return;
  m_drawSurface = &CDirectDrawWindow::BackSurface;
  Drawer().Draw(ViewCamera(), *s_warpRasterizer, *m_drawSurface, CRect(0, 0, s_screenWidth - 1, s_screenHeight - 1));
}

void CWarpItem::PaintWithFigures(const std::function<void(bool)>& paintFigures) {
  Drawer().PaintWithFigures(*this, paintFigures);
}

// The view comes from script globals a saved game may have filled (a fixed
// room's save keeps a field of view of 0): one no camera can take leaves
// the panorama's view as it was.
void CWarpItem::SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) {
  if (!view_globals::IsFieldOfView(fieldOfView) || !IsRotation(rotation) || !IsPosition(position)) {
    LogMessage("Erreur( CWarpItem \\ SetCamera ) : vue impossible, la vue reste !\n");
    return;
  }
  SteeringFrame().SetRotation(CFrame3D::Root(), rotation);
  SteeringFrame().SetPosition(CFrame3D::Root(), position);
  ViewCamera().SetFieldOfView(fieldOfView, -1, -1, 4, 3);
  CQuaternion turned;
  // A weight of 1.0 takes the interpolation all the way to its second rotation, so the view turns
  // to the steering frame at once.
  Slerp(turned, ViewCamera().Frame().GetRotation(CFrame3D::Root()), SteeringFrame().GetRotation(CFrame3D::Root()),
        1.0f);
  ViewCamera().Frame().SetRotation(CFrame3D::Root(), turned);
}

bool CWarpItem::GetCameraPosition(C3DVector& position) {
  position = ViewCamera().Frame().GetPosition(CFrame3D::Root());
  return true;
}

// The face camera is moved to the viewer first, since the overlap of two views is only meaningful
// from a common point. Each face is then selected in turn and its overlap with the view camera
// stored for that face.
void CWarpItem::PrepareFrame() {
  if (s_cubeCamera == nullptr) return;
  CCamera& faceCamera = s_cubeCamera->Camera();
  faceCamera.Frame().SetPosition(CFrame3D::Root(), ViewCamera().Frame().GetPosition(CFrame3D::Root()));
  for (int face = 0; face < kFaceCount; ++face) {
    s_cubeCamera->SelectFace(face);
    CRectHit seen;
    ComputeOverlapRect(seen, faceCamera, ViewCamera());
    m_faceVisibility[face] = {seen.rect, seen.valid};
  }
}

void CWarpItem::SaveFaceTiles() { Drawer().SaveTiles(m_tileMasks); }

// The masks are cleared only after the restore, which must walk the same tiles as the save did.
// Clearing them earlier would leave the saved pixels unread.
void CWarpItem::RestoreFaceTiles() {
  Drawer().RestoreTiles(m_tileMasks);
  for (CTileMask& mask : m_tileMasks) mask.Clear();
}

void CWarpItem::Refresh() {
  s_loadedFaceSize = -1;
  m_drawSurface = &CDirectDrawWindow::BackSurface;
  // Turns the steering frame back about its own z axis by the current roll angle, so a roll under
  // way does not stay in the steering rotation.
  if (s_roll.running)
    SteeringFrame().Rotate(&SteeringFrame(), CQuaternion(C3DVector(0, 0, 1), -s_roll.value));
  CItem::Refresh();
}

void CWarpItem::Release() {
  delete s_cubeCamera;
  s_cubeCamera = nullptr;
  s_warpRasterizer.reset();
}

// Forgetting the size goes with dropping the surfaces: otherwise a reload at the same size would
// tell the drawer that nothing had changed. The cube camera is kept, unlike in Release.
void CWarpItem::ReleaseSharedSurfaces() {
  s_loadedFaceSize = -1;
  Drawer().ReleaseFaces();
  s_warpRasterizer.reset();
}

void CWarpItem::SetCursors(int centre, int up, int down, int left, int right, int upLeft, int upRight, int downLeft,
                           int downRight) {
  // Reorders the arguments into zone numbers, which run clockwise from up-left at 0 to left at 7,
  // with the centre at 8. Creater's call (8, 1, 5, 7, 3, 0, 2, 6, 4) thus gives each zone the
  // cursor of its own number.
  const int byZone[kZoneCount] = {upLeft, up, upRight, right, downRight, down, downLeft, left, centre};
  std::copy(std::begin(byZone), std::end(byZone), m_cursors);
}
