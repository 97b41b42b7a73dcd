#!/usr/bin/env bash
# Starts the sample game's executable in a window under a private X server,
# waits for its window, then presses Escape and clicks the pause menu's Quit
# (escape) or asks the window to close as a window manager's close box does
# (close); the game must end by itself with exit code 0. The executable and its data folder are copied to
# a temporary folder so that the player's config.ini and profiles in the
# build stay untouched. Exit code 77: no X server or xdotool here (skipped).
set -uo pipefail
adv="$1"
mode="$2"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$adv" "$work/adv"
cp -r "$(dirname "$adv")/Datas" "$work/Datas"
printf '[INSTALL]\nPATH=%s\n[OPTION]\nbFullScreen=0\nbScreenResolution=1\nbIntro=0\n' "$work/Datas" > "$work/config.ini"

cat > "$work/drive.sh" <<DRIVE
#!/usr/bin/env bash
unset SDL_VIDEODRIVER
# Saved games go into the temporary folder, never the player's own.
export XDG_DATA_HOME="$work/userdata"
"$work/adv" &
pid=\$!
for i in \$(seq 1 100); do
  window=\$(xdotool search --name "Sample Adventure" 2>/dev/null | head -1)
  [ -n "\$window" ] && break
  sleep 0.1
done
[ -n "\$window" ] || { echo "no window"; kill \$pid; exit 2; }
# Whether the pause page shows: its Quit button, left of the label, is red.
quit_shown() {
  local red green blue
  read -r red green blue < <(python3 "$here/XWindow.py" pixel "\$window" 300 462 2>/dev/null)
  [ "\${red:-0}" -gt 100 ] && [ "\${green:-255}" -lt 90 ]
}
# Escape until the pause page shows (a key pressed before the window is
# active and its input taken is not seen, as on any desktop); a second
# Escape would resume, so once it shows only the mouse is tried again.
open_pause_page() {
  quit_shown && return 0
  # The focus goes to the window itself: there is no window manager to
  # activate it. A window that is going away never takes it.
  timeout 2 xdotool windowfocus --sync "\$window" >/dev/null 2>&1
  xdotool key --window "\$window" Escape
  for i in \$(seq 1 15); do
    sleep 0.2
    quit_shown && return 0
  done
  return 1
}
for attempt in \$(seq 1 12); do
  sleep 0.5
  if [ "$mode" = escape ]; then
    open_pause_page || continue
    # The X server's test input places the pointer, as a tablet or a remote
    # desktop does, and the game's cursor follows it: straight onto Quit
    # (400, 462 in the 800 x 600 window). The button is held long enough for
    # a frame to see it.
    xdotool mousemove --window "\$window" 400 462 >/dev/null 2>&1
    sleep 0.2
    xdotool mousedown --window "\$window" 1 >/dev/null 2>&1
    sleep 0.4
    xdotool mouseup --window "\$window" 1 >/dev/null 2>&1
  else
    python3 "$here/XWindow.py" close "\$window" 2>/dev/null
  fi
  # Ending takes a moment: the click is seen, the quit goes through the
  # script and the engine closes down.
  for i in \$(seq 1 30); do
    kill -0 \$pid 2>/dev/null || break 2
    sleep 0.1
  done
done
if kill -0 \$pid 2>/dev/null; then echo "the game did not end"; kill \$pid; exit 2; fi
wait \$pid
DRIVE
chmod +x "$work/drive.sh"
if ! xvfb-run -a true >/dev/null 2>&1; then echo "skipped: xvfb-run cannot start an X server"; exit 77; fi
xvfb-run -a "$work/drive.sh"
code=$?
echo "exit code $code"
exit $code
