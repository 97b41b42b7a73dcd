/*
 * Builds an error message from a numbered prefix and a format chosen by the code, with a general
 * text for unlisted codes.
 */
#include "text/TextErrors.h"

#include <cstdio>

namespace {

const char* MessageFormat(int code) {
  switch (code) {
    case TEXT_ERR_NO_TEXT: return "%sNo text is defined to be displayed.";
    case TEXT_ERR_HLINE: return "%sProblem with hline adding. Contact DT";
    case TEXT_ERR_CAP: return "%sProblem with cap computing. Contact DT.";
    case TEXT_ERR_LINE_SIZE: return "%sProblem with line size computaing. Contact DT.";
    default: return "%sUndefined error.";
  }
}

}  // namespace

const char* GetErrorText(int code, int /*detail*/) {
  static char buffer[256];
  char prefix[64];
  std::snprintf(prefix, sizeof(prefix), "VeskText Manager Error %4d\t", code);
  // Each format must hold exactly one %s, since the prefix is the only argument passed.
  std::snprintf(buffer, sizeof(buffer), MessageFormat(code), prefix);
  return buffer;
}
