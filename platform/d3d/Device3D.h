#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A Direct3D-like device of our own with the subset the engine draws with:
// pre-transformed triangle lists, one texture stage, blending, the alpha and
// depth tests, point and linear filtering, wrap and clamp addressing. States,
// operations and arguments keep their Direct3D numbers so that call sites
// read like the engine's device code.
namespace plat {

// The engine's one vertex layout: position, reciprocal of w, two colours
// and two texture pairs (flexible vertex format 0x2C4).
struct TLVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 0.0f;
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
};
static_assert(sizeof(TLVertex) == 40);

constexpr uint32_t D3DFVF_TLVERTEX = 0x2C4;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr uint32_t D3DDP_DONOTLIGHT = 0x10;
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

enum D3DRenderState : uint32_t {
  D3DRS_TEXTUREPERSPECTIVE = 4,
  D3DRS_ZENABLE = 7,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_TEXTUREFACTOR = 60,
};
constexpr uint32_t kRenderStateCount = 64;

enum D3DBlend : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum D3DCmpFunc : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CCW = 3;

enum D3DStageState : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
};
constexpr uint32_t kStageStateCount = 24;
constexpr uint32_t kStageCount = 3;

enum D3DTextureOp : uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
};

enum D3DTextureArg : uint32_t {
  D3DTA_DIFFUSE = 0,
  D3DTA_CURRENT = 1,
  D3DTA_TEXTURE = 2,
  D3DTA_TFACTOR = 3,
};

constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTFG_POINT = 1;
constexpr uint32_t D3DTFG_LINEAR = 2;

// Capability bits the renderer's probe reads.
constexpr uint32_t D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr uint32_t D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr uint32_t D3DPBLENDCAPS_BOTHSRCALPHA = 0x800;
constexpr uint32_t D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000;
constexpr uint32_t D3DPCMPCAPS_NEVER = 0x1;
constexpr uint32_t D3DPCMPCAPS_LESS = 0x2;
constexpr uint32_t D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT = 0x80000;

// What the device can do for triangles, and who made the adapter.
struct DeviceCaps {
  uint32_t sourceBlendCaps = 0;
  uint32_t destinationBlendCaps = 0;
  uint32_t alphaCompareCaps = 0;
  uint32_t rasterCaps = 0;
  uint32_t vendorId = 0;
};

// A texture the device samples: 32-bit a8r8g8b8 texels, rows of `width`.
// Writers lock it, fill the texels and unlock; each unlock counts as one
// upload, so that a device, or a test, can tell how often it was written.
class DeviceTexture {
 public:
  DeviceTexture(uint32_t w, uint32_t h) : m_width(w), m_height(h), m_texels(size_t{w} * h) {}

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  uint32_t* Lock() { return m_texels.data(); }
  void Unlock() { ++m_uploads; }
  const uint32_t* Texels() const { return m_texels.data(); }
  uint64_t Uploads() const { return m_uploads; }

 private:
  uint32_t m_width;
  uint32_t m_height;
  std::vector<uint32_t> m_texels;
  uint64_t m_uploads = 0;
};

struct DeviceViewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The transforms a device keeps: world, view and projection (types 1 to 3).
// Draws take transformed vertices, so none of them moves a pixel.
constexpr uint32_t kTransformCount = 4;
using DeviceMatrix = std::array<float, 16>;

// Every state a draw depends on.
struct DeviceState {
  std::array<uint32_t, kRenderStateCount> render{};
  std::array<std::array<uint32_t, kStageStateCount>, kStageCount> stage{};
  const DeviceTexture* texture = nullptr;
  DeviceViewport viewport;
  std::array<DeviceMatrix, kTransformCount> transforms{};

  // The values a freshly made device starts with.
  DeviceState();
  uint32_t Stage0(uint32_t type) const { return stage[0][type]; }
};

class IDevice3D {
 public:
  virtual ~IDevice3D() = default;

  const DeviceCaps& Caps() const { return m_caps; }
  const DeviceState& State() const { return m_state; }

  // Unknown state numbers are ignored, as the engine's calls never check.
  virtual void SetRenderState(uint32_t state, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const;
  virtual void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  // Only stage 0 samples; a texture on another stage is ignored.
  virtual void SetTexture(uint32_t stage, const DeviceTexture* texture);
  virtual void SetViewport(const DeviceViewport& viewport);
  // Row-major; false for an unknown type.
  virtual bool SetTransform(uint32_t type, const DeviceMatrix& matrix);
  virtual void Clear(uint32_t flags, uint32_t argb, float z) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  // Triangle lists of TLVertex only; anything else draws nothing.
  virtual void DrawPrimitive(uint32_t type, uint32_t vertexFormat, const TLVertex* vertices, uint32_t count,
                             uint32_t flags) = 0;

 protected:
  explicit IDevice3D(const DeviceCaps& caps) : m_caps(caps) {}

  DeviceCaps m_caps;
  DeviceState m_state;
};

// The capabilities both backends report: every blend the engine asks for,
// every alpha comparison and order-independent translucency.
DeviceCaps FullCaps();

}  // namespace plat
