#include "panorama/CubeCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 1024x768 view camera at the origin turned like face 0.
CCamera MakeView() {
  CCamera view;
  const float centre[2] = {512, 384};
  view.SetProjectionCenter(centre);
  view.SetViewportRect(CRect(0, 0, 1023, 767));
  view.SetFieldOfView(1.3f, 1024, 768, 4, 3);
  return view;
}

TEST(CubeCamera, FaceRotationsTurnTheCameraAxesOntoTheFaces) {
  CCubeCamera cube(512);
  const struct {
    C3DVector x, y, z;
  } axes[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (int face = 0; face < 6; ++face) {
    const CFrame3D& frame = cube.SelectFace(face).Frame();
    const C3DVector origin = frame.LocalToWorld(C3DVector(0, 0, 0));
    const C3DVector local[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const C3DVector* expected[3] = {&axes[face].x, &axes[face].y, &axes[face].z};
    for (int a = 0; a < 3; ++a) {
      const C3DVector w = frame.LocalToWorld(local[a]);
      EXPECT_NEAR(w.x - origin.x, expected[a]->x, 1e-5) << "face " << face << " axis " << a;
      EXPECT_NEAR(w.y - origin.y, expected[a]->y, 1e-5) << "face " << face << " axis " << a;
      EXPECT_NEAR(w.z - origin.z, expected[a]->z, 1e-5) << "face " << face << " axis " << a;
    }
    EXPECT_EQ(cube.GetCurrentFace(), face);
  }
  EXPECT_NEAR(cube.Camera().FieldOfView(), 1.5747104f, 1e-6);
}

TEST(CubeCamera, TheViewCentreLooksAtTheMiddleOfTheFaceAhead) {
  CCubeCamera cube(1024);
  CCamera view = MakeView();
  const CFacePoint ahead = cube.ScreenToFace(view, 512, 384);
  EXPECT_EQ(ahead.face, 0);
  EXPECT_NEAR(ahead.x, 512, 1);
  EXPECT_NEAR(ahead.y, 512, 1);

  // Turned a quarter to the right (+x), the centre falls on face 5.
  view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(C3DVector(1, 0, 0), C3DVector(0, -1, 0)));
  const CFacePoint right = cube.ScreenToFace(view, 512, 384);
  EXPECT_EQ(right.face, 5);
  EXPECT_NEAR(right.x, 512, 1);
  EXPECT_NEAR(right.y, 512, 1);

  // Straight up (-y) is face 2.
  view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(C3DVector(0, -1, 0), C3DVector(0, 0, -1)));
  EXPECT_EQ(cube.ScreenToFace(view, 512, 384).face, 2);
}

TEST(CubeCamera, WhereFacesOverlapTheLowerFaceWins) {
  CCubeCamera cube(1024);
  CCamera view = MakeView();
  // Looking along the diagonal between face 0 (+z) and face 5 (+x): the
  // centre ray lies on the edge, inside both slightly widened views.
  const float half = std::sqrt(0.5f);
  view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(C3DVector(half, 0, half), C3DVector(0, -1, 0)));
  const CFacePoint edge = cube.ScreenToFace(view, 512, 384);
  EXPECT_EQ(edge.face, 0);
  EXPECT_GE(edge.x, 1020);
}

TEST(CubeCamera, APointOnNoFaceKeepsItsScreenCoordinates) {
  CCubeCamera cube(512);
  CCamera view = MakeView();
  // With the cube camera placed at the very point the ray is followed to,
  // that point lies behind every face's near plane.
  cube.Camera().Frame().SetPosition(CFrame3D::Root(), view.Unproject(C3DVector(10, 20, 0.0001f)));
  const CFacePoint none = cube.ScreenToFace(view, 10, 20);
  EXPECT_EQ(none.face, -1);
  EXPECT_EQ(none.x, 10);
  EXPECT_EQ(none.y, 20);
  EXPECT_EQ(cube.GetCurrentFace(), 5) << "left turned to the last face tried";
}

}  // namespace
