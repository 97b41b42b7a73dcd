/*
 * Shrinks a captured frame by kReduction, then either compares it with the stored PNG or stores it
 * as that PNG. Both paths reduce the frame the same way, so a reference written by UpdateReference
 * has the size JudgeShot expects for the same screen. Judging stops at the first failure, in the
 * order unreadable reference, differing size, differing pixels.
 */
#include "tests/playthrough/ShotCheck.h"

namespace playthrough {
namespace {

// Writes `picture` as `file` under the output folder; its path, or why not.
std::string WriteOutput(const ShotFolders& folders, const std::string& file, const Picture& picture) {
  const std::filesystem::path path = folders.output / file;
  std::string error;
  // A failed write puts its reason where the path would stand, so the caller's message about the
  // shot is still complete.
  return WritePng(path, picture, error) ? path.string() : "(not written: " + error + ")";
}

}  // namespace

std::string JudgeShot(const ShotFolders& folders, const std::string& shot, const Picture& frame) {
  const Picture seen = Reduce(frame, kReduction);
  const std::filesystem::path reference = folders.references / (shot + ".png");
  std::string error;
  Picture expected;
  // Any failed read counts as a missing reference, with the reader's own reason in brackets.
  if (!ReadPng(reference, expected, error)) {
    return "no reference " + reference.string() + " (" + error + "); seen: " +
           WriteOutput(folders, shot + ".seen.png", seen) + "; scripts/update-references.sh makes the references";
  }
  const Comparison comparison = Compare(seen, expected, kTolerance);
  if (!comparison.sameSize) {
    return shot + ": the frame reduced is " + std::to_string(seen.width) + "x" + std::to_string(seen.height) +
           ", its reference " + std::to_string(expected.width) + "x" + std::to_string(expected.height) +
           "; seen: " + WriteOutput(folders, shot + ".seen.png", seen);
  }
  // The count is of reduced pixels: a 4 x 4 square in the frame counts as 4 at a reduction of 2.
  if (comparison.pixelsOff == 0) return "";
  return shot + ": " + std::to_string(comparison.pixelsOff) + " pixels differ from " + reference.string() +
         " by more than " + std::to_string(kTolerance) + " (at most " + std::to_string(comparison.worstChannel) +
         "); seen: " + WriteOutput(folders, shot + ".seen.png", seen) +
         "; difference (in red): " + WriteOutput(folders, shot + ".diff.png", comparison.difference);
}

std::string UpdateReference(const ShotFolders& folders, const std::string& shot, const Picture& frame) {
  std::string error;
  return WritePng(folders.references / (shot + ".png"), Reduce(frame, kReduction), error) ? "" : error;
}

}  // namespace playthrough
