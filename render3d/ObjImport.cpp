#include "render3d/ObjImport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/system/WholeFile.h"
#include "render3d/DbScene.h"

namespace {

namespace fs = std::filesystem;

// Indices are 16 bits and 0xFFFF ends the engine's index lists.
constexpr size_t kMaxVertices = 0xFFFF;
constexpr size_t kMaxMaterials = 256;
constexpr const char* kDefaultMaterial = "Default";
constexpr const char* kLightName = "Omni";
constexpr const char* kAmbientName = "Ambient";
// Light kinds as a .db file stores them.
constexpr uint32_t kAmbientLight = 0x1;
constexpr uint32_t kPointLight = 0x8;
// Editors on Windows start their text files with one.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class CObjError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error that already says on which line (and in which library) it lies.
class CObjLineError : public CObjError {
 public:
  using CObjError::CObjError;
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

// What the import gathers besides the geometry. Every file the OBJ file
// names must lie in the OBJ file's own folder (the one path the user gave
// is trusted, the names inside the files are not); each library is read
// once, and each picture is one texture however many materials name it.
struct Import {
  fs::path root;
  CDbScene& scene;
  std::vector<CObjTexture>& textures;
  std::set<fs::path> libraries;
  std::map<std::string, fs::path> pictureOf;
};

// Each line of a text file with its number: an error on a line is given
// with the line, after `where` (the name of a library, empty for the OBJ
// file, which the caller names). Only regular files are read: a device
// would be read forever, and opening a pipe waits for a writer.
template <class Handler>
void ForEachLine(const fs::path& path, const std::string& where, Handler handler) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw CObjError(path.string() + ": not a readable file");
  std::string reason;
  const std::optional<std::string> text = plat::ReadWholeFile(path, &reason);
  if (!text) throw CObjError(path.string() + ": " + reason);
  std::string_view rest = *text;
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  for (size_t number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    std::istringstream line{std::string(rest.substr(0, end))};
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    try {
      handler(line);
    } catch (const CObjLineError&) {
      throw;
    } catch (const CObjError& e) {
      throw CObjLineError(where + "line " + std::to_string(number) + ": " + e.what());
    }
  }
}

// A folder as an absolute path without a separator at its end, which would
// count as one more (empty) part when paths are compared part by part.
fs::path AbsoluteFolder(const fs::path& folder) {
  fs::path absolute = (folder.empty() ? fs::current_path() : fs::absolute(folder)).lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// A name a file gives to another file, taken from `folder`: refused when it
// leads out of the OBJ file's folder.
fs::path Inside(const Import& import, const fs::path& folder, const std::string& name) {
  if (name.empty()) throw CObjError("a file name is missing");
  const fs::path path = (AbsoluteFolder(folder) / name).lexically_normal();
  const fs::path relative = path.lexically_relative(import.root);
  if (relative.empty() || *relative.begin() == "..") {
    throw CObjError(name + ": outside the folder of the OBJ file");
  }
  return path;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The texture of a picture: its base name with the extension ".tga". Two
// pictures of one name would be written over each other, so they are
// refused; so are names that differ only in case, which the engine and
// bftool take for one.
std::string AddPicture(Import& import, const fs::path& picture) {
  const std::string extension = LowerCase(picture.extension().string());
  if (extension != ".tga" && extension != ".png") throw CObjError(picture.string() + ": not a TGA or PNG picture");
  const std::string name = fs::path(picture.filename()).replace_extension(".tga").string();
  const auto [entry, added] = import.pictureOf.try_emplace(LowerCase(name), picture);
  if (added) {
    import.textures.push_back({picture.string(), name, extension == ".png"});
  } else if (entry->second != picture) {
    throw CObjError(entry->second.string() + " and " + picture.string() + " would both be the texture " + name);
  }
  return name;
}

// The next word as the scene file keeps a name, which ends at a NUL byte:
// names equal up to one are one name. Without a word `name` stays as it was.
void ReadName(std::istringstream& in, std::string& name) {
  if (in >> name) name.erase(std::min(name.find('\0'), name.size()));
}

CColor ToColour(std::istringstream& in) {
  float rgb[3] = {0, 0, 0};
  in >> rgb[0] >> rgb[1] >> rgb[2];
  unsigned c[3];
  for (int i = 0; i < 3; ++i) c[i] = unsigned(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f));
  return CColor(c[0], c[1], c[2], 255);
}

// The last word of the line: a map statement's options come before its file.
std::string LastWord(std::istringstream& in) {
  std::string last;
  for (std::string word; in >> word;) last = word;
  return last;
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
void ReadMtl(Import& import, const fs::path& path) {
  if (!import.libraries.insert(path).second) return;
  CDbMaterial* current = nullptr;
  ForEachLine(path, path.filename().string() + ", ", [&](std::istringstream& in) {
    std::string key;
    in >> key;
    if (key == "newmtl") {
      std::string name;
      ReadName(in, name);
      const auto [entry, added] = import.scene.materials.try_emplace(name, NewMaterial(name));
      if (!added) throw CObjError("a second material named " + name);
      current = &entry->second;
      return;
    }
    if (current == nullptr) return;
    if (key == "Ka") current->colours[0] = ToColour(in);
    if (key == "Kd") current->colours[1] = ToColour(in);
    if (key == "Ks") current->colours[2] = ToColour(in);
    if (key == "Ke") current->colours[3] = ToColour(in);
    float value = 0.0f;
    if (key == "d" && in >> value) current->transparency = 1.0f - std::clamp(value, 0.0f, 1.0f);
    if (key == "Tr" && in >> value) current->transparency = std::clamp(value, 0.0f, 1.0f);
    if (key == "map_Kd") {
      current->textureName = AddPicture(import, Inside(import, path.parent_path(), LastWord(in)));
      current->flags |= kDbMaterialTile;
    }
    // A see-through textured material is blended over what lies behind it,
    // by its emissive colour as the transparency colour.
    if (current->transparency > 0.0f && !current->textureName.empty()) {
      current->flags |= kDbMaterialBlended;
      // The device blends by the transparency colour's alpha: the opacity.
      const auto opacity = uint32_t(std::lround((1.0f - current->transparency) * 255.0f));
      current->colours[3] = CColor((current->colours[3].value & 0x00FFFFFFu) | opacity << 24);
    }
  });
}

// A 1-based index, or a negative one counted back from the end; the whole
// text must be the number.
int Resolve(const std::string& text, size_t count) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) throw CObjError("\"" + text + "\" is not an index");
  const long index = value < 0 ? long(count) + value : value - 1;
  if (index < 0 || size_t(index) >= count) throw CObjError("index " + text + " out of range");
  return int(index);
}

// position/texture/normal, where the last two may be left out or empty.
Corner ReadCorner(const std::string& word, const ObjFile& obj) {
  std::string parts[3];
  size_t count = 0;
  for (size_t start = 0; start <= word.size(); ++count) {
    const size_t slash = std::min(word.find('/', start), word.size());
    if (count == 3) throw CObjError("a face corner of more than three indices: " + word);
    parts[count] = word.substr(start, slash - start);
    start = slash + 1;
  }
  if (parts[0].empty()) throw CObjError("a face corner without a position: " + word);
  return {Resolve(parts[0], obj.positions.size()),
          parts[1].empty() ? -1 : Resolve(parts[1], obj.texCoords.size()),
          parts[2].empty() ? -1 : Resolve(parts[2], obj.normals.size())};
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

// A line that cannot be read is refused, not skipped: every later index
// would name the wrong vertex.
C3DVector ReadVector(std::istringstream& in, const std::string& key) {
  C3DVector v;
  if (!(in >> v.x >> v.y >> v.z)) throw CObjError("a \"" + key + "\" line that cannot be read");
  return v;
}

// u, and v where it is given (0 where it is not); pictures are stored top
// row first.
CTexCoord ReadTexCoord(std::istringstream& in) {
  CTexCoord t{};
  if (!(in >> t.u)) throw CObjError("a \"vt\" line that cannot be read");
  if (!(in >> t.v)) {
    in.clear();
    std::string rest;
    if (in >> rest) throw CObjError("a \"vt\" line that cannot be read");
    t.v = 0.0f;
  }
  return {t.u, 1.0f - t.v};
}

ObjFile ReadObj(Import& import, const fs::path& path) {
  ObjFile obj;
  obj.objects.push_back({path.stem().string(), {}, {}});
  std::string material = kDefaultMaterial;
  ForEachLine(path, "", [&](std::istringstream& in) {
    std::string key;
    in >> key;
    if (key == "v") obj.positions.push_back(ReadVector(in, key));
    if (key == "vn") obj.normals.push_back(ReadVector(in, key));
    if (key == "vt") obj.texCoords.push_back(ReadTexCoord(in));
    if (key == "f") ReadFace(in, obj, material);
    if (key == "usemtl") ReadName(in, material);
    if (key == "mtllib") {
      std::string library;
      if (!(in >> library)) throw CObjError("a file name is missing");
      do {
        ReadMtl(import, Inside(import, path.parent_path(), library));
      } while (in >> library);
    }
    if (key == "o") {
      std::string name;
      ReadName(in, name);
      if (!obj.objects.back().faces.empty()) obj.objects.push_back({});
      obj.objects.back().name = name;
    }
  });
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

// One mesh and one node of each name: a second object of a name would
// replace the first.
void AddObjects(const ObjFile& obj, CDbScene& scene) {
  for (const ObjObject& object : obj.objects) {
    if (object.faces.empty()) continue;
    if (scene.meshes.contains(object.name)) throw CObjError("a second object named " + object.name);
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
    const fs::path path(objPath);
    Import import{AbsoluteFolder(path.parent_path()), scene, textures, {}, {}};
    const ObjFile obj = ReadObj(import, path);
    AddObjects(obj, scene);
    AddLights(obj, scene);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    scene.Clear();
    textures.clear();
    return false;
  }
}
