#!/usr/bin/env bash
# Installs the dependencies, then configures and builds into build/.
# Usage: scripts/build.sh [--target NAME]... [CMAKE_CONFIGURE_ARGUMENTS...]
#   --target NAME  builds only that target and what it needs (again for more);
#                  without one, everything: the engine, its tools, tests and
#                  benchmarks
# The other arguments go to the CMake configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
while [ $# -ge 2 ] && [ "$1" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
