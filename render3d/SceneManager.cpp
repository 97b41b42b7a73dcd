// The renderer's scene manager and the frame of 3D drawing.
#include <algorithm>
#include <cstring>

#include "display/Blit.h"
#include "display/DirectDrawWindow.h"
#include "math3d/Camera.h"
#include "render3d/Renderer3D.h"
#include "render3d/Scene3D.h"

using namespace plat;

namespace {

constexpr unsigned kBlitWait = 0x1000000;
constexpr uint32_t kWorldTransform = 1;
constexpr uint32_t kViewTransform = 2;
constexpr uint32_t kProjectionTransform = 3;

constexpr DeviceMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The edges of a CRect are inclusive, hence the added 1: left 0 and right 639 give a width of 640.
DeviceViewport ToViewport(const CRect& r) { return {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1}; }

// The perspective that maps the camera's near-plane rectangle a..b onto the
// viewport.
DeviceMatrix Projection(const C3DVector& a, const C3DVector& b, float n, float f) {
  // m[11] copies z into w, and m[10] with m[14] map the depth range to 0..1 after the division.
  // With n = 1 and f = 101 they are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives (102.01 -
  // 1.01) / 101 = 1. The caller must ensure n < f and a rectangle with width and height.
  DeviceMatrix m{};
  m[0] = 2.0f * n / (b.x - a.x);
  m[5] = 2.0f * n / (a.y - b.y);
  m[8] = (b.x + a.x) / (b.x - a.x);
  m[9] = (a.y + b.y) / (a.y - b.y);
  m[10] = f / (f - n);
  m[11] = 1.0f;
  m[14] = -f * n / (f - n);
  return m;
}

void LockForFrame(CSurface& surface) { surface.LockWithFlags(SURFACE_LOCK_WRITE, 0); }

void UnlockAfterFrame(CSurface& surface) {
  // A surface that BeginSoftwareFrame did not lock, because it does not exist, is left alone here.
  if (!surface.IsLocked()) return;
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}

// Blits only between surfaces that exist: a renderer without a window (the
// tools, the tests) has no back surface to copy.
void CopyWhole(CDirectDrawSurface& destination, CDirectDrawSurface& source) {
  if (destination.IsCreated() && source.IsCreated()) Blit(destination, source, kBlitWait);
}

}  // namespace

// ---------------------------------------------------------------- scenes

std::unique_ptr<std::istream> CRenderer3D::OpenSceneFile(const std::string& fileName) const {
  if (!m_setup.openFile) return nullptr;
  return m_setup.openFile(fileName);
}

CScene3D* CRenderer3D::LoadScene(const std::string& name, const std::string& fileName) {
  // The scene is loaded before its name is claimed, so a failed load returns null and leaves the
  // scene registry as it was.
  auto scene = std::make_unique<CScene3D>(fileName, this);
  if (!scene->Load()) return nullptr;
  CScene3D* loaded = scene.get();
  const auto [entry, inserted] = m_scenes.try_emplace(name);
  if (inserted) {
    entry->second = std::move(scene);
  } else {
    // The name is taken: the earlier scene keeps it, and FindScene goes on returning that one. The
    // new scene is stored here so that the pointer handed back stays valid.
    m_unregisteredScenes.push_back(std::move(scene));
  }
  return loaded;
}

CScene3D* CRenderer3D::FindScene(const std::string& name) const {
  const auto scene = m_scenes.find(name);
  return scene == m_scenes.end() ? nullptr : scene->second.get();
}

// Destroys the registered scene, so pointers to it from LoadScene or FindScene must be dropped
// first. An unregistered scene loaded under the same name does not move up into its place.
bool CRenderer3D::UnloadScene(const std::string& name) { return m_scenes.erase(name) > 0; }

CMaterial* CRenderer3D::FindMaterial(const std::string& name) {
  // Compares the name inside the material, not the cache key, so this is a linear scan, and among
  // equal names the first in cache order wins.
  const auto material = std::find_if(m_materials.begin(), m_materials.end(),
                                     [&name](const auto& entry) { return entry.second.name == name; });
  return material == m_materials.end() ? nullptr : &material->second;
}

// ---------------------------------------------------------------- frame

void CRenderer3D::SetMeshDrawers(IMeshDrawer* direct3D, IMeshDrawer* software) {
  // The null drawer stands in for a missing one, so the frame code can call the active drawer
  // without a null test. The drawers are kept by pointer and must outlive their use here.
  m_direct3DDrawer = direct3D != nullptr ? direct3D : &m_nullDrawer;
  m_softwareDrawer = software != nullptr ? software : &m_nullDrawer;
}

CSurface* CRenderer3D::GetZBuffer() {
  if (IsHardware()) return &CDirectDrawWindow::ZBufferSurface;
  return &m_zSurface;
}

uint32_t CRenderer3D::GetPipelineCounter() {
  CMeshPipeline& pipeline = IsHardware() ? static_cast<CMeshPipeline&>(m_hardDrawer.Pipeline()) : m_softPipeline;
  return pipeline.TakeStatisticsSnapshot();
}

void CRenderer3D::SetPipelineOption(uint8_t value) {
  if (IsHardware()) {
    m_state.optionA = value;
  } else {
    m_softDrawer.SetOption(value);
  }
}

uint8_t CRenderer3D::GetPipelineOption() const { return IsHardware() ? m_state.optionA : m_softDrawer.Option(); }

void CRenderer3D::BeginFrame() {
  if (IsHardware()) {
    BeginDirect3DFrame();
  } else {
    BeginSoftwareFrame();
  }
  ActiveDrawer().BeginFrame();
}

void CRenderer3D::EndFrame() {
  // The reverse of BeginFrame: the drawer finishes while the device scene is still open or the
  // software surfaces are still locked.
  ActiveDrawer().EndFrame();
  if (IsHardware()) {
    EndDirect3DFrame();
  } else {
    EndSoftwareFrame();
  }
}

void CRenderer3D::BeginDirect3DFrame() {
  m_device->SetViewport({0, 0, int(m_setup.screenWidth), int(m_setup.screenHeight)});
  inFrame = true;
  accumulatedFlags = 0;
  frameState = 0;
  // Both pointers go back to the start of the vertex buffer, so the frame begins with nothing
  // queued.
  m_cursor = m_buffer.get();
  m_fanStart = m_cursor;
  m_device->BeginScene();
  m_state.Reset(*m_device);
}

void CRenderer3D::EndDirect3DFrame() {
  // Polygons still queued must reach the device before its scene ends.
  Flush();
  m_device->EndScene();
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  m_device->SetRenderState(D3DRS_ZENABLE, 0);
  inFrame = false;
}

void CRenderer3D::BeginSoftwareFrame() {
  // The clip rectangle has inclusive edges, unlike the viewport of the Direct3D path, which takes
  // a width and a height: 640 pixels end at 639.
  m_rasterizer.SetClipRect(CRect(0, 0, int(m_setup.screenWidth) - 1, int(m_setup.screenHeight) - 1));
  m_rasterizer.SetDestination(&m_colourSurface);
  m_rasterizer.SetZBuffer(&m_zSurface);
  inFrame = true;
  softwareMask = 0xFFFF;
  // 3D drawing lands on top of the picture already in the back surface.
  CopyWhole(m_colourSurface, CDirectDrawWindow::BackSurface);
  // The locks come after the copy, since DirectDraw does not blit a locked surface.
  for (CDirectDrawSurface* surface : {&CDirectDrawWindow::BackSurface, &m_colourSurface}) {
    if (surface->IsCreated()) LockForFrame(*surface);
  }
  if (!m_zSurface.IsEmpty()) {
    LockForFrame(m_zSurface);
    // A depth format is no colour the 2D fills draw: all bytes 0 is the farthest depth.
    for (uint32_t y = 0; y < m_zSurface.height; ++y) std::memset(m_zSurface.Row(int(y)), 0, size_t(m_zSurface.RowBytes()));
  }
  m_rasterizer.BeginScene(0);
}

void CRenderer3D::EndSoftwareFrame() {
  m_rasterizer.EndScene();
  // Both colour surfaces must be unlocked before the finished picture is copied back. The depth
  // surface takes no part in the copy.
  UnlockAfterFrame(CDirectDrawWindow::BackSurface);
  UnlockAfterFrame(m_colourSurface);
  CopyWhole(CDirectDrawWindow::BackSurface, m_colourSurface);
  UnlockAfterFrame(m_zSurface);
  inFrame = false;
}

void CRenderer3D::SetCameraTransforms(const CCamera& camera) {
  if (!IsHardware()) return;
  const CRect& r = camera.Viewport();
  m_device->SetViewport(ToViewport(r));
  const float n = camera.Near();
  const float f = camera.Far();
  // Written as a negation so that a NaN is refused too; equal distances would divide by zero in
  // Projection. The viewport has already been set by then.
  if (!(n < f)) return;
  const C3DVector a = camera.Unproject(C3DVector(float(r.left), float(r.top), 1.0f / n));
  const C3DVector b = camera.Unproject(C3DVector(float(r.right), float(r.bottom), 1.0f / n));
  // With world and view both identity, the projection alone acts on the vertices, so they must
  // arrive in the camera's space.
  if (m_device->SetTransform(kWorldTransform, kIdentity) && m_device->SetTransform(kViewTransform, kIdentity)) {
    m_device->SetTransform(kProjectionTransform, Projection(a, b, n, f));
  }
}
