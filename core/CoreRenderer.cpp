// The core's renderer object, its scratch textures and its two cameras, and
// the drawers of the render mode that draw through them.
#include <algorithm>
#include <sstream>

#include "core/Core.h"
#include "core/RenderModeDrawers.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawSurface.h"
#include "display/DirectDrawWindow.h"
#include "math3d/Camera.h"
#include "raster/Rasterizer.h"
#include "render3d/Renderer3D.h"
#include "scene/Interface.h"
#include "scene/Direct3DSpriteDrawer.h"

namespace {

constexpr int kScratchSides[] = {16, 32, 64, 128, 256};
// 76 degrees.
constexpr float kCameraFieldOfView = 1.3264502f;

// A data file read whole through the file manager, for the renderer's
// texture and scene loaders.
std::unique_ptr<std::istream> OpenDataFile(CFileManager& files, const std::string& name) {
  int handle = 0;
  if (!files.Open(handle, name.c_str(), "rb")) {
    files.Close(handle);
    return nullptr;
  }
  std::string bytes(size_t(std::max(files.GetFileSize(handle), 0)), '\0');
  const int read = files.Read(handle, bytes.data(), int(bytes.size()));
  files.Close(handle);
  if (read != int(bytes.size())) return nullptr;
  return std::make_unique<std::istringstream>(std::move(bytes));
}

void PlaceCamera(CCamera& camera, int width, int height) {
  const float centre[2] = {float(width) * 0.5f, float(height) * 0.5f};
  camera.SetProjectionCenter(centre);
  camera.SetViewportRect(CRect(0, 0, width - 1, height - 1));
  camera.SetFieldOfView(kCameraFieldOfView, width, height, width, height);
  camera.SetNearPlane(1.5f);
  camera.SetFarPlane(100000.0f);
}

}  // namespace

void CCore::CreateScratchTextures() {
  if (!UseHardware()) return;
  for (int side : kScratchSides) {
    GetScratchTexture(side).Surface().Initialize(unsigned(side), unsigned(side), CPixelFormat(PIXEL_A8R8G8B8),
                                                 DDSURFACE_TEXTURE | DDSURFACE_MANAGED);
  }
}

void CCore::ReleaseScratchTextures() {
  for (CScratchTexture& texture : m_scratchTextures) texture.Surface().Release();
}

void CCore::CreateRenderer() {
  m_renderer = std::make_unique<CRenderer3D>();
  SetUpRenderer();
}

// The renderer takes the render mode's device, and the sprites, panoramas
// and figures the drawers of the mode: the Direct3D ones only when there is
// a device. It is set up again in place when a display reset changed the
// mode: panoramas keep pointing at it.
void CCore::SetUpRenderer() {
  DropDrawers();
  CRendererSetup setup;
  setup.device = UseHardware() ? CDirect3D::Device() : nullptr;
  setup.screenWidth = GetScreenWidth();
  setup.screenHeight = GetScreenHeight();
  setup.displayFormat = CDirectDrawWindow::BackSurface.format;
  CRasterizer().GetZBufferFormat(setup.zFormat);
  setup.openFile = [this](const std::string& name) { return OpenDataFile(m_fileManager, name); };
  m_renderer->InitDevice(setup);
  PlaceInterfaceCamera();
  PlaceScreenCamera();
  if (setup.device == nullptr) {
    m_drawers = std::make_unique<CRenderModeDrawers>(nullptr);
    return;
  }
  SpriteHardware hardware;
  hardware.renderer = m_renderer.get();
  hardware.screenCamera = m_screenCamera.get();
  hardware.interfaceCamera = m_interfaceCamera.get();
  for (int i = 0; i < 4; ++i) hardware.scratch[i] = &GetScratchTexture(kScratchSides[i]).Surface();
  m_drawers = std::make_unique<CRenderModeDrawers>(&hardware);
}

// An interface that was given no size is placed on the whole screen.
void CCore::PlaceInterfaceCamera() {
  const bool sized = m_mainInterface->GetWidth() > 0 && m_mainInterface->GetHeight() > 0;
  PlaceCamera(*m_interfaceCamera, sized ? m_mainInterface->GetWidth() : GetScreenWidth(),
              sized ? m_mainInterface->GetHeight() : GetScreenHeight());
}

void CCore::SizeInterfaceCamera(int width, int height) { PlaceCamera(*m_interfaceCamera, width, height); }

void CCore::PlaceScreenCamera() { PlaceCamera(*m_screenCamera, GetScreenWidth(), GetScreenHeight()); }

bool CCore::RendererFitsRenderMode() const {
  return m_renderer->Device() == (UseHardware() ? CDirect3D::Device() : nullptr);
}

// The old mode's drawers go before the new ones are made, and with them
// what they made in that mode.
void CCore::DropDrawers() { m_drawers.reset(); }

void CCore::DestroyRenderer() {
  DropDrawers();
  m_renderer.reset();
  ReleaseScratchTextures();
}
