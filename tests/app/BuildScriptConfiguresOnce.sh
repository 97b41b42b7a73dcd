#!/usr/bin/env bash
# scripts/build.sh on a pretend tree, with cmake and dpkg-query replaced by
# stand-ins that log their arguments: a new build folder is configured for
# Ninja; one configured before is only built when no CMake option is given,
# and configured again with the options given; the installed packages are
# asked for in one query.
set -uo pipefail
source_root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_root/scripts/build.sh" "$source_root/scripts/install-deps.sh" "$work/tree/scripts/"
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >> "$LOG"
if [ "$1" = -S ]; then mkdir -p "$4" && touch "$4/CMakeCache.txt"; fi
STUB
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query" >> "$LOG"
for package in "${@:3}"; do echo "$package install ok installed"; done
STUB
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"
export PATH="$work/bin:$PATH" LOG="$work/log"
failed=0
expect() {  # expect DESCRIPTION PATTERN: the log of the last run holds a line matching PATTERN
  if ! grep -q -- "$2" "$LOG"; then echo "FAILED: $1"; cat "$LOG"; failed=1; fi
}
refuse() {  # refuse DESCRIPTION PATTERN: no line of the log matches PATTERN
  if grep -q -- "$2" "$LOG"; then echo "FAILED: $1"; cat "$LOG"; failed=1; fi
}
run() { : > "$LOG"; "$work/tree/scripts/build.sh" "$@" > /dev/null || { echo "FAILED: build.sh $*"; failed=1; }; }

run --target adv
expect "a new folder is configured for Ninja" "^cmake -S .* -G Ninja"
expect "and built" "^cmake --build .* --target adv"
[ "$(grep -c '^dpkg-query' "$LOG")" = 1 ] || { echo "FAILED: one package query"; cat "$LOG"; failed=1; }
run --target adv
refuse "a configured folder is not configured again" "^cmake -S"
expect "but built" "^cmake --build .* --target adv"
run -DENGINE_LINE_TABLES=ON
expect "options configure it again" "^cmake -S .* -DENGINE_LINE_TABLES=ON"
refuse "without changing its generator" "^cmake -S .* -G "
exit $failed
