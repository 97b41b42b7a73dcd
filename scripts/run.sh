#!/usr/bin/env bash
# Installs, builds and starts the engine on its bundled sample game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/bin/adv" "$@"
