#include "platform/system/Threads.h"

#include <chrono>
#include <map>

namespace plat {

// A Set must release the threads waiting at that moment even when another
// Set or a Reset comes before they run: a manual-reset event counts its Sets,
// and an auto-reset event hands each Set to one waiter as a release of its own.
struct CEvent::State {
  std::mutex mutex;
  std::condition_variable signalled;
  bool set = false;
  bool manualReset = false;
  uint64_t sets = 0;  // manual reset: Sets so far
  int waiters = 0;    // threads waiting
  int releases = 0;   // auto reset: Sets handed to waiters, not yet taken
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
  if (m_state->manualReset) {
    m_state->set = true;
    ++m_state->sets;
    m_state->signalled.notify_all();
  } else if (m_state->waiters > m_state->releases) {
    ++m_state->releases;
    m_state->signalled.notify_one();
  } else {
    m_state->set = true;
  }
}

void CEvent::Reset() {
  std::lock_guard lock(m_state->mutex);
  m_state->set = false;
}

int CEvent::WaitingThreads() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->waiters;
}

void CEvent::Wait() { WaitOrTimeOut(std::nullopt); }

bool CEvent::WaitFor(uint32_t milliseconds) { return WaitOrTimeOut(milliseconds); }

bool CEvent::WaitOrTimeOut(std::optional<uint32_t> milliseconds) {
  State& state = *m_state;
  std::unique_lock lock(state.mutex);
  const auto waitUntil = [&](auto released) {
    if (!milliseconds) {
      state.signalled.wait(lock, released);
      return true;
    }
    return state.signalled.wait_for(lock, std::chrono::milliseconds(*milliseconds), released);
  };
  if (state.manualReset) {
    const uint64_t setsBefore = state.sets;
    ++state.waiters;
    const bool released = waitUntil([&] { return state.set || state.sets != setsBefore; });
    --state.waiters;
    return released;
  }
  if (state.set) {
    state.set = false;
    return true;
  }
  ++state.waiters;
  const bool released = waitUntil([&] { return state.releases > 0; });
  --state.waiters;
  if (released) --state.releases;
  return released;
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
