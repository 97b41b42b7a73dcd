#!/usr/bin/env bash
# Starts the sample game's executable headless, then a second copy of it on
# the same user's data folder: the second must say that another copy runs,
# name it, and exit with code 1 before it touches the first one's log, while
# the first plays on. The executable is copied to a temporary folder, so that the
# config.ini beside it is the test's own.
set -uo pipefail
adv="$1"
data="$(dirname "$adv")/Datas"
work="$(mktemp -d)"
first=""
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null; wait "$first" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$adv" "$work/adv"
printf '[INSTALL]\nPATH=%s\n[OPTION]\nbIntro=0\nLOG=1\n' "$data" > "$work/config.ini"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/userdata"
lock="$work/userdata/adv/instance.lock"

"$work/adv" > "$work/first.out" 2>&1 &
first=$!
# The first copy holds the lock once it has started (it waits a second first).
held=0
for i in $(seq 1 100); do
  if [ -f "$lock" ] && ! flock -n "$lock" true; then held=1; break; fi
  sleep 0.1
done
[ "$held" = 1 ] || { echo "the first copy never took the lock"; cat "$work/first.out"; exit 2; }
sleep 1
log_before="$(cat "$work/report.log")"

"$work/adv" > "$work/second.out" 2>&1
code=$?
echo "second copy: exit code $code"
cat "$work/second.out"
status=0
[ "$code" = 1 ] || { echo "FAIL: the second copy did not exit with code 1"; status=1; }
grep -q "another copy of the game is running (process $first)" "$work/second.out" ||
  { echo "FAIL: the second copy did not say that the first one runs"; status=1; }
kill -0 "$first" 2>/dev/null || { echo "FAIL: the first copy did not play on"; status=1; }
# The first copy may have logged more meanwhile; its log was not emptied.
case "$(cat "$work/report.log")" in
  "$log_before"*) ;;
  *) echo "FAIL: the first copy's log was emptied"; status=1 ;;
esac
exit $status
