#include "platform/system/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// The thread runs while there are events; it is started again by the next
// event after it ended.
class CTimerThread {
 public:
  uint32_t SetEvent(uint32_t period, TimerCallback callback) {
    std::lock_guard lock(m_lock);
    const uint32_t id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    const auto every = std::chrono::milliseconds(period);
    m_events[id] = {every, Clock::now() + every, std::make_shared<TimerCallback>(std::move(callback))};
    if (!m_running) {
      m_running = true;
      m_thread = std::thread(&CTimerThread::Run, this);
    }
    m_changed.notify_all();
    return id;
  }

  bool KillEvent(uint32_t id) {
    std::unique_lock lock(m_lock);
    if (m_events.erase(id) == 0) return false;
    m_changed.notify_all();
    if (std::this_thread::get_id() != m_thread.get_id()) {
      m_changed.wait(lock, [&] { return m_current != id; });
    }
    return true;
  }

 private:
  struct Event {
    Clock::duration period;
    Clock::time_point due;
    std::shared_ptr<TimerCallback> callback;
  };

  void Run() {
    std::unique_lock lock(m_lock);
    while (!m_events.empty()) {
      auto next = m_events.begin();
      for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->second.due < next->second.due) next = it;
      }
      const Clock::time_point now = Clock::now();
      if (now < next->second.due) {
        // A copy: the event may be killed, and its record freed, during the wait.
        const Clock::time_point due = next->second.due;
        m_changed.wait_until(lock, due);
        continue;
      }
      Event& event = next->second;
      event.due += event.period;
      if (event.due < now) event.due = now + event.period;
      const std::shared_ptr<TimerCallback> callback = event.callback;
      m_current = next->first;
      lock.unlock();
      (*callback)();
      lock.lock();
      m_current = 0;
      m_changed.notify_all();
    }
    // Detached on its way out: nobody needs to join a thread that ends with no work.
    m_running = false;
    m_thread.detach();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<uint32_t, Event> m_events;
  uint32_t m_nextId = 1;
  uint32_t m_current = 0;
  bool m_running = false;
  std::thread m_thread;
};

// Never destroyed: events may still be killed by objects destroyed at exit.
CTimerThread& TimerThread() {
  static auto* timer = new CTimerThread;
  return *timer;
}

}  // namespace

uint32_t TimerSetEvent(uint32_t periodMilliseconds, TimerCallback callback) {
  if (periodMilliseconds == 0 || !callback) return 0;
  return TimerThread().SetEvent(periodMilliseconds, std::move(callback));
}

bool TimerKillEvent(uint32_t id) { return TimerThread().KillEvent(id); }

}  // namespace plat
