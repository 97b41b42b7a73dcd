/*
 * Runs CTask objects against a hand-driven clock and checks which callbacks fire, in what order
 * and at what time. PassAt sets the clock and runs one scheduler pass; the recorder callbacks
 * append to g_log, which the tests compare with the expected trace. The task list, the clock
 * source and the log are shared by the whole process, so the fixture resets the scheduler before
 * and after a test, empties the log at the start and gives the old clock back at the end.
 */
#include "base/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Processor.h"

namespace {

double g_clock = 0.0;
double g_autoStep = 0.0;  // added to the clock at each reading
// The step is added before the reading is returned. RunAll needs it: with the clock standing
// still, a task due at 0 would never be due before now.
double ManualClock() {
  g_clock += g_autoStep;
  return g_clock;
}

std::vector<std::string> g_log;

// A callback that records "<label>@<schedule time>" and may act on its task.
class CRecorder : public CTaskFunction {
 public:
  using Action = void (*)(CTask& task);
  explicit CRecorder(std::string label, Action action = nullptr)
      : CTaskFunction(nullptr), m_label(std::move(label)), m_action(action) {}
  // Record's recorders are locals that are gone before the first pass, so a task has to work with
  // clones that carry the label and action along.
  CTaskFunction* Clone() const override { return new CRecorder(*this); }
  void Invoke(CTask& task) override {
    // to_string writes six decimals, and five characters keep three of them for times below 10:
    // 0.250000 becomes 0.250.
    g_log.push_back(m_label + "@" + std::to_string(CTask::Now()).substr(0, 5));
    // The action comes last because it may delete the task; nothing here is touched afterwards.
    if (m_action != nullptr) m_action(task);
  }

 private:
  std::string m_label;
  Action m_action;
};

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CTask::ResetScheduler();
    m_previousClock = SetClockSource(ManualClock);
    g_clock = 0.0;
    g_autoStep = 0.0;
    g_log.clear();
  }
  void TearDown() override {
    CTask::ResetScheduler();
    SetClockSource(m_previousClock);
  }
  // Advances the clock to `time` and runs one pass.
  static void PassAt(double time) {
    g_clock = time;
    CTask::StepAll();
  }
  static void Record(CTask& task, const std::string& label) {
    const CRecorder begin(label + ".begin");
    const CRecorder step(label);
    const CRecorder end(label + ".end");
    task.SetBegin(&begin);
    task.SetStep(&step);
    task.SetEnd(&end);
  }
  ClockSource m_previousClock = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(TaskTest, TasksStartedTogetherRunInStartOrderOncePerPass) {
  CTask input;
  CTask frame;
  Record(input, "input");
  Record(frame, "frame");
  input.StartNow();
  frame.StartNow();
  PassAt(0.0);  // due 0 is not before now 0: nothing yet
  EXPECT_TRUE(g_log.empty());
  PassAt(0.25);
  PassAt(0.5);
  EXPECT_EQ(g_log, (Log{"input.begin@0.250", "input@0.250", "frame.begin@0.250", "frame@0.250", "input@0.500",
                        "frame@0.500"}));
  EXPECT_EQ(CTask::ScheduledCount(), 2u);
}

// The low task is started first, so start order alone would put it in front.
TEST_F(TaskTest, AtEqualDueTimesHigherPriorityRunsFirst) {
  CTask low;
  CTask high;
  const CRecorder lowStep("low");
  const CRecorder highStep("high");
  low.SetStep(&lowStep);
  high.SetStep(&highStep);
  high.SetPriority(5);
  low.StartNow();
  high.StartNow();
  PassAt(1.0);
  EXPECT_EQ(g_log, (Log{"high@1.000", "low@1.000"}));
}

TEST_F(TaskTest, PeriodAndDurationEndTheTaskWithItsEndCallback) {
  CTask task;
  Record(task, "t");
  task.SetDuration(2.0);
  task.SetPeriod(0.5);
  task.StartNow();
  // The step at 0.125 makes the task due at 0.625, and the pass at 0.625 does not count as later,
  // so it runs at 0.75. The next due times, 1.25 and 1.875, lead to passes 1.375 and 2.0, but at
  // 2.0 the end time is reached and the end callback replaces the step. The passes up to 3.0 show
  // that nothing follows.
  for (int pass = 1; pass <= 24; ++pass) PassAt(pass * 0.125);
  // A step re-queues at now + period; the strict test then waits for the
  // first pass after that time.
  EXPECT_EQ(g_log, (Log{"t.begin@0.125", "t@0.125", "t@0.750", "t@1.375", "t.end@2.000"}));
  EXPECT_FALSE(task.IsScheduled());
  EXPECT_EQ(task.GetLastRunTime(), 2.0);
}

TEST_F(TaskTest, EndTimeAlreadyPassedGivesBeginAndEndWithoutStep) {
  CTask task;
  Record(task, "t");
  task.SetDuration(1.0);
  task.StartNow();
  PassAt(5.0);
  EXPECT_EQ(g_log, (Log{"t.begin@5.000", "t.end@5.000"}));
}

TEST_F(TaskTest, MaskedTaskNeverRunsAndStaysScheduled) {
  CTask task;
  Record(task, "t");
  task.SetMask(0);
  task.SetDuration(1.0);
  task.StartNow();
  PassAt(0.5);
  PassAt(5.0);  // past its end: still not run, and the pass ends
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(task.IsScheduled());
}

TEST_F(TaskTest, RunAllReturnsWhenTheLastTaskStopsAndIsNotReentrant) {
  g_autoStep = 0.25;
  CTask task;
  const CRecorder step("t", [](CTask& self) {
    CTask::RunAll();  // returns at once: the loop is already running
    g_log.push_back("nested returned");
    self.Stop();
  });
  task.SetStep(&step);
  task.StartNow();
  CTask::RunAll();
  // The first entry's time depends on how often the clock is read, so only the number of entries
  // and the second one are checked.
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1], "nested returned");
  EXPECT_EQ(CTask::ScheduledCount(), 0u);
}

TEST_F(TaskTest, StopAndShiftOfAnIdleTaskLeaveTheListAlone) {
  CTask other;
  other.StartNow();
  CTask idle;
  idle.Stop();
  idle.Shift(3.0);
  EXPECT_FALSE(idle.IsScheduled());
  EXPECT_EQ(idle.GetDueTime(), 3.0);
  EXPECT_EQ(CTask::ScheduledCount(), 1u);
}

TEST_F(TaskTest, ShiftMovesDueAndFiniteEndAndReordersTheList) {
  CTask first;
  CTask second;
  Record(first, "first");
  Record(second, "second");
  first.SetDuration(1.0);
  first.StartNow();
  second.StartNow();
  // Due time and end time move together, from 0 and 1.0 to 0.5 and 1.5, so at 0.25 only the second
  // task is due.
  first.Shift(0.5);
  EXPECT_EQ(first.GetDueTime(), 0.5);
  EXPECT_EQ(first.GetEndTime(), 1.5);
  PassAt(0.25);
  EXPECT_EQ(g_log, (Log{"second.begin@0.250", "second@0.250"}));
}

TEST_F(TaskTest, ShiftBackwardsMovesATaskInFrontOfTasksDueLater) {
  CTask early;
  CTask middle;
  CTask late;
  Record(early, "early");
  Record(middle, "middle");
  Record(late, "late");
  early.Start(1.0);
  middle.Start(2.0);
  late.Start(3.0);
  middle.Shift(-1.5);  // due 0.5: still before its successor, but no longer after its predecessor
  PassAt(0.75);
  EXPECT_EQ(g_log, (Log{"middle.begin@0.750", "middle@0.750"}));
}

TEST_F(TaskTest, TaskStartedDuringAPassWaitsForTheNextPass) {
  // Static because a lambda that becomes a plain function pointer cannot capture the local task.
  static CTask* late = nullptr;
  CTask lateTask;
  late = &lateTask;
  const CRecorder lateStep("late");
  lateTask.SetStep(&lateStep);
  CTask starter;
  const CRecorder starterStep("starter", [](CTask& self) {
    // The new task is due at 1.0, the time of this very pass, and that is not before now.
    late->StartNow();
    self.Stop();
  });
  starter.SetStep(&starterStep);
  starter.StartNow();
  PassAt(1.0);
  EXPECT_EQ(g_log, (Log{"starter@1.000"}));
  PassAt(2.0);
  EXPECT_EQ(g_log, (Log{"starter@1.000", "late@2.000"}));
}

TEST_F(TaskTest, CopyOfAScheduledTaskIsScheduledWithItsOwnCallbacks) {
  auto original = std::make_unique<CTask>();
  Record(*original, "t");
  original->SetPriority(2);
  original->StartNow();
  CTask copy(*original);
  EXPECT_TRUE(copy.IsScheduled());
  EXPECT_EQ(copy.GetPriority(), 2);
  original.reset();  // destruction unschedules and frees the original's callbacks
  EXPECT_EQ(CTask::ScheduledCount(), 1u);
  PassAt(1.0);
  EXPECT_EQ(g_log, (Log{"t.begin@1.000", "t@1.000"}));

  CTask idle;
  // Assigning from a scheduled task schedules the target too, just as copy construction does.
  idle = copy;
  EXPECT_TRUE(idle.IsScheduled());
  EXPECT_EQ(CTask::ScheduledCount(), 2u);
}

TEST_F(TaskTest, TaskDestroyedByItsOwnCallbackIsLeftAlone) {
  static CTask* doomed = nullptr;
  doomed = new CTask;
  // The scheduler must not touch the task once this returns; the destructor has already taken it
  // off the list.
  const CRecorder step("doomed", [](CTask&) { delete doomed; });
  doomed->SetStep(&step);
  doomed->StartNow();
  PassAt(1.0);
  EXPECT_EQ(g_log, (Log{"doomed@1.000"}));
  EXPECT_EQ(CTask::ScheduledCount(), 0u);
}

}  // namespace
