#include "scene/ViewGlobals.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace view_globals {
namespace {

// A unit quaternion's components, with room for the rounding of a float.
constexpr float kMaxRotationComponent = 1.001f;
// Far beyond the walls of any room a level describes.
constexpr float kMaxCoordinate = 1.0e6f;

bool Names(const char* const* names, size_t count, std::string_view name) {
  return std::find(names, names + count, name) != names + count;
}

}  // namespace

bool IsFieldOfView(float radians) { return radians >= kMinFieldOfView && radians <= kMaxFieldOfView; }

bool IsInRange(std::string_view name, float value) {
  if (Names(kRotation, std::size(kRotation), name)) return std::fabs(value) <= kMaxRotationComponent;
  if (Names(kTranslation, std::size(kTranslation), name)) return std::fabs(value) <= kMaxCoordinate;
  if (name == kFieldOfView) return value == 0.0f || IsFieldOfView(value);
  return true;
}

}  // namespace view_globals
