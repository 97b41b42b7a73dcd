#!/usr/bin/env bash
# Installs, builds and starts the sample game in a window. Only what the game
# needs is built: the engine, the executable `adv`, the tools that make the
# sample's data and the data itself (the tests are the test command's).
# Escape on the title (Tab in the house) pauses the game: the pause page's
# Quit, or the window's close box, ends it. Without a display it runs headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" --target adv --target game_data
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; the game runs headless (Ctrl+C ends it)" >&2
fi
exec "$root/build/bin/adv" "$@"
