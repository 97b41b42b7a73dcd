/*
 * Bounds-checks argument lookups; the static fallback keeps the returned reference valid.
 */
#include "core/CoreCommand.h"

const std::string& CCoreCommand::Argument(size_t index) const {
  static const std::string kNone;
  return index < m_arguments.size() ? m_arguments[index] : kNone;
}
