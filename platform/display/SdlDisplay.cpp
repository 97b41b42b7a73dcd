#include "platform/display/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/display/GraphicsDevice.h"
#include "platform/display/LostDisplay.h"
#include "platform/system/Messages.h"
#include "platform/system/VideoDriver.h"

namespace plat {

namespace {

bool IsScreenlessDriver(const char* driver) { return driver == nullptr || IsHeadlessVideoDriver(driver); }

Uint32 TextureFormat(FrameLayout layout) {
  switch (layout) {
    case FrameLayout::R5G6B5: return SDL_PIXELFORMAT_RGB565;
    case FrameLayout::R5G5B5: return SDL_PIXELFORMAT_RGB555;
    case FrameLayout::B8G8R8: return SDL_PIXELFORMAT_BGR24;
    case FrameLayout::X8R8G8B8: break;
  }
  return SDL_PIXELFORMAT_RGB888;
}

// OpenGL drawn by the processor (Mesa's llvmpipe or softpipe: a machine
// without a graphics driver, or Xvfb) spends a pool of threads and two more
// copies on every present, where SDL's software renderer copies the frame
// into the window once. The renderer's context is current after its creation.
bool DrawsWithTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (std::strstr(name, software) != nullptr) return true;
  }
  return false;
}

}  // namespace

// A screenless driver asked for by name is known before SDL's video starts,
// which loads and probes the input devices for nothing.
std::unique_ptr<SdlDisplay> SdlDisplay::Create() {
  if (IsHeadlessVideoDriverRequested() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  if (IsScreenlessDriver(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  EndProcessOnLostDisplay();
  return std::unique_ptr<SdlDisplay>(new SdlDisplay);
}

SdlDisplay::SdlDisplay() {
  m_listener = AddEventListener([this](const SDL_Event& event) { OnEvent(event); });
}

SdlDisplay::~SdlDisplay() {
  RemoveEventListener(m_listener);
  Close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DisplayMode SdlDisplay::DesktopMode() const {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  const int bits = SDL_BITSPERPIXEL(mode.format);
  return {mode.w, mode.h, bits > 16 ? 32 : bits};
}

std::vector<DisplayMode> SdlDisplay::Modes() const {
  // Frames are scaled to the desktop, so every size the game knows can be
  // shown full screen; sizes larger than the desktop would not fit a window.
  const DisplayMode desktop = DesktopMode();
  std::vector<DisplayMode> modes;
  for (const auto& [width, height] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
    if (width > desktop.width || height > desktop.height) continue;
    modes.push_back({width, height, 16});
    modes.push_back({width, height, 32});
  }
  return modes;
}

// A renderer the player named (SDL_RENDER_DRIVER) is kept as it is. SDL's
// software renderer then shows the window's own picture memory, not an
// OpenGL texture of it. On a machine without a graphics device OpenGL is not
// even tried: its probe would map Mesa and its shader compiler (tens of
// megabytes) into the game to learn what the missing device already says.
bool SdlDisplay::MakeRenderer() {
  const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (named || HasGraphicsDevice()) {
    m_renderer = SDL_CreateRenderer(m_window, -1, m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  }
  if (m_renderer != nullptr && !named && DrawsWithTheProcessor(m_renderer)) {
    SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
  }
  if (m_renderer == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  }
  return m_renderer != nullptr;
}

bool SdlDisplay::Open(const WindowShape& shape) {
  if (shape.width <= 0 || shape.height <= 0) return false;
  if (m_window == nullptr) {
    const Uint32 border = shape.fullScreen ? SDL_WINDOW_BORDERLESS : 0;
    m_window = SDL_CreateWindow(shape.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                shape.width, shape.height, SDL_WINDOW_SHOWN | border);
    if (m_window == nullptr) return false;
    if (!MakeRenderer()) {
      Close();
      return false;
    }
    // The engine draws its own cursor and the game is watched, not idled.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
  } else {
    SDL_SetWindowTitle(m_window, shape.title.c_str());
  }
  Place(shape);
  SDL_RenderSetLogicalSize(m_renderer, shape.width, shape.height);
  SDL_RaiseWindow(m_window);
  m_redraw = true;
  return true;
}

// Full screen is a borderless window over the whole display, made so by its
// own geometry rather than asked of a window manager: without one, or with
// one that ignores the request, SDL would take the window for display-sized
// while it kept its old size, and show a crop of the enlarged picture. The
// logical size scales the frame to the window, keeping its proportions.
void SdlDisplay::Place(const WindowShape& shape) {
  SDL_Rect bounds{};
  if (shape.fullScreen && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &bounds) == 0) {
    SDL_SetWindowBordered(m_window, SDL_FALSE);
    SDL_SetWindowSize(m_window, bounds.w, bounds.h);
    SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
    return;
  }
  // A window of a new size is centred again, as it was when it was made: a
  // new size kept at the old top-left corner leaves it off-centre. One of
  // the same size stays where the player put it.
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(m_window, &width, &height);
  SDL_SetWindowBordered(m_window, SDL_TRUE);
  SDL_SetWindowSize(m_window, shape.width, shape.height);
  if (width != shape.width || height != shape.height) {
    const int display = SDL_GetWindowDisplayIndex(m_window);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  KeepInsideUsableBounds();
}

// The top-left corner is pushed inside the desktop's usable area; the size stays.
void SdlDisplay::KeepInsideUsableBounds() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(m_window), &usable) != 0) return;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(m_window, &x, &y);
  SDL_SetWindowPosition(m_window, std::max(x, usable.x), std::max(y, usable.y));
}

void SdlDisplay::Close() {
  DestroyTexture();
  if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
  if (m_window != nullptr) SDL_DestroyWindow(m_window);
  m_renderer = nullptr;
  m_window = nullptr;
  std::lock_guard lock(m_mutex);
  m_events.clear();
}

void SdlDisplay::SetTitle(const std::string& title) {
  if (m_window != nullptr) SDL_SetWindowTitle(m_window, title.c_str());
}

void SdlDisplay::SetVSync(bool vsync) {
  m_vsync = vsync;
  if (m_renderer != nullptr) SDL_RenderSetVSync(m_renderer, vsync ? 1 : 0);
}

bool SdlDisplay::RendererWaitsForRefresh() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// A display that does not say its rate is taken as the common 60 Hz.
std::chrono::steady_clock::duration SdlDisplay::RefreshPeriod() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(m_window);
  const int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : 60;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

// Renderers that cannot wait for the refresh (SDL's software one) would
// show a still screen as often as the processor allows: presents are
// spaced by the refresh period instead, on a steady beat.
void SdlDisplay::SpacePresents() {
  if (m_vsync && !RendererWaitsForRefresh()) WaitForRefresh();
}

void SdlDisplay::WaitForRefresh() {
  const auto now = std::chrono::steady_clock::now();
  if (m_nextPresent > now) std::this_thread::sleep_until(m_nextPresent);
  m_nextPresent = std::max(now, m_nextPresent) + RefreshPeriod();
}

void SdlDisplay::DestroyTexture() {
  if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
  m_texture = nullptr;
}

bool SdlDisplay::EnsureTexture(const Frame& frame) {
  if (m_texture != nullptr && m_textureWidth == frame.width && m_textureHeight == frame.height &&
      m_textureLayout == frame.layout) {
    return true;
  }
  DestroyTexture();
  m_texture = SDL_CreateTexture(m_renderer, TextureFormat(frame.layout), SDL_TEXTUREACCESS_STREAMING,
                                frame.width, frame.height);
  m_textureWidth = frame.width;
  m_textureHeight = frame.height;
  m_textureLayout = frame.layout;
  return m_texture != nullptr;
}

void SdlDisplay::DrawTexture() {
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  const SDL_Rect placed{0, 0, m_textureWidth, m_textureHeight};
  SDL_RenderCopy(m_renderer, m_texture, nullptr, &placed);
}

PresentResult SdlDisplay::Present(const Frame& frame) {
  if (m_renderer == nullptr || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    return PresentResult::Failed;
  }
  if (m_lost) return PresentResult::Lost;
  // The frame the window shows already is not shown again, but its present
  // still takes a refresh, as the engine's frame expects.
  if (!m_redraw.exchange(false) && m_shown.Matches(frame)) {
    ++m_skipped;
    if (m_vsync) WaitForRefresh();
    return PresentResult::Shown;
  }
  m_shown.Forget();
  if (!EnsureTexture(frame) || SDL_UpdateTexture(m_texture, nullptr, frame.pixels, frame.pitchBytes) != 0) {
    return PresentResult::Failed;
  }
  DrawTexture();
  SpacePresents();
  SDL_RenderPresent(m_renderer);
  // A present that waited for the refresh sets the beat the skipped ones keep.
  if (m_vsync && RendererWaitsForRefresh()) m_nextPresent = std::chrono::steady_clock::now() + RefreshPeriod();
  m_shown.Keep(frame);
  ++m_presented;
  return PresentResult::Shown;
}

bool SdlDisplay::Restore() {
  if (!m_lost) return m_renderer != nullptr;
  // The textures of a reset renderer are gone; the next frame makes its own.
  DestroyTexture();
  m_redraw = true;
  m_lost = false;
  return m_renderer != nullptr;
}

void SdlDisplay::Queue(DisplayEvent event) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(event);
}

void SdlDisplay::OnEvent(const SDL_Event& event) {
  if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    m_lost = true;
    return;
  }
  if (event.type != SDL_WINDOWEVENT || m_window == nullptr ||
      event.window.windowID != SDL_GetWindowID(m_window)) {
    return;
  }
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(DisplayEvent::Activated); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Queue(DisplayEvent::Deactivated); break;
    case SDL_WINDOWEVENT_MINIMIZED: Queue(DisplayEvent::Minimized); break;
    case SDL_WINDOWEVENT_RESTORED:
      m_redraw = true;
      Queue(DisplayEvent::Restored);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      m_redraw = true;
      Queue(DisplayEvent::Exposed);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN: m_redraw = true; break;
    case SDL_WINDOWEVENT_CLOSE: Queue(DisplayEvent::CloseRequested); break;
    default: break;
  }
}

std::optional<DisplayEvent> SdlDisplay::NextEvent() {
  std::lock_guard lock(m_mutex);
  if (m_events.empty()) return std::nullopt;
  const DisplayEvent event = m_events.front();
  m_events.pop_front();
  return event;
}

bool SdlDisplay::ReadFrame(FrameImage& image) {
  if (m_texture == nullptr) return false;
  // Drawn again without presenting: after a present the renderer's buffer
  // need not hold the frame any more.
  DrawTexture();
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) return false;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB888, image.pixels.data(), width * 4) != 0) {
    return false;
  }
  for (uint32_t& pixel : image.pixels) pixel &= 0x00FFFFFF;
  return true;
}

}  // namespace plat
