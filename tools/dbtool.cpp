// dbtool: makes, prints or upgrades .db scene files.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "render3d/ObjImport.h"
#include "render3d/Tga.h"
#include "tools/PictureSize.h"

namespace {

const char kUsage[] =
    "usage: dbtool dump FILE.db [--meshes]\n"
    "       dbtool upgrade IN.db OUT.db [--plain-keys]\n"
    "       dbtool build IN.obj OUT.db [TEXTURE_FOLDER]\n"
    "  dump prints a summary of the scene: version, environment, materials, meshes,\n"
    "  the node hierarchy, animations, cameras and lights; --meshes adds each mesh's\n"
    "  materials, normals and texture coordinates.\n"
    "  build makes a scene of a Wavefront OBJ file and its MTL materials: one mesh\n"
    "  and one root node per object. The materials' TGA or PNG pictures are written\n"
    "  as TGA files into TEXTURE_FOLDER (by default beside OUT.db).\n"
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

// A PNG picture as a TGA file: 32-bit with an alpha channel, else 24-bit.
bool ConvertPng(const std::string& from, const std::string& to, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, from.c_str())) {
    error = png.message;
    return false;
  }
  // Little-endian pixels are stored blue first; a picture without alpha
  // stays without it.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  if (picture::TooLarge(int(png.width), int(png.height))) {
    png_image_free(&png);
    error = "picture too large";
    return false;
  }
  CMemorySurface image(png.width, png.height, CPixelFormat(alpha ? PIXEL_A8R8G8B8 : PIXEL_R8G8B8));
  if (image.IsEmpty() || !png_image_finish_read(&png, nullptr, image.pixels, 0, nullptr)) {
    error = image.IsEmpty() ? "out of memory" : png.message;
    png_image_free(&png);
    return false;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!WriteTga(out, image) || !out.flush()) {
    error = "cannot write " + to;
    return false;
  }
  return true;
}

bool WriteTexture(const CObjTexture& texture, const std::filesystem::path& folder) {
  const std::string to = (folder / texture.name).string();
  std::string error;
  std::error_code copyError;
  const bool png = std::filesystem::path(texture.sourcePath).extension() == ".png";
  if (png ? ConvertPng(texture.sourcePath, to, error)
          : std::filesystem::copy_file(texture.sourcePath, to, std::filesystem::copy_options::overwrite_existing,
                                       copyError)) {
    return true;
  }
  std::fprintf(stderr, "dbtool: %s: %s\n", texture.sourcePath.c_str(),
               png ? error.c_str() : copyError.message().c_str());
  return false;
}

int Build(const char* from, const char* to, const char* textureFolder) {
  CDbScene scene;
  std::vector<CObjTexture> textures;
  std::string error;
  if (!ImportObj(from, scene, textures, error)) {
    std::fprintf(stderr, "dbtool: %s: %s\n", from, error.c_str());
    return 1;
  }
  const std::filesystem::path folder =
      textureFolder != nullptr ? std::filesystem::path(textureFolder) : std::filesystem::path(to).parent_path();
  bool written = true;
  for (const CObjTexture& texture : textures) written = WriteTexture(texture, folder) && written;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out || !scene.Save(out) || !out.flush()) {
    std::fprintf(stderr, "dbtool: cannot write %s\n", to);
    return 1;
  }
  return written ? 0 : 1;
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
