// How the player turns a panorama: the pointer zones around the dead zone,
// the centre-view mode, the pitch limit, the smooth turn to a view, and the
// shake and roll effects. All of it but the per-item turn is shared.
#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "math3d/Quaternion.h"
#include "panorama/WarpItem.h"

namespace {

constexpr float kPi = 3.1415927f;
// The factor is 1/180, so 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = kPi * 0.0055555557f;

CQuaternion RotationOf(const CFrame3D& frame) { return frame.GetRotation(CFrame3D::Root()); }

// A frame's own axis seen from the root frame.
C3DVector AxisInRoot(const CFrame3D& frame, const C3DVector& axis) {
  return RotateVector(RotationOf(frame), axis).Normalized();
}

}  // namespace

// The centre is kept as fractions of the screen, but the camera receives pixels: 0.5 on a width of
// 640 becomes 320.
void CWarpItem::SetProjectionCenter(float x, float y) {
  s_projectionCenter[0] = x;
  s_projectionCenter[1] = y;
  const float centre[2] = {float(s_screenWidth) * x, float(s_screenHeight) * y};
  ViewCamera().SetProjectionCenter(centre);
}

// The order is xmin, xmax, ymin, ymax in screen fractions. Update does not steer while the pointer
// is outside this rectangle.
void CWarpItem::SetCameraScreen(const float rect[4]) { std::copy(rect, rect + 4, s_cameraScreen); }

// Writes the saved copy too, so a later ResumeMouseScroll brings back this zone and not an older
// one.
void CWarpItem::SetCameraDeadScreen(const float rect[4]) {
  std::copy(rect, rect + 4, s_deadZone);
  std::copy(rect, rect + 4, s_savedDeadZone);
}

// A dead zone over the whole screen stops steering by pointer position, though not the centre-view
// mode. Pair each call with ResumeMouseScroll, because a second suspend would save the full-screen
// zone.
void CWarpItem::SuspendMouseScroll() {
  std::copy(s_deadZone, s_deadZone + 4, s_savedDeadZone);
  const float everywhere[4] = {0, 1, 0, 1};
  std::copy(everywhere, everywhere + 4, s_deadZone);
}

void CWarpItem::ResumeMouseScroll() { std::copy(s_savedDeadZone, s_savedDeadZone + 4, s_deadZone); }

bool CWarpItem::SetSmoothViewTime(int ms) {
  if (ms <= 0) {
    LogMessage("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n");
    return false;
  }
  // The milliseconds in which the turn's progress goes from 0 to 1: 600 gives 100. Values below 6
  // give 0, which StepSmoothTurn completes in one update.
  s_smoothViewStep = ms / 6;
  return true;
}

// Ignored while a shake runs, so its amplitude and period stay as they were. The swing's own value
// is unused here; StepShake moves the projection centre directly.
void CWarpItem::StartShake(float amplitude, float period) {
  if (s_shake.running) return;
  s_shake = {true, amplitude, period, 0, false};
}

void CWarpItem::StopShake() {
  if (!s_shake.running) return;
  s_shake.running = false;
  // The camera keeps the centre the last step gave it.
  s_projectionCenter[0] = s_projectionCenter[1] = 0.5f;
}

void CWarpItem::StartRoll(float amplitude, float period) {
  if (s_roll.running) return;
  s_roll = {true, amplitude, period, 0, false};
}

void CWarpItem::StopRoll() {
  if (!s_roll.running) return;
  s_roll.running = false;
  // The reverse turn needs the last angle, so the value is cleared only afterwards.
  SteeringFrame().Rotate(&SteeringFrame(), CQuaternion(C3DVector(0, 0, 1), -s_roll.value));
  s_roll.value = 0;
}

void CWarpItem::ResetShared() {
  s_projectionCenter[0] = s_projectionCenter[1] = 0.5f;
  s_speedFactor = 1.0f;
  s_smoothViewStep = 1000;
  // With these zeroed rectangles the pointer does not steer until both zones have been set.
  std::fill(std::begin(s_deadZone), std::end(s_deadZone), 0.0f);
  std::fill(std::begin(s_savedDeadZone), std::end(s_savedDeadZone), 0.0f);
  std::fill(std::begin(s_cameraScreen), std::end(s_cameraScreen), 0.0f);
  s_cameraLocked = false;
  s_centerViewActive = false;
  s_shake = WarpSwing{};
  s_roll = WarpSwing{};
  SteeringFrame().SetRotation(CFrame3D::Root(), CQuaternion());
  ViewCamera().Frame().SetRotation(CFrame3D::Root(), CQuaternion());
}

// Moves `value` by amplitude / period per millisecond between `low` and
// `high`, turning round at each end.
void CWarpItem::StepSwing(WarpSwing& swing, float& value, float low, float high, int dt) {
  // Going from the middle to one end takes one period, so a full cycle takes four. An amplitude of
  // 0.1 and a period of 500 move 0.004 in 20 ms.
  const float step = swing.amplitude / swing.period * float(dt);
  if (!swing.descending) {
    value += step;
    if (value > high) {
      value = high;
      swing.descending = true;
    }
  } else {
    value -= step;
    if (value < low) {
      value = low;
      swing.descending = false;
    }
  }
}

void CWarpItem::StepShake(int dt) {
  if (!s_shake.running) return;
  float y = s_projectionCenter[1];
  // Read before the step, because StepSwing may flip the direction and the limit below belongs to
  // the direction just moved.
  const bool wasDescending = s_shake.descending;
  StepSwing(s_shake, y, 0.5f - s_shake.amplitude, 0.5f + s_shake.amplitude, dt);
  y = wasDescending ? std::max(y, 0.0f) : std::min(y, 1.0f);
  SetProjectionCenter(s_projectionCenter[0], y);
}

void CWarpItem::StepRoll(int dt) {
  if (s_roll.running) StepSwing(s_roll, s_roll.value, -s_roll.amplitude, s_roll.amplitude, dt);
}

void CWarpItem::ApplyRoll() {
  if (s_roll.running) SteeringFrame().Rotate(&SteeringFrame(), CQuaternion(C3DVector(0, 0, 1), s_roll.value));
}

// Halves the camera's remaining angle to the steering frame on each call, so a gap of 8 degrees
// becomes 4, then 2. The rate depends on the number of updates, not on elapsed time.
void CWarpItem::FollowSteering() {
  CQuaternion follow;
  Slerp(follow, RotationOf(ViewCamera().Frame()), RotationOf(SteeringFrame()), 0.5f);
  ViewCamera().Frame().SetRotation(CFrame3D::Root(), follow);
}

void CWarpItem::SetZoneCursor(int zone) {
  const int cursor = m_cursors[zone];
  // A handle of -1 sets the cursor directly; otherwise the cursor goes out as an event and the
  // core is not touched here.
  if (GetScriptHandle() == -1)
    GetCore()->SetCursor(cursor);
  else
    NotifyEvent("SetCursor", nullptr, cursor);
}

bool CWarpItem::SetView(const CWarpView& view, bool smooth) {
  if (smooth) {
    m_targetView = view;
    // The turn starts from what the camera shows, which may still lag behind the steering frame.
    m_startRotation = RotationOf(ViewCamera().Frame());
    m_smoothProgress = 0;
    m_smoothRunning = true;
    return true;
  }
  SetCamera(view.rotation, view.position, view.fieldOfView);
  m_smoothRunning = false;
  return true;
}

void CWarpItem::StepSmoothTurn(int dt) {
  // A step under 1 ms turns at once instead of dividing by zero.
  m_smoothProgress = s_smoothViewStep > 0 ? m_smoothProgress + float(dt) / float(s_smoothViewStep) : 1.0f;
  // Preset to the target, so the last step lands on it exactly.
  CQuaternion rotation = m_targetView.rotation;
  if (m_smoothProgress >= 1.0f) {
    m_smoothRunning = false;
    if (GetScriptHandle() != -1) NotifyEvent("SmoothView", nullptr, 1);
  } else {
    // The cosine eases out: progress 0 gives about 0, 0.5 gives about 0.71 and 1 gives 1, so the
    // turn starts fast and slows towards the target.
    Slerp(rotation, m_startRotation, m_targetView.rotation, std::cos((1.0f - m_smoothProgress) * 1.5707985f));
  }
  // Both frames get the same rotation, so FollowSteering has no old gap to close after the turn.
  SteeringFrame().SetRotation(CFrame3D::Root(), rotation);
  ViewCamera().Frame().SetRotation(CFrame3D::Root(), rotation);
  ApplyRoll();
}

// Zones 0 to 7 run round the border from the corner of smallest x and y, and 8 is the dead zone
// with its edges. For a zone of 0.25 to 0.75 both ways, the pointer (0.9, 0.5) gives zone 3 with
// overshoots of 0.15 and 0.
int CWarpItem::PickZone(float x, float y, float& overshootX, float& overshootY) const {
  const float xmin = s_deadZone[0], xmax = s_deadZone[1], ymin = s_deadZone[2], ymax = s_deadZone[3];
  const int column = x < xmin ? 0 : x > xmax ? 2 : 1;
  const int row = y < ymin ? 0 : y > ymax ? 2 : 1;
  overshootX = column == 0 ? x - xmin : column == 2 ? x - xmax : 0;
  overshootY = row == 0 ? y - ymin : row == 2 ? y - ymax : 0;
  static const int kZones[3][3] = {{0, 1, 2}, {7, 8, 3}, {6, 5, 4}};
  return kZones[row][column];
}

void CWarpItem::ClampPitch() {
  CFrame3D& steering = SteeringFrame();
  const C3DVector up = AxisInRoot(steering, C3DVector(0, 1, 0));
  // A rounding error past 1 would make the angle NaN and skip the limit.
  const float degrees = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / kPi;
  // More than 90 degrees between the frame's up axis and the root's means the view has tipped
  // over. It is turned back about its own x axis by the excess, 5 degrees for 95, with the sign
  // taken from where forward points.
  if (degrees > 90.0f) {
    const C3DVector forward = AxisInRoot(steering, C3DVector(0, 0, 1));
    const float back = forward.y >= 0 ? degrees - 90.0f : 90.0f - degrees;
    steering.Rotate(&steering, CQuaternion(C3DVector(1, 0, 0), back * kDegreesToRadians));
    m_pitchStep = 0;
  }
  ApplyRoll();
}

int CWarpItem::Update(int gameTimeMs) {
  CItem::Update(gameTimeMs);
  const int dt = GetUpdateDelta();
  StepShake(dt);
  StepRoll(dt);
  if (m_smoothRunning) StepSmoothTurn(dt);
  CCore* core = GetCore();
  if (core->GetCursorState().IsHidden()) {
    SetZoneCursor(kCentreZone);
    ApplyRoll();
    return gameTimeMs;
  }
  const float width = float(core->GetScreenWidth()), height = float(core->GetScreenHeight());
  const float x = width > 0 ? float(MousePosition.x) / width : 0;
  const float y = height > 0 ? float(MousePosition.y) / height : 0;
  if (x < s_cameraScreen[0] || x > s_cameraScreen[1] || y < s_cameraScreen[2] || y > s_cameraScreen[3]) {
    ApplyRoll();
    return gameTimeMs;
  }
  // At a speed factor of 1 this is a quarter turn per second, about 0.031 radians for 20 ms.
  const float speed = kPi * 0.5f * float(dt) * 0.001f * s_speedFactor;

  m_overshootX = m_overshootY = 0;
  const bool inDeadZone = s_deadZone[0] <= x && x <= s_deadZone[1] && s_deadZone[2] <= y && y <= s_deadZone[3];
  if (inDeadZone && !s_centerViewActive) {
    SetZoneCursor(kCentreZone);
    ApplyRoll();
    // The camera keeps catching up after the pointer has returned to the dead zone.
    FollowSteering();
    return gameTimeMs;
  }
  if (s_cameraLocked) return gameTimeMs;
  if (s_centerViewActive) {
    SetZoneCursor(kCentreZone);
    m_yawStep = float(MouseDelta.x) / width * 2;
    m_pitchStep = float(MouseDelta.y) / height * 2;
    // Recentring the pointer keeps it from stopping at a screen edge.
    MousePosition.x = core->GetScreenWidth() / 2;
    MousePosition.y = core->GetScreenHeight() / 2;
  } else {
    SetZoneCursor(PickZone(x, y, m_overshootX, m_overshootY));
    // The two zone borders are divisors below, so a zero there means no turn.
    if (speed == 0 || s_deadZone[0] == 0 || s_deadZone[2] == 0) {
      m_yawStep = m_pitchStep = 0;
    } else {
      // At x = 0 the overshoot equals minus the left margin, which gives the full speed; halfway
      // there gives half. The right side uses the same divisor, so it matches when the margins are
      // equal.
      m_yawStep = speed / s_deadZone[0] * m_overshootX;
      m_pitchStep = speed / s_deadZone[2] * m_overshootY;
    }
  }
  CFrame3D& steering = SteeringFrame();
  // Yaw turns about the root's vertical axis and pitch about the frame's own x axis, so yawing
  // while looking up or down does not tilt the horizon.
  steering.Rotate(CFrame3D::Root(), CQuaternion(C3DVector(0, 1, 0), m_yawStep));
  steering.Rotate(&steering, CQuaternion(C3DVector(1, 0, 0), -m_pitchStep));
  // Must come before FollowSteering, or the camera would move towards a view past the limit. It
  // also applies the roll, so this path has no call of its own.
  ClampPitch();
  FollowSteering();
  return gameTimeMs;
}
