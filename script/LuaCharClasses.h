#pragma once

// The character classes of the Lua lexer in the C locale the engine runs in,
// shared by the passes that read script text, so that they agree on what a
// name, a digit and a blank are (and need no library call per byte).
namespace lua_chars {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace lua_chars
