#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "platform/d3d/Device3D.h"
#include "raster/Rasterizer.h"
#include "render3d/Direct3DMeshDrawer.h"
#include "render3d/MeshDrawer.h"
#include "render3d/MeshPipeline.h"
#include "render3d/PolygonBatch.h"
#include "render3d/SceneCache.h"
#include "render3d/SoftMeshDrawer.h"
#include "render3d/Texture.h"

class CCamera;
class CDbScene;
class CRenderer3D;
class CScene3D;

// The engine's transformed vertex, as the device reads it.
using CTLVertex = plat::TLVertex;

// What the renderer object takes from the core when it is set up.
struct CRendererSetup {
  // The Direct3D device with the hardware renderer; null with the software one.
  plat::IDevice3D* device = nullptr;
  uint32_t screenWidth = 0;
  uint32_t screenHeight = 0;
  // The primary surface's format: textures without an alpha channel take it.
  CPixelFormat displayFormat;
  // The software rasterizer's depth format, for the z surface.
  CPixelFormat zFormat;
  // Opens a data file ("tga\..." or "db\...") as a binary input stream; null
  // when it cannot be opened.
  std::function<std::unique_ptr<std::istream>(const std::string& name)> openFile;
};

// What a mesh group's material binding asks of the face loop.
constexpr int BIND_DRAW = 1;
constexpr int BIND_DEFER = 2;

// The state of the Direct3D device as the engine set it.
class CD3DRenderState {
 public:
  // Bit 0: alpha testing usable; bit 1: the probe ran.
  static constexpr uint32_t kAlphaTestUsable = 1;
  static constexpr uint32_t kProbed = 2;

  // The states the engine starts every material from: wrap addressing,
  // blending off, texture colour and alpha arguments selecting the vertex's.
  void Reset(plat::IDevice3D& device);
  // Turns a material into texture-stage and blend states and into the
  // renderer's colour overrides. A null material draws in a flat colour
  // that changes at each binding.
  void BindMaterial(CRenderer3D& renderer, const CMaterial* material);
  // Readies the device for a mesh group's faces drawn at once, or answers
  // BIND_DEFER, touching nothing, for a blended material while blended
  // materials are deferred. The companion value and the tag travel with the
  // faces; the binding takes no decision on them.
  int BindMeshMaterial(CRenderer3D& renderer, const CMaterial* material, uint32_t companion, uint32_t tag);

  uint32_t debugColour = 0;
  // kProbed also means blended mesh materials are deferred.
  uint32_t capabilityBits = 0;
  // Opaque textures modulated by the vertex colour.
  uint8_t optionA = 0;
  // The depth buffer is in use; cullMode then holds the value of its enable state.
  uint8_t optionB = 0;
  uint32_t cullMode = 0;
  bool defaults = false;
  bool nvidia = false;

 private:
  // The value of the depth enable state: off without a depth buffer.
  uint32_t DepthEnable() const;
  void BindBlendClass(CRenderer3D& renderer, const CMaterial& material, uint32_t source, uint32_t destination);
  void BindOpaque(CRenderer3D& renderer, const CMaterial& material);
};

// The one object through which textured polygons reach the device: the
// buffer of transformed vertices every draw reads, the device's state
// record, the polygon batch, the texture and material caches and two
// screen-size surfaces.
class CRenderer3D {
 public:
  // Entries of the vertex buffer; a polygon of n corners takes 3(n - 2).
  static constexpr size_t kVertexCapacity = 65535;

  CRenderer3D();
  // Deletes every scene it made, registered or not.
  ~CRenderer3D();
  CRenderer3D(const CRenderer3D&) = delete;
  CRenderer3D& operator=(const CRenderer3D&) = delete;

  // Probes and sets the device (hardware renderer only), links the batch
  // and makes the z and colour surfaces.
  void InitDevice(const CRendererSetup& setup);
  // Draws the buffer as one triangle list and rewinds it; the accumulated
  // flags are cleared whether anything was drawn or not.
  void Flush();
  // Reads "db\<name>.db" into the scene; false when it cannot be opened or
  // read.
  bool LoadDbFile(const std::string& name, CDbScene& scene);
  void ReleaseSurfaces();
  void RestoreSurfaces();
  void ReleaseTextureSurfaces();
  void RestoreTextureSurfaces();
  // The texture of that name, loaded on first use and kept in the cache.
  CTexture& GetTexture(const std::string& name);

  // ---- 3D scenes ----
  // Loads the scene file (the name goes to the file opener unchanged) and
  // registers it under name; null when the file cannot be opened or read.
  // A name already registered keeps its scene: the new one is given back
  // unregistered, still owned by the renderer.
  CScene3D* LoadScene(const std::string& name, const std::string& fileName);
  CScene3D* FindScene(const std::string& name) const;
  // Unregisters and deletes the scene; false when none has that name.
  bool UnloadScene(const std::string& name);
  // The first cached material, in key order, whose own name is name.
  CMaterial* FindMaterial(const std::string& name);
  std::unique_ptr<std::istream> OpenSceneFile(const std::string& fileName) const;

  // ---- Frame of 3D drawing ----
  // Direct3D mode when a device was set up, software mode otherwise.
  bool IsHardware() const { return m_device != nullptr; }
  void BeginFrame();
  void EndFrame();
  // The depth surface of the active mode.
  CSurface* GetZBuffer();
  // The pipelines of the two modes; null puts back one that draws nothing.
  void SetMeshDrawers(IMeshDrawer* direct3D, IMeshDrawer* software);
  IMeshDrawer& ActiveDrawer() const { return IsHardware() ? *m_direct3DDrawer : *m_softwareDrawer; }
  // Viewport and projection of a camera on the Direct3D device (nothing in
  // software mode).
  void SetCameraTransforms(const CCamera& camera);
  CRasterizer& Rasterizer() { return m_rasterizer; }
  // The statistics word of the active mode's pipeline: the snapshot taken
  // at the last call, replaced by the pipeline's running count of draws.
  uint32_t GetPipelineCounter();
  // Option A of the active mode's pipeline: the render state's in Direct3D
  // mode, the software pipeline's first option byte otherwise.
  void SetPipelineOption(uint8_t value);
  uint8_t GetPipelineOption() const;

  // ---- Vertex emission ----
  // Starts a polygon of `corners` corners: the buffer is drawn first when
  // the polygon would not fit, so that no fan is ever split.
  void BeginPolygon(uint32_t corners);
  // The vertex at the cursor, for its colours and texture pairs.
  CTLVertex& CursorVertex() { return *m_cursor; }
  void SetTexCoord0(const float* uv);
  void SetTexCoord1(const float* uv);
  // The constant colour and, from its alpha byte, the constant alpha; the
  // switches stay as they are.
  void SetConstantColor(uint32_t colour) {
    constantColour = colour;
    constantAlpha = colour & 0xFF000000;
  }
  // Completes the vertex at the cursor with x, y, z, rhw, applies the
  // colour overrides, advances and turns the fan into a triangle list. A
  // vertex that would pass the buffer's end is dropped.
  void EmitVertex(const float* p);
  size_t VertexCount() const { return static_cast<size_t>(m_cursor - m_buffer.get()); }
  const CTLVertex* Vertices() const { return m_buffer.get(); }

  plat::IDevice3D* Device() const { return m_device; }
  const CRendererSetup& Setup() const { return m_setup; }
  CD3DRenderState& RenderState() { return m_state; }
  CPolygonBatch& Batch() { return m_batch; }
  CMipmapSurface& ZSurface() { return m_zSurface; }
  CDirectDrawSurface& ColourSurface() { return m_colourSurface; }
  CMaterialCache& Materials() { return m_materials; }
  const CTextureCache& Textures() const { return m_textures; }
  CTextureCache& TextureCache() { return m_textures; }
  CMeshCache& MeshCache() { return m_meshes; }
  CMeshCache& CollisionMeshCache() { return m_collisionMeshes; }
  const CTextureSettings& TextureSettings() const { return m_textureSettings; }

  uint32_t accumulatedFlags = 0;
  uint32_t constantColour = 0;
  uint32_t constantAlpha = 0;
  bool constantColourOn = false;
  bool alphaOn = false;
  // Between frame begin and frame end.
  bool inFrame = false;
  uint32_t frameState = 0;
  // Set by the software frame begin for the software pipeline.
  uint16_t softwareMask = 0;

 private:
  void ProbeDevice(plat::IDevice3D& device);
  void MakeColourSurface();
  void BeginDirect3DFrame();
  void BeginSoftwareFrame();
  void EndDirect3DFrame();
  void EndSoftwareFrame();

  struct FreeVertices {
    void operator()(CTLVertex* vertices) const { std::free(vertices); }
  };
  std::unique_ptr<CTLVertex[], FreeVertices> m_buffer;
  CTLVertex* m_cursor = nullptr;
  CTLVertex* m_fanStart = nullptr;
  plat::IDevice3D* m_device = nullptr;
  CD3DRenderState m_state;
  CPolygonBatch m_batch;
  CRendererSetup m_setup;
  CTextureSettings m_textureSettings;
  CMeshCache m_meshes;
  CMeshCache m_collisionMeshes;
  CTextureCache m_textures;
  CMaterialCache m_materials;
  // After the caches, whose meshes the scenes point into.
  std::map<std::string, std::unique_ptr<CScene3D>> m_scenes;
  std::vector<std::unique_ptr<CScene3D>> m_unregisteredScenes;
  CMipmapSurface m_zSurface;
  CDirectDrawSurface m_colourSurface;
  CRasterizer m_rasterizer;
  CNullMeshDrawer m_nullDrawer;
  // The software path's pipeline draws with the renderer's rasterizer; its
  // lists grow to the largest mesh drawn.
  CMeshPipeline m_softPipeline{1024, 1024, 8};
  CSoftMeshDrawer m_softDrawer{m_softPipeline, m_rasterizer};
  // The Direct3D path's drawer reads the scene's meshes and lights as the
  // software one does; its lists grow alike.
  CDirect3DMeshDrawer m_hardDrawer{*this, MeshSceneAdapter{MakeMeshView, MakeMeshLight}, 1024, 1024};
  IMeshDrawer* m_direct3DDrawer = &m_hardDrawer;
  IMeshDrawer* m_softwareDrawer = &m_softDrawer;
};
