/*
 * Asks the player a question in a modal SDL box, or finds an answer without one. ShowMessageBox
 * tries three ways in order: a responder that has been set, then ShowWithSdl when HasWindowSystem
 * sees a place for a window, and last a line on standard error with HeadlessAnswer. ButtonsOf is
 * the one table of buttons, and both the drawn box and KeyAnswer read it, so its order decides
 * which button Return presses.
 */
#include "platform/system/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Messages.h"
#include "platform/system/VideoDriver.h"

namespace plat {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

struct Button {
  MessageAnswer answer;
  const char* label;
};

std::vector<Button> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return {{MessageAnswer::Ok, "OK"}, {MessageAnswer::Cancel, "Cancel"}};
    case MessageButtons::RetryCancel:
      return {{MessageAnswer::Retry, "Retry"}, {MessageAnswer::Cancel, "Cancel"}};
    case MessageButtons::Ok:
      break;
  }
  return {{MessageAnswer::Ok, "OK"}};
}

// Wide enough for a sentence, narrow enough for the smallest screen in the
// box's font.
constexpr size_t kBoxColumns = 60;

std::optional<MessageAnswer> ShowWithSdl(const std::string& text, const std::string& caption,
                                         MessageButtons buttons) {
  const std::vector<Button> choices = ButtonsOf(buttons);
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < choices.size(); ++i) {
    Uint32 flags = 0;
    // With a lone OK button both tests match, so the one button takes Return and Escape alike.
    if (choices[i].answer == KeyAnswer(buttons, MessageKey::Return)) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (choices[i].answer == KeyAnswer(buttons, MessageKey::Escape)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // The button's id is its index in `choices`, which turns SDL's result back into an answer
    // below.
    data.push_back({flags, static_cast<int>(i), choices[i].label});
  }
  const std::string lines = WrapMessageText(text, kBoxColumns);
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, caption.c_str(), lines.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = -1;
  // Held until the function returns: no message is polled while SDL_ShowMessageBox blocks, so a
  // termination signal must end the process by itself.
  const ModalWait wait;
  // `pressed` is negative when the box closes without a button; that counts as not shown, and
  // ShowMessageBox falls back to the headless answer.
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return std::nullopt;
  return choices[static_cast<size_t>(pressed)].answer;
}

}  // namespace

MessageAnswer KeyAnswer(MessageButtons buttons, MessageKey key) {
  const std::vector<Button> choices = ButtonsOf(buttons);
  if (key == MessageKey::Return || choices.size() == 1) return choices.front().answer;
  return MessageAnswer::Cancel;
}

std::string WrapMessageText(std::string_view text, size_t columns) {
  std::string wrapped;
  size_t lineStart = 0;  // in `wrapped`
  size_t breakAfter = std::string::npos;  // in `wrapped`: the last place a line may end
  for (const char c : text) {
    wrapped += c;
    if (c == '\n') {
      lineStart = wrapped.size();
      breakAfter = std::string::npos;
      continue;
    }
    if (wrapped.size() - lineStart > columns && c == ' ') {
      wrapped.back() = '\n';
      lineStart = wrapped.size();
      breakAfter = std::string::npos;
      continue;
    }
    // With 5 columns, "ab cdefg" overflows at e: the space before c becomes the line break, giving
    // "ab" and "cdefg". "abcdefg" has no place to break, so the break goes in before f.
    if (wrapped.size() - lineStart > columns) {
      const bool hasBreak = breakAfter != std::string::npos && breakAfter > lineStart;
      const size_t at = hasBreak ? breakAfter : wrapped.size() - 1;
      // A space that ends a line is not drawn at its end.
      if (hasBreak && wrapped[at - 1] == ' ') {
        wrapped[at - 1] = '\n';
        lineStart = at;
      } else {
        wrapped.insert(at, 1, '\n');
        lineStart = at + 1;
      }
      breakAfter = std::string::npos;
    }
    if (c == ' ' || c == '/' || c == '\\') breakAfter = wrapped.size();
  }
  return wrapped;
}

// True when SDL's video runs on a driver that can show windows, or, before
// any window exists (the start-up disc prompt), when a display server is
// named in the environment: SDL can show a box without being initialised.
bool HasWindowSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && !IsHeadlessVideoDriver(driver);
  }
  if (IsHeadlessVideoDriverRequested()) return false;
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

MessageAnswer HeadlessAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) {
  MessageBoxResponder responder;
  {
    // Copied under the lock and called outside it, so that a responder may itself call
    // SetMessageBoxResponder without a deadlock.
    std::lock_guard lock(g_mutex);
    responder = g_responder;
  }
  if (responder) return responder(text, caption, buttons);

  // The views need not end in a null character, which SDL and fprintf rely on.
  const std::string textCopy(text);
  const std::string captionCopy(caption);
  if (HasWindowSystem()) {
    if (auto answer = ShowWithSdl(textCopy, captionCopy, buttons)) return *answer;
  }
  std::fprintf(stderr, "%s: %s\n", captionCopy.c_str(), textCopy.c_str());
  return HeadlessAnswer(buttons);
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard lock(g_mutex);
  g_responder = std::move(responder);
}

}  // namespace plat
