// dbtool: prints or upgrades .db scene files.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "render3d/DbDump.h"
#include "render3d/DbScene.h"

namespace {

const char kUsage[] =
    "usage: dbtool dump FILE.db\n"
    "       dbtool upgrade IN.db OUT.db [--plain-keys]\n"
    "  dump prints a summary of the scene: version, environment, materials, meshes,\n"
    "  the node hierarchy, animations, cameras and lights.\n"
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

int Dump(const char* path) {
  CDbScene scene;
  if (!LoadScene(path, scene)) return 1;
  DumpDbScene(std::cout, scene);
  return std::cout ? 0 : 1;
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
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  if (command == "upgrade" && argc == 4) return Upgrade(argv[2], argv[3], 0);
  if (command == "upgrade" && argc == 5 && std::string(argv[4]) == "--plain-keys") {
    return Upgrade(argv[2], argv[3], kDbUpgradePlainKeys);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
