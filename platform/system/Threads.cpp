#include "platform/system/Threads.h"

#include <chrono>
#include <map>

namespace plat {

struct CEvent::State {
  std::mutex mutex;
  std::condition_variable signalled;
  bool set = false;
  bool manualReset = false;
};

namespace {

std::mutex g_namedMutex;
std::map<std::string, std::weak_ptr<CEvent::State>, std::less<>> g_namedEvents;

}  // namespace

CEvent::CEvent(bool manualReset, bool initiallySet, std::string_view name) : m_name(name) {
  std::unique_lock registry(g_namedMutex, std::defer_lock);
  if (!m_name.empty()) {
    registry.lock();
    std::erase_if(g_namedEvents, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = g_namedEvents.find(m_name); it != g_namedEvents.end()) {
      m_state = it->second.lock();
      return;
    }
  }
  m_state = std::make_shared<State>();
  m_state->manualReset = manualReset;
  m_state->set = initiallySet;
  if (!m_name.empty()) g_namedEvents[m_name] = m_state;
}

// Notifying under the lock: a waiter released by this call may destroy the
// event as soon as it returns, and it cannot return before the lock is free.
void CEvent::Set() {
  std::lock_guard lock(m_state->mutex);
  m_state->set = true;
  if (m_state->manualReset) {
    m_state->signalled.notify_all();
  } else {
    m_state->signalled.notify_one();
  }
}

void CEvent::Reset() {
  std::lock_guard lock(m_state->mutex);
  m_state->set = false;
}

void CEvent::Wait() {
  std::unique_lock lock(m_state->mutex);
  m_state->signalled.wait(lock, [&] { return m_state->set; });
  if (!m_state->manualReset) m_state->set = false;
}

bool CEvent::WaitFor(uint32_t milliseconds) {
  std::unique_lock lock(m_state->mutex);
  if (!m_state->signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_state->set; })) {
    return false;
  }
  if (!m_state->manualReset) m_state->set = false;
  return true;
}

CSemaphore::CSemaphore(int initialCount, int maximumCount) : m_count(initialCount), m_maximum(maximumCount) {}

bool CSemaphore::Release(int count) {
  // Notified under the lock, as CEvent::Set and for the same reason.
  std::lock_guard lock(m_mutex);
  if (count <= 0 || count > m_maximum - m_count) return false;
  m_count += count;
  m_changed.notify_all();
  return true;
}

void CSemaphore::Wait() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_count > 0; });
  --m_count;
}

bool CSemaphore::WaitFor(uint32_t milliseconds) {
  std::unique_lock lock(m_mutex);
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_count > 0; })) {
    return false;
  }
  --m_count;
  return true;
}

CPeriodicTimer::~CPeriodicTimer() { Stop(); }

bool CPeriodicTimer::Start(uint32_t periodMilliseconds, std::function<void()> callback) {
  if (periodMilliseconds == 0 || IsRunning() || m_thread.get_id() == std::this_thread::get_id()) return false;
  Stop();  // joins a thread that was stopped from its own callback
  std::lock_guard lock(m_mutex);
  m_stop = false;
  m_thread = std::thread(&CPeriodicTimer::Run, this, periodMilliseconds, std::move(callback));
  return true;
}

void CPeriodicTimer::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_stopRequested.notify_all();
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool CPeriodicTimer::IsRunning() const {
  std::lock_guard lock(m_mutex);
  return !m_stop;
}

void CPeriodicTimer::Run(uint32_t periodMilliseconds, std::function<void()> callback) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(periodMilliseconds);
  auto next = Clock::now() + period;
  std::unique_lock lock(m_mutex);
  while (!m_stopRequested.wait_until(lock, next, [&] { return m_stop; })) {
    lock.unlock();
    callback();
    lock.lock();
    next += period;
    const auto now = Clock::now();
    if (next < now) next = now + period;
  }
}

}  // namespace plat
