// Termination signals in a process that runs SDL's events, as the game
// does: a clean quit while the main loop reads messages, an end at once
// while a modal box waits or when a second signal comes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "platform/system/Messages.h"
#include "platform/system/Time.h"

namespace {

using namespace std::chrono_literals;

enum class ChildState { ReadingMessages, InModalWait, NotReading };

constexpr int kQuitSeen = 42;
constexpr int kNoQuit = 43;

// Reads messages, waits modally or does neither for ten seconds at most,
// after saying it is ready on `ready`.
[[noreturn]] void RunChild(ChildState state, int ready) {
  plat::HandleTerminationSignals();
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  const auto end = std::chrono::steady_clock::now() + 10s;
  std::optional<plat::ModalWait> modal;
  if (state == ChildState::InModalWait) modal.emplace();
  if (write(ready, "r", 1) != 1) _exit(kNoQuit);
  while (std::chrono::steady_clock::now() < end) {
    if (state == ChildState::ReadingMessages) {
      const std::optional<plat::Message> message = plat::PollMessage();
      if (message && message->type == plat::MessageType::Quit) _exit(kQuitSeen);
    }
    std::this_thread::sleep_for(10ms);
  }
  _exit(kNoQuit);
}

struct SignalCase {
  const char* why;
  ChildState state;
  int signal;
  int count;
  bool killed;  // by the signal; else it exits with kQuitSeen
};

TEST(TerminationSignalTest, AQuitWhileMessagesAreReadAnEndAtOnceWhileNobodyCan) {
  const SignalCase cases[] = {
      {"SIGTERM while the loop reads messages asks for a quit", ChildState::ReadingMessages, SIGTERM, 1, false},
      {"SIGINT too", ChildState::ReadingMessages, SIGINT, 1, false},
      {"SIGTERM while a modal box waits ends the process", ChildState::InModalWait, SIGTERM, 1, true},
      {"a second SIGTERM ends a process that does not quit", ChildState::NotReading, SIGTERM, 2, true},
  };
  for (const SignalCase& c : cases) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe[0]);
      RunChild(c.state, pipe[1]);
    }
    close(pipe[1]);
    char byte = 0;
    ASSERT_EQ(read(pipe[0], &byte, 1), 1) << c.why;
    close(pipe[0]);
    for (int i = 0; i < c.count; ++i) {
      kill(child, c.signal);
      std::this_thread::sleep_for(100ms);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << c.why;
    if (c.killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.why << ": status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kQuitSeen) << c.why << ": status " << status;
    }
  }
}

// The exit hook's one-second wait, and the start hook's, stand here as
// waits of ten seconds: a termination signal must cut either short, before
// the quit is read or after.
enum class WaitPlace { BeforeReading, AfterQuit };

[[noreturn]] void RunWaitingChild(WaitPlace place, int ready) {
  plat::HandleTerminationSignals();
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  if (write(ready, "r", 1) != 1) _exit(kNoQuit);
  if (place == WaitPlace::BeforeReading) plat::Sleep(10000);
  for (int i = 0; i < 1000; ++i) {
    const std::optional<plat::Message> message = plat::PollMessage();
    if (message && message->type == plat::MessageType::Quit) {
      if (place == WaitPlace::AfterQuit) plat::Sleep(10000);
      _exit(kQuitSeen);
    }
    std::this_thread::sleep_for(10ms);
  }
  _exit(kNoQuit);
}

TEST(TerminationSignalTest, ATerminationSignalCutsTheFixedWaitsShort) {
  for (const WaitPlace place : {WaitPlace::BeforeReading, WaitPlace::AfterQuit}) {
    const char* why = place == WaitPlace::BeforeReading ? "a wait before the loop" : "the exit hook's wait";
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe[0]);
      RunWaitingChild(place, pipe[1]);
    }
    close(pipe[1]);
    char byte = 0;
    ASSERT_EQ(read(pipe[0], &byte, 1), 1) << why;
    close(pipe[0]);
    std::this_thread::sleep_for(100ms);
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << why;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kQuitSeen) << why << ": status " << status;
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s) << why << " was sat out";
  }
}

}  // namespace
