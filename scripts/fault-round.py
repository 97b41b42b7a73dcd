#!/usr/bin/env python3
"""Puts deliberate faults into the engine one at a time and tells which the
tests catch. Run by hand, never by CI.

Each fault of a list is a block of lines, blocks apart by a blank line:
    # what the fault breaks (any number of comment lines)
    file: game/Rotate.cpp
    line: 140
    before: m_trayPieces[slot] < 0
    after: m_trayPieces[slot] >= 0
The text before must stand on that line; its first occurrence there is
replaced. For each fault the script rebuilds only the test programs that the
file reaches (its own, and every test program linking a library built from
it or from a file that includes it), runs each with a time limit, puts the
file back as it was, and prints "caught" (with the failing tests) or
"survived". A file is put back even when the round is interrupted.

Usage: scripts/fault-round.py [--build DIR] [--timeout SECONDS] [--jobs N]
                              [--only N,...] [--programs PATTERN] LIST...
--programs narrows the round to the reached test programs that the pattern
finds (for a quicker round; by default every reached one is built and run).
"""
import argparse
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HANDLED_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Interrupted(Exception):
    pass


# The builds and test programs running now, each the head of its own
# process group: an interruption ends them all at once.
RUNNING = set()


def on_signal(number, _frame):
    for process in list(RUNNING):
        os.killpg(process.pid, signal.SIGKILL)
    raise Interrupted(f"signal {number}")


def read_faults(path):
    faults, block, notes = [], {}, []
    for raw in path.read_text().splitlines() + [""]:
        line = raw.rstrip("\n")
        if not line.strip():
            if block:
                block["why"] = " ".join(notes)
                block["list"] = path.name
                faults.append(block)
            block, notes = {}, []
        elif line.startswith("#"):
            notes.append(line.lstrip("# ").strip())
        else:
            key, _, value = line.partition(": ")
            block[key.strip()] = value
    for fault in faults:
        missing = {"file", "line", "before", "after"} - fault.keys()
        if missing:
            sys.exit(f"{path}: a fault lacks {', '.join(sorted(missing))}: {fault}")
        fault["line"] = int(fault["line"])
    return faults


def is_test_program(target):
    return target.endswith("_tests") or target.startswith("replay_")


class Targets:
    """Which targets compile a file (from the compilers' dependency files)
    and which targets link each library (from CMake's graph)."""

    def __init__(self, build):
        self.build = build
        self.dependers = {}
        with tempfile.TemporaryDirectory() as folder:
            dot = Path(folder) / "graph.dot"
            subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build, check=True,
                           stdout=subprocess.DEVNULL)
            for part in Path(folder).glob("graph.dot.*.dependers"):
                target = part.name[len("graph.dot."):-len(".dependers")]
                names = set(re.findall(r'label\s*=\s*"([^"]+)"', part.read_text()))
                self.dependers[target] = names - {target}

    def compiling(self, source):
        # Depfiles name sources by absolute path or from the build folder
        # ("../game/X.cpp") and headers through each library's include
        # folder (".../floors/engine_game/game/X.h").
        relative = source.relative_to(ROOT).as_posix()
        named = re.compile(r"(?:\.\./|" + re.escape(ROOT.as_posix()) + r"/|floors/[^/\s]+/)" + re.escape(relative) +
                           r"(?=\s|$)")
        found = set()
        for depfile in self.build.rglob("*.o.d"):
            if named.search(depfile.read_text(errors="replace")):
                match = re.search(r"/CMakeFiles/([^/]+)\.dir/", str(depfile))
                if match:
                    found.add(match.group(1))
        return found

    def test_programs(self, source):
        direct = self.compiling(source)
        reached = set(direct)
        for target in direct:
            reached |= self.dependers.get(target, set())
        return sorted(t for t in reached if is_test_program(t))


def find_program(build, target):
    for candidate in build.rglob(target):
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return candidate
    return None


def run_program(build, target, timeout):
    """None when every test passes, else what failed."""
    program = find_program(build, target)
    if program is None:
        return "not built"
    command = [str(program)]
    if target.startswith("replay_"):
        command.append(str(ROOT / "tests/data/fuzz" / target[len("replay_"):]))
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    code, output = run(command, timeout, cwd=program.parent, env=environment)
    if code is None:
        return f"over the time limit of {timeout} s"
    if code == 0:
        return None
    failed = sorted(set(re.findall(r"^\[  FAILED  \] (\w[\w/]*\.[\w/]+)", output, re.M)))
    return ", ".join(failed) if failed else f"exit code {code}"


def run(command, timeout=None, **options):
    """(exit code, output); the code is None past the time limit. The command
    and all it started end with it, also when the round is interrupted."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace", start_new_session=True, **options)
    RUNNING.add(process)
    try:
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output
    except subprocess.TimeoutExpired:
        return None, ""
    finally:
        RUNNING.discard(process)
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def try_fault(fault, targets, chosen, build, timeout, jobs, log):
    path = ROOT / fault["file"]
    original = path.read_bytes()
    lines = original.decode().split("\n")
    index = fault["line"] - 1
    if index >= len(lines) or fault["before"] not in lines[index]:
        return "stale", "the text before is not on that line"
    lines[index] = lines[index].replace(fault["before"], fault["after"], 1)
    programs = [program for program in targets.test_programs(path) if chosen.search(program)]
    if not programs:
        return "no test program", ""
    try:
        path.write_text("\n".join(lines))
        code, output = run(["cmake", "--build", str(build), "-j", str(os.cpu_count() or 2), "--target"] + programs)
        log.write(output)
        if code != 0:
            return "does not build", ""
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda program: run_program(build, program, timeout), programs))
        caught = [f"{program}: {failed}" for program, failed in zip(programs, results) if failed]
        return ("caught", "; ".join(caught)) if caught else ("survived", ", ".join(programs))
    finally:
        # Written anew, so that the next build compiles the file as it is;
        # no signal may cut the writing short.
        blocked = signal.pthread_sigmask(signal.SIG_BLOCK, HANDLED_SIGNALS)
        path.write_bytes(original)
        signal.pthread_sigmask(signal.SIG_SETMASK, blocked)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("lists", nargs="+", type=Path)
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--timeout", type=int, default=600, help="seconds for one test program")
    parser.add_argument("--jobs", type=int, default=2, help="test programs run at once")
    parser.add_argument("--only", help="the faults to try, by number, comma-separated")
    parser.add_argument("--programs", default="", help="only the reached test programs that this pattern finds")
    args = parser.parse_args()
    for number in HANDLED_SIGNALS:
        signal.signal(number, on_signal)

    faults = [fault for path in args.lists for fault in read_faults(path)]
    chosen = {int(n) for n in args.only.split(",")} if args.only else None
    programs = re.compile(args.programs)
    build = args.build.resolve()
    targets = Targets(build)
    counts = {}
    with open(build / "fault-round.log", "w") as log:
        try:
            for number, fault in enumerate(faults, 1):
                if chosen and number not in chosen:
                    continue
                outcome, detail = try_fault(fault, targets, programs, build, args.timeout, args.jobs, log)
                counts[outcome] = counts.get(outcome, 0) + 1
                print(f"{number:3} {outcome:10} {fault['file']}:{fault['line']}  {fault['why']}")
                print(f"    {fault['before']!r} -> {fault['after']!r}")
                if detail:
                    print(f"    {detail}")
                sys.stdout.flush()
        except Interrupted as why:
            print(f"interrupted ({why}); the file was put back")
            return 130
    tried = counts.get("caught", 0) + counts.get("survived", 0)
    print(f"caught {counts.get('caught', 0)} of {tried}; " +
          ", ".join(f"{n} {k}" for k, n in sorted(counts.items()) if k not in ("caught", "survived")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
