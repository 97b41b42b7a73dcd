// dbtool: makes, prints or upgrades .db scene files.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "platform/system/WholeFile.h"
#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "render3d/ObjImport.h"
#include "render3d/Texture.h"
#include "render3d/Tga.h"
#include "tools/PictureSize.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: dbtool dump FILE.db [--meshes]\n"
    "       dbtool upgrade IN.db OUT.db [--plain-keys]\n"
    "       dbtool build IN.obj OUT.db [TEXTURE_FOLDER]\n"
    "  dump prints a summary of the scene: version, environment, materials, meshes,\n"
    "  the node hierarchy, animations, cameras and lights; --meshes adds each mesh's\n"
    "  materials, normals and texture coordinates.\n"
    "  build makes a scene of a Wavefront OBJ file and its MTL materials: one mesh\n"
    "  and one root node per object. The materials' pictures (true-colour TGA, or\n"
    "  PNG, in the OBJ file's folder or below it) are written as TGA files into\n"
    "  TEXTURE_FOLDER (by default beside OUT.db); a texture that already holds its\n"
    "  picture, or is the picture itself, is left as it is.\n"
    "  upgrade reads a file of any version and writes it at the current version,\n"
    "  with the render-vertex tables of its meshes built, unused vertices dropped\n"
    "  and the tangents of its TCB keys computed; --plain-keys turns the TCB keys\n"
    "  into plain keys.\n";

bool LoadScene(const char* path, CDbScene& scene) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dbtool: cannot read %s\n", path);
    return false;
  }
  if (!scene.Load(in)) {
    std::fprintf(stderr, "dbtool: %s: %s\n", path, scene.Error().c_str());
    return false;
  }
  return true;
}

int Dump(const char* path, bool meshes) {
  CDbScene scene;
  if (!LoadScene(path, scene)) return 1;
  DumpDbScene(std::cout, scene);
  if (meshes) DumpDbMeshDetails(std::cout, scene);
  return std::cout ? 0 : 1;
}

// A PNG picture as the bytes of a TGA file: 32-bit with an alpha channel,
// else 24-bit.
std::optional<std::string> PngAsTga(const std::string& bytes, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = png.message;
    return std::nullopt;
  }
  // Little-endian pixels are stored blue first; a picture without alpha
  // stays without it.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  if (picture::TooLarge(int(png.width), int(png.height))) {
    png_image_free(&png);
    error = "picture too large";
    return std::nullopt;
  }
  CMemorySurface image(png.width, png.height, CPixelFormat(alpha ? PIXEL_A8R8G8B8 : PIXEL_R8G8B8));
  if (image.IsEmpty() || !png_image_finish_read(&png, nullptr, image.pixels, 0, nullptr)) {
    error = image.IsEmpty() ? "out of memory" : png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  std::ostringstream tga;
  if (!WriteTga(tga, image)) {
    error = "cannot be written as a TGA picture";
    return std::nullopt;
  }
  return std::move(tga).str();
}

// A TGA picture is kept as it is, once it is read whole as the engine reads
// a texture: any other file named .tga is refused.
bool IsWholeTexture(const std::string& bytes) {
  std::istringstream in(bytes);
  CTgaHeader header;
  if (!ReadTgaHeader(in, header) || !IsTextureTga(header) || picture::TooLarge(header.width, header.height)) {
    return false;
  }
  CPixelFormat format;
  CMemorySurface image(header.width, header.height, TgaImageFormat(header, format));
  return !image.IsEmpty() && ReadTgaPixels(in, header, image);
}

// Only a regular file is read: opening a pipe would wait for a writer.
std::optional<std::string> TextureBytes(const CObjTexture& texture, std::string& error) {
  std::error_code status;
  if (!fs::is_regular_file(texture.sourcePath, status)) {
    error = "not a readable file";
    return std::nullopt;
  }
  std::optional<std::string> bytes = plat::ReadWholeFile(texture.sourcePath, &error);
  if (!bytes) return std::nullopt;
  if (texture.png) return PngAsTga(*bytes, error);
  if (!IsWholeTexture(*bytes)) {
    error = "not a true-colour TGA picture the engine can read";
    return std::nullopt;
  }
  return bytes;
}

bool HoldsAlready(const fs::path& file, const std::string& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(file, error) || fs::file_size(file, error) != bytes.size()) return false;
  return plat::ReadWholeFile(file) == bytes;
}

// A texture that holds its bytes already, as a picture that is its own
// texture does (the scene built in the folder of its pictures), is left as
// it is. Otherwise it is replaced whole, so that no reader finds half a
// picture. A link in its place is removed first, not followed: the writer
// refuses to write where a link stands, and the texture folder is the
// tool's own, so nothing outside it is ever written.
bool WriteTexture(const CObjTexture& texture, const fs::path& folder) {
  const fs::path to = folder / texture.name;
  std::string error;
  const std::optional<std::string> bytes = TextureBytes(texture, error);
  std::error_code ignored;
  if (bytes && fs::is_symlink(to, ignored)) fs::remove(to, ignored);
  if (bytes && (HoldsAlready(to, *bytes) || plat::WriteFileAtomically(to, *bytes, &error))) return true;
  std::fprintf(stderr, "dbtool: %s: %s\n", texture.sourcePath.c_str(), error.c_str());
  return false;
}

// The scene is written only when every texture is: a scene without its
// textures would show checkerboards.
int Build(const char* from, const char* to, const char* textureFolder) {
  CDbScene scene;
  std::vector<CObjTexture> textures;
  std::string error;
  if (!ImportObj(from, scene, textures, error)) {
    std::fprintf(stderr, "dbtool: %s: %s\n", from, error.c_str());
    return 1;
  }
  const fs::path folder = textureFolder != nullptr ? fs::path(textureFolder) : fs::path(to).parent_path();
  bool written = true;
  for (const CObjTexture& texture : textures) written = WriteTexture(texture, folder) && written;
  if (!written) return 1;
  if (!plat::WriteFileAtomically(to, scene.Write(), &error)) {
    std::fprintf(stderr, "dbtool: cannot write %s: %s\n", to, error.c_str());
    return 1;
  }
  return 0;
}

int Upgrade(const char* from, const char* to, unsigned options) {
  CDbScene scene;
  if (!LoadScene(from, scene)) return 1;
  scene.Upgrade(options);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out || !scene.Save(out) || !out.flush()) {
    std::fprintf(stderr, "dbtool: cannot write %s\n", to);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "dump" && argc == 3) return Dump(argv[2], false);
  if (command == "dump" && argc == 4 && std::string(argv[3]) == "--meshes") return Dump(argv[2], true);
  if (command == "build" && (argc == 4 || argc == 5)) return Build(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (command == "upgrade" && argc == 4) return Upgrade(argv[2], argv[3], 0);
  if (command == "upgrade" && argc == 5 && std::string(argv[4]) == "--plain-keys") {
    return Upgrade(argv[2], argv[3], kDbUpgradePlainKeys);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
