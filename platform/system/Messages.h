#pragma once

#include <functional>
#include <optional>

union SDL_Event;

// The application's message queue: the quit request, posted from anywhere
// (a script, the window's close button, a cancelled disc prompt) and polled
// by the input task once per pass.
namespace plat {

enum class MessageType { Quit };

struct Message {
  MessageType type;
  int param;  // Quit: the exit code
  const char* origin;  // who asked, for the log: a string that lives forever
};

void PostQuitMessage(int exitCode, const char* origin = "a quit request");

// Pumps the window system's events when SDL runs (its quit event becomes a
// quit message; every event goes to the event listener), then takes the
// oldest message.
std::optional<Message> PollMessage();

// Receives every SDL event the pump reads (the window and input layers).
using EventListener = std::function<void(const SDL_Event&)>;
void SetEventListener(EventListener listener);
// More listeners beside that one (the window and the input layers each keep
// one); the number returned removes it again.
int AddEventListener(EventListener listener);
void RemoveEventListener(int id);

// Drops every queued message (tests).
void ClearMessages();

// Takes the termination signals (SIGTERM, SIGINT) from SDL, which would
// only queue a quit event that nobody reads while a modal box waits. The
// first signal becomes a quit message, so the game ends through its exit
// hook; a second one, or any while a modal wait runs, ends the process at
// once by the signal's own default. Called first thing by the program,
// before SDL starts.
void HandleTerminationSignals();
// Whether a termination signal has come: the process is ending, and its
// fixed waits are cut short.
bool IsTerminationAsked();

// Marks a wait in which no message is read (a modal message box): a
// termination signal meanwhile ends the process at once.
class ModalWait {
 public:
  ModalWait();
  ~ModalWait();
  ModalWait(const ModalWait&) = delete;
  ModalWait& operator=(const ModalWait&) = delete;
};

}  // namespace plat
