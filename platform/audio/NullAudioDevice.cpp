#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <utility>

#include "platform/system/Time.h"

namespace plat {

CNullAudioDevice::CNullAudioDevice() = default;

CNullAudioDevice::~CNullAudioDevice() { StopRealTime(); }

void CNullAudioDevice::Pump(uint32_t frames) {
  m_block.resize(size_t(frames) * 2);
  m_mixer->Mix(m_block.data(), frames);
  if (m_capture) m_output.insert(m_output.end(), m_block.begin(), m_block.end());
}

std::vector<int16_t> CNullAudioDevice::TakeOutput() { return std::exchange(m_output, {}); }

// Each tick mixes the frames the clock says are due, so the output keeps
// the real rate whatever the tick's rounding or lateness.
void CNullAudioDevice::StartRealTime(uint32_t blockFrames) {
  const uint32_t rate = GetPrimaryFormat().rate;
  const uint32_t period = std::max<uint32_t>(1, blockFrames * 1000 / rate);
  const double start = ClockSeconds();
  m_clock.Start(period, [this, start, rate, mixed = uint64_t(0)]() mutable {
    const auto due = uint64_t((ClockSeconds() - start) * rate);
    if (due > mixed) Pump(uint32_t(std::min<uint64_t>(due - mixed, rate)));
    mixed = due;
  });
}

void CNullAudioDevice::StopRealTime() { m_clock.Stop(); }

}  // namespace plat
