#!/usr/bin/env bash
# Starts the sample game's executable on a private X server, on the title
# and in the dining room (the 3D room), and kills the X server under it: the
# game must end by itself at once with exit code 1 and say why, never by a
# signal, every time. The executable and its data folder are copied to a
# temporary folder so that the player's config.ini and profiles in the build
# stay untouched. Exit code 77: no X server or xdotool here (skipped).
set -uo pipefail
adv="$1"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
server=""
game=""
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$server" ] && kill -KILL "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$adv" "$work/adv"
cp -r "$(dirname "$adv")/Datas" "$work/Datas"
printf '[INSTALL]\nPATH=%s\n[OPTION]\nbFullScreen=0\nbScreenResolution=1\nbIntro=0\n' "$work/Datas" > "$work/config.ini"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/userdata"

# One run: a new X server, the game, the keys, the kill. Prints what failed.
run() {
  local keys="$1" number window code
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  for i in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  number="$(cat "$work/display" 2>/dev/null)"
  [ -n "$number" ] || { echo "skipped: Xvfb cannot start an X server"; exit 77; }
  export DISPLAY=":$number"
  "$work/adv" >"$work/out.txt" 2>&1 &
  game=$!
  window=""
  for i in $(seq 1 100); do
    window=$(xdotool search --name "Sample Adventure" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window"; return 1; }
  sleep 1
  for key in $keys; do
    timeout 2 xdotool windowfocus --sync "$window" >/dev/null 2>&1
    xdotool key --window "$window" "$key"
    sleep 2
  done
  kill -KILL "$server"
  wait "$server" 2>/dev/null
  server=""
  # The game must notice by itself: a few frames, not the minute of a hang.
  for i in $(seq 1 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game" 2>/dev/null; then echo "the game did not end"; return 1; fi
  wait "$game"
  code=$?
  game=""
  if [ "$code" -ne 1 ]; then echo "exit code $code (128 + a signal's number: killed by it)"; cat "$work/out.txt"; return 1; fi
  grep -q "connection to the display was lost" "$work/out.txt" || { echo "no word of why"; cat "$work/out.txt"; return 1; }
  echo "ok: ended with code 1"
}

failed=0
for keys in "" "" "Return d" "Return d" "Return d"; do
  echo "run with keys '${keys}':"
  run "$keys" || failed=1
done
exit $failed
