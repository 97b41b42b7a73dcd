#pragma once

#include <functional>
#include <string>
#include <string_view>

// A modal message box for the few places that must ask the player before a
// window exists (a missing disc at start-up, a library version mismatch).
namespace plat {

enum class MessageButtons { Ok, OkCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Retry };

using MessageBoxResponder =
    std::function<MessageAnswer(std::string_view text, std::string_view caption, MessageButtons buttons)>;

// Shows the box through SDL when a window system is up (SDL's video on a
// real driver or, before it starts, a DISPLAY or WAYLAND_DISPLAY in the
// environment); otherwise, or when SDL cannot show it, writes the text to
// standard error and returns HeadlessAnswer(buttons). A responder set
// by SetMessageBoxResponder answers instead of either.
MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, MessageButtons buttons);

// Whether a box can be put on screen (see ShowMessageBox).
bool HasWindowSystem();

// With nobody to answer, the answer that stops waiting: Ok for a lone OK
// button, Cancel otherwise (answering Retry or OK would ask again forever).
MessageAnswer HeadlessAnswer(MessageButtons buttons);

// The keys a box answers to: Return gives its first button's answer;
// Escape the answer of its Cancel button or, alone, of its OK button.
enum class MessageKey { Return, Escape };
MessageAnswer KeyAnswer(MessageButtons buttons, MessageKey key);

// The text broken into lines of at most `columns` characters, after a space
// or a folder separator where a line has one, so that a box sized to its
// longest line stays on the screen; the text's own line breaks are kept.
std::string WrapMessageText(std::string_view text, size_t columns);

// Scripts the answers (tests); an empty function restores the real box.
void SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace plat
