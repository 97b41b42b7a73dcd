#include "platform/system/Messages.h"

#include <SDL.h>

#include <deque>
#include <mutex>

namespace plat {
namespace {

std::mutex g_mutex;
std::deque<Message> g_queue;
EventListener g_listener;

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) PostQuitMessage(0);
    EventListener listener;
    {
      std::lock_guard lock(g_mutex);
      listener = g_listener;
    }
    if (listener) listener(event);
  }
}

}  // namespace

void PostQuitMessage(int exitCode) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back({MessageType::Quit, exitCode});
}

std::optional<Message> PollMessage() {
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

void ClearMessages() {
  std::lock_guard lock(g_mutex);
  g_queue.clear();
}

}  // namespace plat
