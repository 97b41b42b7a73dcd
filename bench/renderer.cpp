// The polygon batch (quads sorted by depth, bound by material and turned
// into triangle lists) and the software 3D device (a full-screen textured,
// blended, depth-tested quad at 1024x768, and a panorama's face as the
// hardware mode draws it), each beside a memcpy of the
// 1024x768 frame in the same run; the device's Clear of that frame beside
// a memset of its bytes. The quad (its colour modulated by the vertex
// colours, or the texel alone) and 10,000 small triangles heaped eleven
// deep in random order (depth-tested, with or without the blend) also
// beside Mesa's llvmpipe on one thread drawing the same triangles with the
// same states.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/NullDevice.h"
#include "platform/d3d/SoftwareDevice.h"
#include "render3d/Renderer3D.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void FrameMemcpy(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * 4;
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(FrameMemcpy);

void BatchFlush(benchmark::State& state) {
  NullDevice device;
  CRenderer3D renderer;
  CRendererSetup setup;
  setup.device = &device;
  renderer.InitDevice(setup);
  std::vector<CMaterial> materials(8);
  CPolygonBatch& batch = renderer.Batch();
  std::mt19937 random(1);
  std::uniform_real_distribution<float> depth(0.01f, 1.0f);
  const int polygons = static_cast<int>(state.range(0));
  for (auto _ : state) {
    batch.Clear();
    for (int i = 0; i < polygons; ++i) {
      batch.BeginPolygon(&materials[i % materials.size()]);
      const float rhw = depth(random);
      for (int corner = 0; corner < 4; ++corner) {
        CBatchVertex vertex;
        vertex.x = static_cast<float>(corner & 1) * 10.0f;
        vertex.y = static_cast<float>(corner >> 1) * 10.0f;
        vertex.rhw = rhw;
        batch.AddCorner(vertex, 0);
      }
      batch.EndPolygon();
    }
    batch.FlushDeferredPolygons();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * polygons);
}
// The time per quad should not grow with the count.
BENCHMARK(BatchFlush)->Arg(1000)->Arg(20000)->Arg(100000);

// A 256x256 texture of half-transparent noise, and the full-screen quad
// over it: two texture repeats each way, four vertex colours, nearer at the
// left than at the right (so the perspective correction has work to do).
std::vector<uint32_t> QuadTexels() {
  std::vector<uint32_t> texels(256 * 256);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0x80000000 | (i * 2654435761u >> 8);
  return texels;
}

std::vector<plat::TLVertex> QuadTriangles() {
  const float w = kWidth, h = kHeight;
  const plat::TLVertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                     {w, 0, 0.5f, 0.5f, 0xFFFF8080, 0, 2, 0},
                                     {w, h, 0.5f, 0.5f, 0xFF8080FF, 0, 2, 2},
                                     {0, h, 0.5f, 1, 0xFF80FF80, 0, 0, 2}};
  return {corners[0], corners[1], corners[2], corners[2], corners[0], corners[3]};
}

// What a device benchmark draws: the triangles, the filter and the stage
// (the colour modulated by the vertex colours, or the texel alone), whether
// the source's alpha blends over the target; the depth test always.
struct DeviceDraw {
  std::vector<plat::TLVertex> triangles;
  bool linear = false;
  bool texelAlone = false;
  bool blend = true;
};

// The quad: arguments are the filter (1 linear) and the stage (1 the texel
// alone).
DeviceDraw QuadDraw(const benchmark::State& state) {
  return {QuadTriangles(), state.range(0) != 0, state.range(1) != 0, true};
}

// 10,000 right triangles with sides of 12 pixels over 256 x 256 pixels,
// about eleven deep, each at a random depth and drawn in random order, with
// the texture point-sampled and modulated by the vertex colours; the
// argument is the blend.
DeviceDraw SmallTrianglesDraw(const benchmark::State& state) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> place(0.0f, 244.0f), depth(0.05f, 0.95f), texture(0.0f, 1.0f);
  DeviceDraw draw{{}, false, false, state.range(0) != 0};
  for (int i = 0; i < 10000; ++i) {
    const float x = 384 + place(random), y = 256 + place(random), z = depth(random);
    const float u = texture(random), v = texture(random), rhw = 1.0f / (1.0f + z);
    const uint32_t colour = 0xC0000000 | (random() & 0x3F3F3F) | 0x808080;
    draw.triangles.push_back({x, y, z, rhw, colour, 0, u, v});
    draw.triangles.push_back({x + 12, y, z, rhw, colour, 0, u + 0.05f, v});
    draw.triangles.push_back({x, y + 12, z, rhw, colour, 0, u, v + 0.05f});
  }
  return draw;
}

void SoftwareDeviceDraw(benchmark::State& state, const DeviceDraw& draw) {
  using namespace plat;
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight, 0x00405060);
  SoftwareDevice device([&] { return RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; });
  DeviceTexture texture(256, 256);
  const std::vector<uint32_t> texels = QuadTexels();
  std::memcpy(texture.Lock(), texels.data(), texels.size() * 4);
  device.SetTexture(0, &texture);
  device.SetTextureStageState(0, D3DTSS_COLOROP, draw.texelAlone ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, draw.linear ? D3DTFG_LINEAR : D3DTFG_POINT);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, draw.blend);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device.SetRenderState(D3DRS_ZENABLE, 1);
  const std::vector<TLVertex>& list = draw.triangles;
  for (auto _ : state) {
    device.BeginScene();
    device.Clear(D3DCLEAR_ZBUFFER, 0, 1.0f);
    device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list.data(), static_cast<uint32_t>(list.size()), 0);
    device.EndScene();
    benchmark::DoNotOptimize(frame.data());
  }
}

void SoftwareDeviceQuad(benchmark::State& state) {
  SoftwareDeviceDraw(state, QuadDraw(state));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(SoftwareDeviceQuad)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void SoftwareDeviceSmallTriangles(benchmark::State& state) { SoftwareDeviceDraw(state, SmallTrianglesDraw(state)); }
BENCHMARK(SoftwareDeviceSmallTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A panorama's face as the hardware mode draws it over the whole frame: a
// 1024x1024 opaque texture whose top-left 768x768 holds the face, filtered
// linearly, the texel alone over the target by its alpha, alpha-tested,
// without depth; turned away to the right, so the perspective bends it.
void SoftwareDevicePanoramaFace(benchmark::State& state) {
  using namespace plat;
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight, 0x00405060);
  SoftwareDevice device([&] { return RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; });
  DeviceTexture texture(1024, 1024);
  uint32_t* texels = texture.Lock();
  for (uint32_t i = 0; i < 1024 * 1024; ++i) texels[i] = 0xFF000000 | (i * 2654435761u >> 8);
  device.SetTexture(0, &texture);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device.SetRenderState(D3DRS_ALPHAREF, 1);
  device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const float w = kWidth, h = kHeight, face = 0.75f;
  const TLVertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                               {w, 0, 0.5f, 0.6f, 0xFFFFFFFF, 0, face, 0},
                               {w, h, 0.5f, 0.6f, 0xFFFFFFFF, 0, face, face},
                               {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 0, face}};
  const TLVertex triangles[6] = {corners[0], corners[1], corners[2], corners[2], corners[0], corners[3]};
  for (auto _ : state) {
    device.BeginScene();
    device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, triangles, 6, 0);
    device.EndScene();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(SoftwareDevicePanoramaFace)->Unit(benchmark::kMillisecond);

void SoftwareDeviceClear(benchmark::State& state) {
  using namespace plat;
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight, 0x00405060);
  SoftwareDevice device([&] { return RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; });
  for (auto _ : state) {
    device.Clear(D3DCLEAR_TARGET, 0x00102030, 1.0f);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(SoftwareDeviceClear);

void FrameMemset(benchmark::State& state) {
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight, 0x00405060);
  for (auto _ : state) {
    std::memset(frame.data(), 0x30, frame.size() * 4);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(FrameMemset);

// An OpenGL context of Mesa's software rasterizer without a window, drawing
// into a 1024x768 buffer of its own; llvmpipe renders in the calling thread.
class Llvmpipe {
 public:
  Llvmpipe() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    const auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay == nullptr) return;
    m_display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) return;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                             EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(m_display, wanted, &config, 1, &count) || count == 0) return;
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    m_surface = eglCreatePbufferSurface(m_display, config, size);
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
    m_ready = m_surface != EGL_NO_SURFACE && m_context != EGL_NO_CONTEXT &&
              eglMakeCurrent(m_display, m_surface, m_surface, m_context);
  }
  ~Llvmpipe() {
    if (m_display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
    if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
    eglTerminate(m_display);
  }
  Llvmpipe(const Llvmpipe&) = delete;
  Llvmpipe& operator=(const Llvmpipe&) = delete;

  bool Ready() const { return m_ready; }
  bool IsLlvmpipe() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
  }

 private:
  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLSurface m_surface = EGL_NO_SURFACE;
  EGLContext m_context = EGL_NO_CONTEXT;
  bool m_ready = false;
};

// A pre-transformed vertex as OpenGL takes it: the screen position back in
// clip space with w = 1 / rhw, so that llvmpipe corrects the perspective
// of the texture pairs and colours as the device does.
void EmitVertex(const plat::TLVertex& v) {
  const float w = 1.0f / v.rhw;
  glColor4ub(static_cast<GLubyte>(v.diffuse >> 16), static_cast<GLubyte>(v.diffuse >> 8),
             static_cast<GLubyte>(v.diffuse), static_cast<GLubyte>(v.diffuse >> 24));
  glTexCoord2f(v.u0, v.v0);
  const float x = v.x / (kWidth / 2.0f) - 1.0f, y = 1.0f - v.y / (kHeight / 2.0f), z = 2.0f * v.z - 1.0f;
  glVertex4f(x * w, y * w, z * w, w);
}

void LlvmpipeFrame(const DeviceDraw& draw) {
  glClear(GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  for (const plat::TLVertex& v : draw.triangles) EmitVertex(v);
  glEnd();
  glFinish();
}

void LlvmpipeDraw(benchmark::State& state, const DeviceDraw& draw) {
  Llvmpipe gl;
  if (!gl.Ready() || !gl.IsLlvmpipe()) {
    state.SkipWithError("no llvmpipe context");
    return;
  }
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0x40 / 255.0f, 0x50 / 255.0f, 0x60 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<uint32_t> texels = QuadTexels();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  const GLint filter = draw.linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, draw.texelAlone ? GL_REPLACE : GL_MODULATE);
  if (draw.blend) glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // llvmpipe compiles its shaders for the state on a context's first draw:
  // that draw is left out of the timing, which would otherwise be all of it
  // when a loaded machine lets the benchmark run a single iteration.
  LlvmpipeFrame(draw);
  for (auto _ : state) LlvmpipeFrame(draw);
  glDeleteTextures(1, &texture);
}

void LlvmpipeQuad(benchmark::State& state) {
  LlvmpipeDraw(state, QuadDraw(state));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(LlvmpipeQuad)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void LlvmpipeSmallTriangles(benchmark::State& state) { LlvmpipeDraw(state, SmallTrianglesDraw(state)); }
BENCHMARK(LlvmpipeSmallTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
