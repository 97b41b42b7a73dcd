#pragma once

#include <string>
#include <string_view>

#include "scene/LevelStreamWriter.h"

// The readable form of a level stream, one record a line; `#` starts a
// comment. Texts are in double quotes, with %XX (two hex digits) for a
// quote, a percent sign and bytes outside printable ASCII. Fields after a
// record's name come as `key value` in any order; missing ones keep their
// defaults.
//
//   level "Sample"
//   decor "House"
//     db "house"                       # the decor's .db stem
//     ambience "sfx\wind.wav" volume 80 pan 0 pitch 0 probability 100 delay 0
//     scene "Hall" type 2 script "Scp\Hall.scp" volume 100
//       fixedview "Background" picture "Pic\Hall.jpg"
//       zone "Door" points 100 100 0 200 100 0 200 200 0 100 200 0
//            level "Sample" decor "House" scene "Kitchen"      (one line)
//       ambience "sfx\clock.wav" probability 50 delay 3
//     end
//   end
//
// Item lines: `zone`, `view` (rotation x y z w, position x y z, fov),
// `fixedview` (picture), `warp` (panorama), each named by its kind's own
// name field, with `item "other"` when the record's item name differs;
// zones take `sequence N video "..." view "..."` for the transition
// sequence. Any other kind is `item "name" kind "CKind" data "hex bytes"`,
// and so is a record of a known kind holding a number that is not finite;
// a scene's volume that is not finite is `volumebits` and the float's bits
// in hex. Texts are at most as long as the engine reads (65535 bytes).
namespace LevelStreamText {

std::string Print(const LevelDesc& level);
// False with the line number and the reason in `error`.
bool Parse(std::string_view text, LevelDesc& level, std::string& error);

}  // namespace LevelStreamText
