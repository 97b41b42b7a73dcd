#!/usr/bin/env bash
# Installs the dependencies, then configures and builds into build/.
# Usage: scripts/build.sh [--target NAME]... [CMAKE_CONFIGURE_ARGUMENTS...]
#   --target NAME  builds only that target and what it needs (again for more);
#                  without one, everything: the engine, its tools, tests and
#                  benchmarks
# The other arguments go to the CMake configure step. Without any, a folder
# configured before is not configured again (the build itself does that when
# a CMake file changed), so that a build with nothing to do takes a moment.
# A new folder is built by Ninja (or by $CMAKE_GENERATOR), whose build with nothing to do takes a
# fraction of a second where Make's visits every target for seconds; a folder
# made by Make stays with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
while [ $# -ge 2 ] && [ "$1" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
"$root/scripts/install-deps.sh"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G "${CMAKE_GENERATOR:-Ninja}" "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake -S "$root" -B "$root/build" "$@" >/dev/null
fi
cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
