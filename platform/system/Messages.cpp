/*
 * Feeds one mutex-guarded queue from PostQuitMessage, SDL's quit event and the termination
 * signals, and hands out its oldest message per PollMessage call. The signal handler cannot take
 * the mutex, so on a first signal it raises a flag, which the next PollMessage turns into a quit
 * message. Listeners run on the thread that calls PollMessage, with the mutex free.
 */
#include "platform/system/Messages.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace plat {
namespace {

std::mutex g_mutex;
std::deque<Message> g_queue;
EventListener g_listener;
std::map<int, EventListener> g_listeners;
int g_nextListener = 1;

// Lock-free atomics: the signal handler may touch nothing else.
std::atomic<int> g_modalWaits{0};
std::atomic<bool> g_terminationAsked{false};
std::atomic<bool> g_terminationPending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void OnTerminationSignal(int signal) {
  if (g_modalWaits.load() > 0 || g_terminationAsked.exchange(true)) {
    // The signal is blocked while its handler runs, so the raised one takes effect, by its default
    // action, as the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_terminationPending.store(true);
}

std::vector<EventListener> Listeners() {
  std::lock_guard lock(g_mutex);
  std::vector<EventListener> listeners;
  if (g_listener) listeners.push_back(g_listener);
  for (const auto& [id, listener] : g_listeners) listeners.push_back(listener);
  return listeners;
}

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) PostQuitMessage(0, "the window system's quit event");
    // Listeners() returns copies taken under the lock; the calls run without it, so a listener may
    // add or remove listeners or post a quit. Such a change shows from the next event on.
    for (const EventListener& listener : Listeners()) listener(event);
  }
}

}  // namespace

void PostQuitMessage(int exitCode, const char* origin) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back({MessageType::Quit, exitCode, origin});
}

std::optional<Message> PollMessage() {
  if (g_terminationPending.exchange(false)) PostQuitMessage(0, "a termination signal");
  // Must come before the lock below: PumpEvents takes g_mutex itself, and std::mutex is not
  // recursive.
  PumpEvents();
  std::lock_guard lock(g_mutex);
  if (g_queue.empty()) return std::nullopt;
  const Message message = g_queue.front();
  g_queue.pop_front();
  return message;
}

void SetEventListener(EventListener listener) {
  std::lock_guard lock(g_mutex);
  g_listener = std::move(listener);
}

int AddEventListener(EventListener listener) {
  std::lock_guard lock(g_mutex);
  const int id = g_nextListener++;
  g_listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveEventListener(int id) {
  std::lock_guard lock(g_mutex);
  g_listeners.erase(id);
}

void ClearMessages() {
  std::lock_guard lock(g_mutex);
  g_queue.clear();
}

void HandleTerminationSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool IsTerminationAsked() { return g_terminationAsked.load(); }

ModalWait::ModalWait() { g_modalWaits.fetch_add(1); }
ModalWait::~ModalWait() { g_modalWaits.fetch_sub(1); }

}  // namespace plat
