#pragma once

#include <string_view>

// The view of a panorama scene as the warp state keeps it in script globals:
// SaveWarpState writes it, RestaureOrientation reads it back, and saved
// games carry it. A saved game is outside input: its values are checked
// against what a camera can take before anything of it is applied.
namespace view_globals {

constexpr const char* kRotation[4] = {"CurViewQuaternion0", "CurViewQuaternion1", "CurViewQuaternion2",
                                      "CurViewQuaternion3"};
constexpr const char* kTranslation[3] = {"CurViewTranslation0", "CurViewTranslation1", "CurViewTranslation2"};
constexpr const char* kFieldOfView = "CurViewFOV";

// The fields of view a panorama camera can be given, in radians: narrower
// ones make projected coordinates overflow the screen's integers, wider ones
// turn the projection inside out.
constexpr float kMinFieldOfView = 0.1745329f;  // 10 degrees
constexpr float kMaxFieldOfView = 2.9670597f;  // 170 degrees

bool IsFieldOfView(float radians);
// Whether `value` can stand in the view global `name`: a rotation component
// of a unit quaternion, a finite position within any room's reach, a field
// of view of a camera, or 0 where none was kept (the globals of a game that
// has not been in a panorama). Any other name takes any number.
bool IsInRange(std::string_view name, float value);

}  // namespace view_globals
