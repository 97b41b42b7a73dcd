/*
 * Stands in for a window by keeping its state in memory. Present converts each accepted frame into
 * m_last, from which ReadFrame copies, and events wait in a queue that NextEvent empties from the
 * front. Present needs an open display, and a lost target refuses frames until Restore.
 */
#include "platform/display/HeadlessDisplay.h"

namespace plat {

namespace {

// The sizes the game offers, at both depths it draws in.
std::vector<DisplayMode> StandardModes() {
  std::vector<DisplayMode> modes;
  for (const auto& [width, height] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
    modes.push_back({width, height, 16});
    modes.push_back({width, height, 32});
  }
  return modes;
}

}  // namespace

HeadlessDisplay::HeadlessDisplay() : m_modes(StandardModes()) {}

bool HeadlessDisplay::Open(const WindowShape& shape) {
  if (shape.width <= 0 || shape.height <= 0) return false;
  // Reshaping an open window queues no event, while opening again after Close queues Activated
  // once more.
  const bool first = !m_open;
  m_shape = shape;
  m_open = true;
  ++m_openCount;
  if (first) m_events.push_back(DisplayEvent::Activated);
  return true;
}

void HeadlessDisplay::Close() {
  // The last frame and the counters stay, so ReadFrame still answers after a close.
  m_open = false;
  m_events.clear();
}

PresentResult HeadlessDisplay::Present(const Frame& frame) {
  if (!m_open || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    return PresentResult::Failed;
  }
  if (m_lost) return PresentResult::Lost;
  m_last.width = frame.width;
  m_last.height = frame.height;
  m_last.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  ConvertFrameToXrgb(frame, m_last.pixels.data());
  ++m_flips;
  return PresentResult::Shown;
}

bool HeadlessDisplay::Restore() {
  // Only a restore that ends a real loss is counted.
  if (m_lost) ++m_restores;
  m_lost = false;
  return m_open;
}

void HeadlessDisplay::WaitForRefresh() { ++m_refreshWaits; }

std::optional<DisplayEvent> HeadlessDisplay::NextEvent() {
  if (m_events.empty()) return std::nullopt;
  const DisplayEvent event = m_events.front();
  m_events.pop_front();
  return event;
}

bool HeadlessDisplay::ReadFrame(FrameImage& image) {
  // The flip count doubles as the sign that m_last holds a frame.
  if (m_flips == 0) return false;
  image = m_last;
  return true;
}

}  // namespace plat
