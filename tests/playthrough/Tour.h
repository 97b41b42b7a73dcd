#pragma once

// A play-through of the sample game written as a script of timed events,
// one per line, read from a `.tour` file:
//
//   option KEY=VALUE   a line of config.ini's [OPTION] (before the game starts)
//   wait SECONDS       frames of the fixed step for that much game time
//   settle             a frame, then frames until no movie plays and no
//                      dissolve runs (ten seconds at most)
//   key NAME           the key pressed for one frame, then released for one
//   tap NAME           the key pressed and released between two frames
//   move X Y [DX DY]   the mouse to that fraction of the screen, moved on by
//                      DX, DY pixels (for lines of text, whose height does
//                      not follow the screen's), then a frame
//   click              the left button down for a frame, then up for a frame
//   rclick             the same with the right button
//   press              the left button down, then a frame (a drag starts)
//   release            the left button up, then a frame (a drag ends)
//   shot NAME          the frame last presented, compared with its reference
//   ends CODE          the game has ended, or ends within two seconds, with CODE
//
// Text after '#' is a comment. Key names: Return, Escape, Space, Tab, D, E,
// J, M, the house's module keys G, P, C, I, R, 2, 3, N, S, H, and U.
#include <filesystem>
#include <string>
#include <vector>

namespace playthrough {

struct TourStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> words;  // what follows the verb
};

struct Tour {
  std::string name;  // the file's name without its extension
  std::vector<std::string> options;
  std::vector<TourStep> steps;
};

// False with `error` naming the file and line when a line is not a step
// the runner knows, or its words do not fit it.
bool ReadTour(const std::filesystem::path& file, Tour& tour, std::string& error);

// The names of the tours in `folder` (its `.tour` files), sorted.
std::vector<std::string> TourNames(const std::filesystem::path& folder);

// The scan code of a key name; 0 for a name not in the table.
int ScanCodeOf(const std::string& name);

}  // namespace playthrough
