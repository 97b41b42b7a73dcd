#include "base/Task.h"

#include <algorithm>

#include "base/Processor.h"

namespace {

struct Scheduler {
  std::list<CTask*> tasks;
  double loopStart = 0.0;
  double now = 0.0;
  bool running = false;
  // The task whose callback runs; cleared when that task is destroyed, so
  // the pass does not touch it again.
  CTask* visiting = nullptr;
};

// Never destroyed: tasks that are static objects may be stopped by their
// destructors after every other static is gone.
Scheduler& GetScheduler() {
  static Scheduler* scheduler = new Scheduler;
  return *scheduler;
}

}  // namespace

CTask::CTask(const CTask& other) { CopyFrom(other); }

CTask& CTask::operator=(const CTask& other) {
  if (this != &other) {
    Stop();
    CopyFrom(other);
  }
  return *this;
}

CTask::~CTask() {
  Stop();
  Scheduler& scheduler = GetScheduler();
  if (scheduler.visiting == this) scheduler.visiting = nullptr;
}

void CTask::CopyFrom(const CTask& other) {
  m_end = other.m_end;
  m_due = other.m_due;
  m_lastRun = other.m_lastRun;
  m_duration = other.m_duration;
  m_period = other.m_period;
  Replace(m_begin, other.m_begin.get());
  Replace(m_step, other.m_step.get());
  Replace(m_endCallback, other.m_endCallback.get());
  m_started = other.m_started;
  m_mask = other.m_mask;
  m_priority = other.m_priority;
  if (other.m_scheduled) Insert();
}

void CTask::Replace(std::unique_ptr<CTaskFunction>& slot, const CTaskFunction* function) {
  if (function == slot.get()) return;
  slot.reset(function != nullptr ? function->Clone() : nullptr);
}

void CTask::SetBegin(const CTaskFunction* function) { Replace(m_begin, function); }
void CTask::SetStep(const CTaskFunction* function) { Replace(m_step, function); }
void CTask::SetEnd(const CTaskFunction* function) { Replace(m_endCallback, function); }

void CTask::Start(double delay) {
  m_started = false;
  m_due = GetScheduler().now + delay;
  m_end = m_duration == kNoEnd ? kNoEnd : m_due + m_duration;
  Insert();
}

bool CTask::StaysInFrontOf(const CTask& task) const {
  return m_due < task.m_due || (m_due == task.m_due && m_priority >= task.m_priority);
}

void CTask::Insert() {
  std::list<CTask*>& tasks = GetScheduler().tasks;
  if (m_scheduled) {
    // Checking the successor alone would leave a task shifted backwards
    // behind tasks now due after it, and the pass would wait for those.
    const auto next = std::next(m_node);
    const bool beforeNext = next != tasks.end() && m_due < (*next)->m_due;
    const bool afterPrevious = m_node == tasks.begin() || (*std::prev(m_node))->StaysInFrontOf(*this);
    if (beforeNext && afterPrevious) return;
  }
  auto place = tasks.begin();
  while (place != tasks.end() && (*place == this || (*place)->StaysInFrontOf(*this))) ++place;
  // A scheduled task moves its own node: a pass costs no allocation.
  if (m_scheduled) {
    tasks.splice(place, tasks, m_node);
  } else {
    m_node = tasks.insert(place, this);
    m_scheduled = true;
  }
}

void CTask::Stop() {
  if (m_scheduled) GetScheduler().tasks.erase(m_node);
  m_scheduled = false;
  m_started = false;
}

void CTask::Shift(double delta) {
  m_due += delta;
  if (m_duration != kNoEnd) m_end += delta;
  if (m_scheduled) Insert();
}

bool CTask::Call(const std::unique_ptr<CTaskFunction>& slot) {
  if (slot == nullptr) return true;
  Scheduler& scheduler = GetScheduler();
  scheduler.visiting = this;
  slot->Invoke(*this);
  const bool alive = scheduler.visiting == this;
  scheduler.visiting = nullptr;
  return alive;
}

void CTask::Visit(double now) {
  if ((m_mask & kGlobalMask) == 0) {
    // Not run in this pass. Capping the due time at an end time already
    // passed would put the task back in front of `now` and the pass would
    // never end, so it waits for the next pass like any other.
    m_due = now;
    Insert();
    return;
  }
  if (!m_started) {
    m_started = true;
    if (!Call(m_begin)) return;
    m_lastRun = now;
  }
  if (now >= m_end) {
    Stop();
    if (!Call(m_endCallback)) return;
    m_lastRun = now;
  } else if (m_scheduled) {
    m_due = now;
    if (!Call(m_step)) return;
    if (m_scheduled) {
      m_lastRun = m_due;
      m_due = std::min(now + m_period, m_end);
      Insert();
    }
  }
}

void CTask::StepAll() {
  Scheduler& scheduler = GetScheduler();
  scheduler.now = GetClockTime() - scheduler.loopStart;
  const double now = scheduler.now;
  while (!scheduler.tasks.empty() && scheduler.tasks.front()->m_due < now) {
    scheduler.tasks.front()->Visit(now);
  }
}

void CTask::RunAll() {
  Scheduler& scheduler = GetScheduler();
  if (scheduler.running) return;
  scheduler.running = true;
  scheduler.loopStart = GetClockTime();
  while (!scheduler.tasks.empty()) StepAll();
}

double CTask::Now() { return GetScheduler().now; }

size_t CTask::ScheduledCount() { return GetScheduler().tasks.size(); }

void CTask::ResetScheduler() {
  Scheduler& scheduler = GetScheduler();
  while (!scheduler.tasks.empty()) scheduler.tasks.front()->Stop();
  scheduler.loopStart = 0.0;
  scheduler.now = 0.0;
  scheduler.running = false;
  scheduler.visiting = nullptr;
}
