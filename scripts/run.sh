#!/usr/bin/env bash
# Installs, builds and starts the engine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/bin/adv" "$@"
