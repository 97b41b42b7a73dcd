#include "tests/playthrough/ReferenceRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/Surface.h"
#include "render3d/Mesh3D.h"
#include "render3d/MeshPipeline.h"
#include "render3d/PolygonBatch.h"
#include "render3d/Scene3D.h"

namespace playthrough {
namespace {

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec ToVec(const C3DVector& v) { return {v.x, v.y, v.z}; }

// Where a frame puts its points in the world: position + q (scale p) q*.
class Placement {
 public:
  explicit Placement(const CFrame3D& frame)
      : m_position(ToVec(frame.WorldPosition())),
        m_axis{frame.WorldRotation().x, frame.WorldRotation().y, frame.WorldRotation().z},
        m_w(frame.WorldRotation().w),
        m_scale(frame.WorldScale()) {}

  Vec ToWorld(Vec p) const {
    p = p * m_scale;
    const Vec t = p * m_w + Cross(m_axis, p);
    return m_position + m_axis * Dot(m_axis, p) + t * m_w - Cross(t, m_axis);
  }
  Vec ToLocal(Vec world) const {
    const Vec p = world - m_position;
    const Vec t = p * m_w - Cross(m_axis, p);
    return (m_axis * Dot(m_axis, p) + t * m_w + Cross(t, m_axis)) * (1.0 / m_scale);
  }

 private:
  Vec m_position;
  Vec m_axis;
  double m_w;
  double m_scale;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// A corner of a face: its place in the camera's space, its texture
// coordinates and its light intensity, 0 to 1.
struct Corner {
  Vec camera;
  double u = 0, v = 0, intensity = 0;
};
Corner Mix(const Corner& a, const Corner& b, double t) {
  return {a.camera + (b.camera - a.camera) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
          a.intensity + (b.intensity - a.intensity) * t};
}

// A corner on the screen: attributes the fill interpolates, divided by the
// projection's w (z for a perspective camera, z less the eye point's z for
// an eye-point camera, 1 for a parallel one) where they vary linearly in the
// camera's space, and its 1/z, which orders the see-through polygons.
struct ScreenCorner {
  double x, y, invW, zOverW, uOverW, vOverW, intensity, rhw;
};

// Sutherland-Hodgman against one plane of constant depth; `keepNearer`
// keeps the side of smaller depth.
std::vector<Corner> ClipAtDepth(const std::vector<Corner>& polygon, double depth, bool keepNearer) {
  std::vector<Corner> out;
  const auto inside = [&](const Corner& c) { return keepNearer ? c.camera.z <= depth : c.camera.z >= depth; };
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Corner& from = polygon[(i + polygon.size() - 1) % polygon.size()];
    const Corner& to = polygon[i];
    if (inside(from) != inside(to)) out.push_back(Mix(from, to, (depth - from.camera.z) / (to.camera.z - from.camera.z)));
    if (inside(to)) out.push_back(to);
  }
  return out;
}

// The texels of a texture's finest level as 8-bit channels.
class Texels {
 public:
  explicit Texels(CDirectDrawSurface& surface) : m_width(int(surface.width)), m_height(int(surface.height)) {
    CSurfaceLock lock(surface, SURFACE_LOCK_READ);
    const bool sixteen = surface.BytesPerPixel() == 2;
    for (int y = 0; y < m_height; ++y) {
      const uint8_t* row = surface.Row(y);
      for (int x = 0; x < m_width; ++x) {
        if (sixteen) {
          const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
          m_texels.push_back({((p >> 11) & 31) * 255.0 / 31, ((p >> 5) & 63) * 255.0 / 63, (p & 31) * 255.0 / 31});
        } else {
          const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
          m_texels.push_back({double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)});
        }
      }
    }
  }
  // The nearest texel, the coordinates wrapping around.
  const Rgb& At(double u, double v) const {
    const auto wrap = [](double t, int size) { return int(std::floor(t * size)) & (size - 1); };
    return m_texels[size_t(wrap(v, m_height)) * size_t(m_width) + size_t(wrap(u, m_width))];
  }

 private:
  int m_width, m_height;
  std::vector<Rgb> m_texels;
};

// How a face's material colours its pixels; a face without a texture or
// shading takes the flat colour as it is.
struct Paint {
  const Texels* texels = nullptr;  // none: the flat colour
  Rgb flat;
  bool shaded = true;
  bool blended = false;
  Rgb factors;  // the blend's share of the face, per channel
};

// A see-through polygon kept for the end, with the mean of its corners'
// inverse depths as the order.
struct Deferred {
  std::vector<ScreenCorner> corners;
  Paint paint;
  double order;
};

class Reference {
 public:
  Reference(const CScene3D& scene, int width, int height)
      : m_scene(scene), m_camera(scene.camera.Frame()), m_mode(scene.camera.ProjectionMode()), m_width(width),
        m_height(height),
        m_picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), kUncovered)},
        m_colour(size_t(width) * size_t(height)), m_depth(size_t(width) * size_t(height), -HUGE_VAL) {}

  Picture Render() {
    for (const CSceneNode& node : m_scene.meshNodes) {
      if (node.mesh != nullptr) DrawMesh(node);
    }
    std::stable_sort(m_deferred.begin(), m_deferred.end(),
                     [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
    for (const Deferred& polygon : m_deferred) Fill(polygon.corners, polygon.paint);
    for (size_t i = 0; i < m_colour.size(); ++i) {
      if (m_picture.pixels[i] == kUncovered) continue;
      const auto channel = [](double c) { return uint32_t(std::clamp(std::lround(c), 0L, 255L)); };
      m_picture.pixels[i] = channel(m_colour[i].r) << 16 | channel(m_colour[i].g) << 8 | channel(m_colour[i].b);
    }
    return m_picture;
  }

 private:
  // The blue of each render vertex's lit colour, packed to a whole 0..255 as
  // the pipeline packs it, as an intensity of at most 1.
  std::vector<double> LightIntensities(const CMesh3D& mesh, const Placement& place) const {
    double ambient = 0;
    std::vector<std::pair<Vec, double>> points;  // position in the mesh's space, blue of the light
    for (const CLight3D& light : m_scene.lights) {
      if (light.kind & LIGHT_AMBIENT) ambient += light.ambient.b * 255.0;
      if (light.kind & LIGHT_POINT) points.push_back({place.ToLocal(ToVec(light.frame.WorldPosition())), light.diffuse.b});
    }
    std::vector<double> intensities(mesh.renderVertexCount, 0.0);
    uint32_t first = 0;
    for (uint32_t g = 0; g < mesh.groupCount; ++g) {
      const uint32_t end = first + mesh.groupRenderVertexCounts[g];
      const CMaterial* material = g < mesh.materials.size() ? mesh.materials[g] : nullptr;
      for (uint32_t r = first; material != nullptr && r < end; ++r) {
        const Vec p = ToVec(mesh.positions[mesh.renderVertexPositions[r]]);
        const Vec n = ToVec(mesh.normals[mesh.renderVertexNormals[r]].v);
        double blue = material->Emissive().b * 255.0 + material->Ambient().b * ambient;
        for (const auto& [position, lightBlue] : points) {
          const Vec toLight = position - p;
          const double facing = Dot(n, toLight);
          if (facing > 0) blue += material->Diffuse().b * lightBlue * 255.0 * facing / std::sqrt(Dot(toLight, toLight));
        }
        intensities[r] = std::min(1.0, std::floor(std::clamp(blue, 0.0, 255.0)) / 255.0);
      }
      first = end;
    }
    return intensities;
  }

  // Parallel and eye-point cameras give the faces neither colours nor
  // texture coordinates: their faces are drawn flat.
  Paint PaintOf(const CMaterial* material, bool lit) {
    Paint paint;
    if (material == nullptr) {
      paint.flat = {255, 255, 255};
      paint.shaded = false;
      return paint;
    }
    const bool perspective = m_mode == CCamera::kPerspective;
    paint.shaded = lit && perspective;
    if (material->texture != nullptr && perspective) {
      auto& texels = m_texels[material->texture];
      if (!texels) texels = std::make_unique<Texels>(*material->texture);
      paint.texels = texels.get();
    }
    const CFloatColor& diffuse = material->Diffuse();
    const auto whole = [](double c) { return std::floor(std::clamp(c * 255.0, 0.0, 255.0)); };
    paint.flat = {whole(diffuse.r), whole(diffuse.g), whole(diffuse.b)};
    paint.blended = (material->flags & MATERIAL_TINTED) && !(material->flags & (MATERIAL_ADDITIVE | MATERIAL_SUBTRACTIVE));
    // The transparency colour in thirty-seconds, as the blend applies it.
    const CFloatColor& tint = material->colour;
    paint.factors = {std::floor(tint.r * 32) / 32, std::floor(tint.g * 32) / 32, std::floor(tint.b * 32) / 32};
    return paint;
  }

  void DrawMesh(const CSceneNode& node) {
    const CMesh3D& mesh = *node.mesh;
    const Placement place(node.frame);
    // The pipeline shades the faces of a mesh with lit vertices, when the scene has lights.
    const bool lit = (mesh.flags & MESH_LIT) && !m_scene.lights.empty();
    const std::vector<double> intensities = lit ? LightIntensities(mesh, place) : std::vector<double>();
    uint32_t face = 0;
    for (uint32_t g = 0; g < mesh.groupCount; ++g) {
      const Paint paint = PaintOf(g < mesh.materials.size() ? mesh.materials[g] : nullptr, lit);
      for (uint32_t last = face + mesh.groupFaceCounts[g]; face < last; ++face) {
        std::vector<Corner> corners;
        for (uint32_t c = 3 * face; c < 3 * face + 3; ++c) {
          const Vec world = place.ToWorld(ToVec(mesh.positions[mesh.indices[c]]));
          const CTexCoord uv = c < mesh.texCoords.size() ? mesh.texCoords[c] : CTexCoord();
          corners.push_back({m_camera.ToLocal(world), uv.u, uv.v, lit ? intensities[mesh.cornerRenderVertices[c]] : 0.0});
        }
        // Faces turned away from the camera, or edge on, are not drawn.
        const Vec normal = Cross(corners[1].camera - corners[0].camera, corners[2].camera - corners[0].camera);
        if (Dot(normal, Sight(corners[0].camera)) >= 0) continue;
        DrawFace(corners, paint);
      }
    }
  }

  // The direction in which the camera sees a point: from the camera, from
  // its eye point, or along its axis for a parallel camera.
  Vec Sight(const Vec& point) const {
    switch (m_mode) {
      case CCamera::kParallel:
        return {0, 0, 1};
      case CCamera::kEyePoint:
        return point - ToVec(m_scene.camera.Eye());
      default:
        return point;
    }
  }

  // A point of the camera's space on the screen. The eye-point camera
  // projects through its eye point onto its plane z = 0.
  ScreenCorner Project(const Corner& c) const {
    const CCamera& camera = m_scene.camera;
    const Vec& p = c.camera;
    double w = p.z;
    Vec onPlane = p * (1.0 / p.z);
    if (m_mode == CCamera::kParallel) {
      w = 1;
      onPlane = p;
    } else if (m_mode == CCamera::kEyePoint) {
      const Vec eye = ToVec(camera.Eye());
      w = p.z - eye.z;
      onPlane = eye + (p - eye) * (-eye.z / w);
    }
    return {onPlane.x * camera.Fx() + camera.Cx(), onPlane.y * camera.Fy() + camera.Cy(), 1.0 / w, p.z / w,
            c.u / w, c.v / w, c.intensity, 1.0 / p.z};
  }

  void DrawFace(std::vector<Corner> corners, const Paint& paint) {
    const CCamera& camera = m_scene.camera;
    corners = ClipAtDepth(ClipAtDepth(corners, camera.Near(), false), camera.Far(), true);
    if (corners.size() < 3) return;
    std::vector<ScreenCorner> screen;
    double order = 0;
    for (const Corner& c : corners) {
      screen.push_back(Project(c));
      order += screen.back().rhw / double(corners.size());
    }
    if (paint.blended) {
      m_deferred.push_back({screen, paint, order});
    } else {
      Fill(screen, paint);
    }
  }

  void Fill(const std::vector<ScreenCorner>& polygon, const Paint& paint) {
    for (size_t k = 2; k < polygon.size(); ++k) FillTriangle(polygon[0], polygon[k - 1], polygon[k], paint);
  }

  // How near the camera sees the point of a pixel, larger for nearer, from
  // its interpolated 1/w and z/w: the perspective camera sees from its
  // origin, the parallel one along z, the eye-point one from its eye point.
  double Nearness(double invW, double zOverW) const {
    switch (m_mode) {
      case CCamera::kParallel:
        return -zOverW / invW;
      case CCamera::kEyePoint:
        return std::fabs(invW);
      default:
        return invW;
    }
  }

  // Every pixel whose centre lies in the triangle, the depth test passing
  // for the nearer or equal.
  void FillTriangle(const ScreenCorner& a, const ScreenCorner& b, const ScreenCorner& c, const Paint& paint) {
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    const int left = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int right = std::min(m_width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int top = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int bottom = std::min(m_height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int py = top; py <= bottom; ++py) {
      for (int px = left; px <= right; ++px) {
        const double x = px + 0.5, y = py + 0.5;
        const double wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
        const double wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
        const double wc = 1.0 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const size_t at = size_t(py) * size_t(m_width) + size_t(px);
        const double invW = wa * a.invW + wb * b.invW + wc * c.invW;
        const double nearness = Nearness(invW, wa * a.zOverW + wb * b.zOverW + wc * c.zOverW);
        if (nearness < m_depth[at]) continue;
        const double u = (wa * a.uOverW + wb * b.uOverW + wc * c.uOverW) / invW;
        const double v = (wa * a.vOverW + wb * b.vOverW + wc * c.vOverW) / invW;
        const double intensity = wa * a.intensity + wb * b.intensity + wc * c.intensity;
        Rgb colour = paint.texels != nullptr ? paint.texels->At(u, v) : paint.flat;
        if (paint.shaded) colour = Shade(colour, intensity);
        Put(at, colour, paint, nearness);
      }
    }
  }

  // The colour by the level of the intensity, 0 to 31 thirty-seconds.
  static Rgb Shade(const Rgb& colour, double intensity) {
    const double level = std::min(31.0, std::floor(intensity * 32767.0 / 1024.0));
    return {colour.r * level / 32, colour.g * level / 32, colour.b * level / 32};
  }

  void Put(size_t at, const Rgb& colour, const Paint& paint, double nearness) {
    Rgb& pixel = m_colour[at];
    if (paint.blended) {
      const Rgb& f = paint.factors;
      pixel = {pixel.r + (colour.r - pixel.r) * f.r, pixel.g + (colour.g - pixel.g) * f.g,
               pixel.b + (colour.b - pixel.b) * f.b};
    } else {
      pixel = colour;
      m_depth[at] = nearness;
    }
    m_picture.pixels[at] = 0;  // covered
  }

  const CScene3D& m_scene;
  const Placement m_camera;
  const int m_mode;
  const int m_width, m_height;
  Picture m_picture;
  std::vector<Rgb> m_colour;
  std::vector<double> m_depth;
  std::vector<Deferred> m_deferred;
  std::map<const CDirectDrawSurface*, std::unique_ptr<Texels>> m_texels;
};

}  // namespace

Picture RenderReference(const CScene3D& scene, int width, int height) { return Reference(scene, width, height).Render(); }

}  // namespace playthrough
