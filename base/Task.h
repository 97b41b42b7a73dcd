#pragma once

#include <limits>
#include <list>
#include <memory>

class CTask;

// A task callback: holds one plain function. Subclasses may carry data by
// overriding both operations; the task keeps its own clone.
class CTaskFunction {
 public:
  using Function = void (*)(CTask& task);

  explicit CTaskFunction(Function function) : m_function(function) {}
  virtual ~CTaskFunction() = default;

  virtual CTaskFunction* Clone() const { return new CTaskFunction(*this); }
  virtual void Invoke(CTask& task) {
    if (m_function != nullptr) m_function(task);
  }

 private:
  Function m_function;
};

// The scheduler, which is the main loop: every due task runs in order of due
// time, then of priority (higher first), then of insertion, and is queued
// again after its period. Times are seconds of schedule time, the engine
// clock minus the clock at which RunAll started. Single-threaded.
class CTask {
 public:
  // End time and duration of a task that never ends.
  static constexpr double kNoEnd = std::numeric_limits<double>::max();
  // Every task's mask is tested against this one.
  static constexpr int kGlobalMask = -1;

  CTask() = default;
  CTask(const CTask& other);
  CTask& operator=(const CTask& other);
  virtual ~CTask();

  // Each stores a clone of `function` (null empties the slot).
  void SetBegin(const CTaskFunction* function);
  void SetStep(const CTaskFunction* function);
  void SetEnd(const CTaskFunction* function);

  void SetPeriod(double period) { m_period = period; }
  void SetDuration(double duration) { m_duration = duration; }
  void SetMask(int mask) { m_mask = mask; }
  void SetPriority(int priority) { m_priority = priority; }
  double GetPeriod() const { return m_period; }
  double GetDuration() const { return m_duration; }
  int GetMask() const { return m_mask; }
  int GetPriority() const { return m_priority; }
  double GetDueTime() const { return m_due; }
  double GetEndTime() const { return m_end; }
  // Schedule time of the last begin, step or end callback.
  double GetLastRunTime() const { return m_lastRun; }
  bool IsScheduled() const { return m_scheduled; }
  bool IsStarted() const { return m_started; }

  // Schedules the task `delay` seconds from now; its begin callback runs again.
  void Start(double delay);
  void StartNow() { Start(0.0); }
  // Places the task in the list by due time and priority.
  void Insert();
  // Takes the task out of the list; nothing happens when it is not in it.
  void Stop();
  // Moves the due time (and a finite end time) by `delta`.
  void Shift(double delta);

  // One pass: runs each task whose due time is before now, at most once.
  static void StepAll();
  // The main loop: passes until no task is left. Not re-entrant: a call
  // while it runs returns at once.
  static void RunAll();

  // Schedule time of the current pass (0 before the first).
  static double Now();
  static size_t ScheduledCount();
  // Unschedules every task and forgets the loop's start and running flag,
  // so that each test starts from an idle scheduler.
  static void ResetScheduler();

 private:
  void CopyFrom(const CTask& other);
  // True when this queued task keeps its place in front of `task` being
  // inserted: an earlier due time, or the same one and no lower priority.
  bool StaysInFrontOf(const CTask& task) const;
  void Visit(double now);
  static void Replace(std::unique_ptr<CTaskFunction>& slot, const CTaskFunction* function);
  // Invokes `slot` on the task; false when the callback destroyed the task.
  bool Call(const std::unique_ptr<CTaskFunction>& slot);

  double m_end = kNoEnd;
  double m_due = 0.0;
  double m_lastRun = 0.0;
  double m_duration = kNoEnd;
  double m_period = 0.0;
  std::list<CTask*>::iterator m_node;
  std::unique_ptr<CTaskFunction> m_begin;
  std::unique_ptr<CTaskFunction> m_step;
  std::unique_ptr<CTaskFunction> m_endCallback;
  bool m_scheduled = false;
  bool m_started = false;
  int m_mask = -1;
  int m_priority = 0;
};
