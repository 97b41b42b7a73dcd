#pragma once

// A shot of a play-through against its reference picture.
//
// References are the frames reduced to half their size, and a shot matches
// when every channel of every pixel of its reduced frame is within
// kTolerance levels of the reference's: the 2D layer's routines differ by
// processor (portable or AVX2) in their rounding, which no player sees.
#include <filesystem>
#include <string>

#include "tests/playthrough/Picture.h"

namespace playthrough {

constexpr int kReduction = 2;
constexpr int kTolerance = 8;

struct ShotFolders {
  std::filesystem::path references;  // <shot>.png, the references
  std::filesystem::path output;      // where a failing shot leaves its pictures
};

// What is wrong with `frame` as `shot` ("<setting>/<tour>-<index>-<name>"),
// empty when it matches its reference. A shot without a reference, of
// another size or beyond the tolerance writes the frame seen (reduced) as
// <shot>.seen.png under the output folder, and beyond the tolerance a
// difference picture as <shot>.diff.png; the message names them.
std::string JudgeShot(const ShotFolders& folders, const std::string& shot, const Picture& frame);

// Writes the reduced frame as the shot's reference; empty, or what failed.
std::string UpdateReference(const ShotFolders& folders, const std::string& shot, const Picture& frame);

}  // namespace playthrough
