#!/usr/bin/env bash
# Installs, builds and starts the sample game in a window (Escape or the
# close box ends it). Without a display it runs headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; the game runs headless (Ctrl+C ends it)" >&2
fi
exec "$root/build/bin/adv" "$@"
