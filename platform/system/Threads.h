#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// Events, semaphores and a periodic timer thread for the sound and movie
// code, over the standard primitives. Plain locks and threads are std::mutex
// and std::thread.
namespace plat {

// A signalled/unsignalled flag that threads wait on. A manual-reset event
// stays signalled until Reset and releases every waiter; an auto-reset event
// releases one waiter and resets itself. Events created with the same
// non-empty name share one state (the creation arguments of a later one are
// ignored), so two parts of the process can meet by name.
class CEvent {
 public:
  explicit CEvent(bool manualReset, bool initiallySet = false, std::string_view name = {});

  void Set();
  void Reset();
  void Wait();
  // False when the time ran out before the event was signalled.
  bool WaitFor(uint32_t milliseconds);

  const std::string& Name() const { return m_name; }
  // The threads blocked in Wait or WaitFor at this moment.
  int WaitingThreads() const;

  struct State;  // shared by the events of one name

 private:
  // Without a time, waits until signalled.
  bool WaitOrTimeOut(std::optional<uint32_t> milliseconds);

  std::shared_ptr<State> m_state;
  std::string m_name;
};

// A counting semaphore with a maximum count.
class CSemaphore {
 public:
  CSemaphore(int initialCount, int maximumCount);

  // Adds `count`; refused (false, nothing changes) when it would pass the maximum.
  bool Release(int count = 1);
  void Wait();
  bool WaitFor(uint32_t milliseconds);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count;
  const int m_maximum;
};

// A thread that calls a function every `period` milliseconds until stopped.
// It may be stopped from its own callback, but not destroyed there: the
// thread still runs on its members after the callback returns.
// Periods are counted from the start, not from the end of each call, so the
// rate does not drift; a late call does not cause a burst of catch-up calls.
class CPeriodicTimer {
 public:
  CPeriodicTimer() = default;
  CPeriodicTimer(const CPeriodicTimer&) = delete;
  CPeriodicTimer& operator=(const CPeriodicTimer&) = delete;
  ~CPeriodicTimer();

  // False when the timer already runs, the period is 0, or it is called
  // from the timer's own callback (that thread is still running it).
  bool Start(uint32_t periodMilliseconds, std::function<void()> callback);
  // Waits for a call in progress to end; from inside the callback it only
  // asks the thread to end after that call.
  void Stop();
  bool IsRunning() const;

 private:
  void Run(uint32_t periodMilliseconds, std::function<void()> callback);

  mutable std::mutex m_mutex;
  std::condition_variable m_stopRequested;
  bool m_stop = true;  // also "not running": IsRunning reads no thread handle
  std::thread m_thread;
};

}  // namespace plat
