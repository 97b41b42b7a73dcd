#include "render3d/ObjImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "render3d/DbScene.h"

namespace {

// Indices are 16 bits and 0xFFFF ends the engine's index lists.
constexpr size_t kMaxVertices = 0xFFFF;
constexpr size_t kMaxMaterials = 256;
constexpr const char* kDefaultMaterial = "Default";
constexpr const char* kLightName = "Omni";
constexpr const char* kAmbientName = "Ambient";
// Light kinds as a .db file stores them.
constexpr uint32_t kAmbientLight = 0x1;
constexpr uint32_t kPointLight = 0x8;

class CObjError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Corner {
  int position = -1;
  int texCoord = -1;
  int normal = -1;
};

struct Face {
  Corner corners[3];
  size_t material = 0;
};

// The faces of one object, and the materials they use in first-use order.
struct ObjObject {
  std::string name;
  std::vector<Face> faces;
  std::vector<std::string> materials;
};

struct ObjFile {
  std::vector<C3DVector> positions;
  std::vector<CTexCoord> texCoords;
  std::vector<C3DVector> normals;
  std::vector<ObjObject> objects;
};

CColor ToColour(std::istringstream& in) {
  float rgb[3] = {0, 0, 0};
  in >> rgb[0] >> rgb[1] >> rgb[2];
  unsigned c[3];
  for (int i = 0; i < 3; ++i) c[i] = unsigned(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f));
  return CColor(c[0], c[1], c[2], 255);
}

std::string PictureName(const std::string& path) {
  return std::filesystem::path(path).filename().replace_extension(".tga").string();
}

CDbMaterial NewMaterial(const std::string& name) {
  CDbMaterial material;
  material.name = name;
  material.colours[0] = CColor(0xFF333333);
  material.colours[1] = CColor(0xFFFFFFFF);
  material.colours[2] = CColor(0xFF000000);
  material.colours[3] = CColor(0xFF000000);
  return material;
}

// The record's colours go to ambient, diffuse, specular and emissive.
void ReadMtl(const std::filesystem::path& path, CDbScene& scene, std::vector<CObjTexture>& textures) {
  std::ifstream file(path);
  if (!file) throw CObjError("cannot read " + path.string());
  CDbMaterial* current = nullptr;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "newmtl") {
      std::string name;
      in >> name;
      current = &scene.materials.insert_or_assign(name, NewMaterial(name)).first->second;
      continue;
    }
    if (current == nullptr) continue;
    if (key == "Ka") current->colours[0] = ToColour(in);
    if (key == "Kd") current->colours[1] = ToColour(in);
    if (key == "Ks") current->colours[2] = ToColour(in);
    if (key == "Ke") current->colours[3] = ToColour(in);
    float value = 0.0f;
    if (key == "d" && in >> value) current->transparency = 1.0f - std::clamp(value, 0.0f, 1.0f);
    if (key == "Tr" && in >> value) current->transparency = std::clamp(value, 0.0f, 1.0f);
    if (key == "map_Kd") {
      std::string picture;
      in >> picture;
      current->textureName = PictureName(picture);
      current->flags |= kDbMaterialTile;
      textures.push_back({(path.parent_path() / picture).string(), current->textureName});
    }
    // A see-through textured material is blended over what lies behind it,
    // by its emissive colour as the transparency colour.
    if (current->transparency > 0.0f && !current->textureName.empty()) {
      current->flags |= kDbMaterialBlended;
      // The device blends by the transparency colour's alpha: the opacity.
      const auto opacity = uint32_t(std::lround((1.0f - current->transparency) * 255.0f));
      current->colours[3] = CColor((current->colours[3].value & 0x00FFFFFFu) | opacity << 24);
    }
  }
}

// A 1-based index, or a negative one counted back from the end.
int Resolve(const std::string& text, size_t count) {
  if (text.empty()) return -1;
  const long value = std::stol(text);
  const long index = value < 0 ? long(count) + value : value - 1;
  if (index < 0 || size_t(index) >= count) throw CObjError("index " + text + " out of range");
  return int(index);
}

Corner ReadCorner(const std::string& word, const ObjFile& obj) {
  std::string parts[3];
  std::istringstream in(word);
  for (std::string& part : parts) std::getline(in, part, '/');
  return {Resolve(parts[0], obj.positions.size()), Resolve(parts[1], obj.texCoords.size()),
          Resolve(parts[2], obj.normals.size())};
}

size_t MaterialIndex(ObjObject& object, const std::string& material) {
  auto found = std::find(object.materials.begin(), object.materials.end(), material);
  if (found != object.materials.end()) return size_t(found - object.materials.begin());
  if (object.materials.size() == kMaxMaterials) throw CObjError("too many materials in " + object.name);
  object.materials.push_back(material);
  return object.materials.size() - 1;
}

void ReadFace(std::istringstream& in, ObjFile& obj, const std::string& material) {
  std::vector<Corner> corners;
  for (std::string word; in >> word;) corners.push_back(ReadCorner(word, obj));
  if (corners.size() < 3) throw CObjError("a face with fewer than three corners");
  ObjObject& object = obj.objects.back();
  const size_t index = MaterialIndex(object, material);
  for (size_t k = 2; k < corners.size(); ++k) object.faces.push_back({{corners[0], corners[k - 1], corners[k]}, index});
}

ObjFile ReadObj(const std::filesystem::path& path, CDbScene& scene, std::vector<CObjTexture>& textures) {
  std::ifstream file(path);
  if (!file) throw CObjError("cannot read " + path.string());
  ObjFile obj;
  obj.objects.push_back({path.stem().string(), {}, {}});
  std::string material = kDefaultMaterial;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    C3DVector v;
    if (key == "v" && in >> v.x >> v.y >> v.z) obj.positions.push_back(v);
    if (key == "vn" && in >> v.x >> v.y >> v.z) obj.normals.push_back(v);
    CTexCoord t{};
    // Pictures are stored top row first.
    if (key == "vt" && in >> t.u >> t.v) obj.texCoords.push_back({t.u, 1.0f - t.v});
    if (key == "f") ReadFace(in, obj, material);
    if (key == "usemtl") in >> material;
    if (key == "mtllib") {
      std::string library;
      in >> library;
      ReadMtl(path.parent_path() / library, scene, textures);
    }
    if (key == "o") {
      std::string name;
      in >> name;
      if (!obj.objects.back().faces.empty()) obj.objects.push_back({});
      obj.objects.back().name = name;
    }
  }
  return obj;
}

C3DVector FaceNormal(const ObjFile& obj, const Face& face) {
  const C3DVector& p0 = obj.positions[face.corners[0].position];
  const C3DVector n = Cross(obj.positions[face.corners[1].position] - p0, obj.positions[face.corners[2].position] - p0);
  return n.SquaredLength() > kSmallFloat ? n.Normalized() : C3DVector(0, 0, 1);
}

// Faces group by group; each OBJ position a face uses is one vertex, and
// texture coordinates go with the corners, as the pipeline reads them.
CDbMesh BuildMesh(const ObjFile& obj, ObjObject object) {
  std::stable_sort(object.faces.begin(), object.faces.end(),
                   [](const Face& a, const Face& b) { return a.material < b.material; });
  CDbMesh mesh;
  mesh.name = object.name;
  mesh.bounds = COrientedBox({}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
  mesh.materialNames = object.materials;
  mesh.facesPerMaterial.assign(object.materials.size(), 0);
  std::map<int, uint16_t> vertexOf;
  bool textured = false;
  for (const Face& face : object.faces) {
    const C3DVector flat = FaceNormal(obj, face);
    for (const Corner& corner : face.corners) {
      const auto [entry, added] = vertexOf.try_emplace(corner.position, uint16_t(vertexOf.size()));
      if (added) {
        if (vertexOf.size() > kMaxVertices) throw CObjError("too many vertices in " + object.name);
        mesh.positions.push_back(obj.positions[corner.position]);
      }
      mesh.cornerIndices.push_back(entry->second);
      mesh.cornerNormals.push_back(corner.normal < 0 ? flat : obj.normals[corner.normal]);
      mesh.texCoords1.push_back(corner.texCoord < 0 ? CTexCoord{} : obj.texCoords[corner.texCoord]);
      textured = textured || corner.texCoord >= 0;
    }
    mesh.faceMaterials.push_back(uint8_t(face.material));
    ++mesh.facesPerMaterial[face.material];
  }
  if (!textured) mesh.texCoords1.clear();
  mesh.vertexCount = uint32_t(mesh.positions.size());
  mesh.faceCount = uint32_t(object.faces.size());
  mesh.cornerCount = uint32_t(mesh.cornerIndices.size());
  return mesh;
}

// OBJ files carry no lights, and a scene without one is drawn unlit: the
// import lights what it holds from in front of its open side (+z, where the
// camera looks from), as far out as the geometry is deep, so that faces
// turned towards the viewer are lit nearly evenly; a soft ambient light
// keeps the faces turned away from black.
void AddLights(const ObjFile& obj, CDbScene& scene) {
  if (obj.positions.empty()) return;
  C3DVector low = obj.positions.front();
  C3DVector high = low;
  for (const C3DVector& p : obj.positions) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  CDbLight& omni = scene.lights[kLightName];
  omni.name = kLightName;
  omni.position = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, high.z + (high.z - low.z)};
  omni.diffuse = CColor(0xFFFFFFFF);
  omni.specular = CColor(0xFFFFFFFF);
  omni.intensity = 1.0f;
  omni.flags = kPointLight;
  CDbLight& ambient = scene.lights[kAmbientName];
  ambient.name = kAmbientName;
  ambient.ambient = CColor(0xFF646464);
  ambient.flags = kAmbientLight;
}

void AddObjects(const ObjFile& obj, CDbScene& scene) {
  for (const ObjObject& object : obj.objects) {
    if (object.faces.empty()) continue;
    scene.meshes[object.name] = BuildMesh(obj, object);
    CDbNode& node = scene.hierarchy[object.name];
    node.name = object.name;
    node.meshName = object.name;
    for (const std::string& material : object.materials) scene.materials.try_emplace(material, NewMaterial(material));
  }
}

}  // namespace

bool ImportObj(const std::string& objPath, CDbScene& scene, std::vector<CObjTexture>& textures, std::string& error) {
  scene.Clear();
  textures.clear();
  try {
    const ObjFile obj = ReadObj(objPath, scene, textures);
    AddObjects(obj, scene);
    AddLights(obj, scene);
    return true;
  } catch (const std::exception& e) {
    // std::stol's own errors say only which call failed.
    error = dynamic_cast<const CObjError*>(&e) != nullptr ? e.what() : "a number that cannot be read";
    scene.Clear();
    textures.clear();
    return false;
  }
}
