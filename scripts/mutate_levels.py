#!/usr/bin/env python3
"""Mutated levels through the product: every level the end-to-end fixtures describe is built with tavix-data, its
files are mutated (seeded, so a run repeats) and each mutant is played by tavix-player for a few frames on virtual
time and dumped by tavix-data. Prints a table of what happened; every finding (a signal, a sanitizer report, a run
over the time limit, a run over its processor-time budget) keeps its mutant, its log and a command that repeats it.
The exit status is 1 when anything was found, 2 on a usage or set-up error.

Run through scripts/mutate-levels.sh; see --help."""

import argparse
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
METADATA = os.path.join("Managed", "Metadata", "global-metadata.dat")
RESOURCES = "tavix default resources"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                   "runtime error:", "ERROR: UndefinedBehaviorSanitizer")
KINDS = ("bits", "run", "truncate", "header", "count")
# 32-bit values a count or size field is set to, and the 64-bit one.
EXTREMES_32 = (0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000)
EXTREME_64 = 0xFFFFFFFF


def fail(message):
    print(f"mutate-levels: {message}", file=sys.stderr)
    sys.exit(2)


# [SECTION] Levels

# Fixture levels that only play beside a service their e2e test starts, by name with the reason. The web requests
# level is not one: without its server its requests fail, and those still in flight are released at the quit.
NEEDS_ITS_TEST = {}


def level_descriptions(names):
    """(level name, [(output file name, description path)]) for every fixture folder holding a mainData.json."""
    levels = []
    for name in sorted(os.listdir(FIXTURES)):
        folder = os.path.join(FIXTURES, name)
        if not os.path.isfile(os.path.join(folder, "mainData.json")) or (names and name not in names):
            continue
        if name in NEEDS_ITS_TEST and name not in names:
            print(f"  {name}: left out, {NEEDS_ITS_TEST[name]} (name it with --level to mutate it anyway)")
            continue
        files = [("mainData", os.path.join(folder, "mainData.json"))]
        for entry in sorted(os.listdir(folder)):
            stem = entry[:-len(".json")]
            if entry.endswith(".json") and entry != "mainData.json" and (
                    stem.startswith("level") or stem.endswith(".assets")):
                files.append((stem, os.path.join(folder, entry)))
        levels.append((name, files))
    return levels


# Where the files some descriptions name but do not hold (their tests copy them in) are looked for.
SUPPLY_ROOTS = (os.path.join(ROOT, "builtin"), os.path.join(ROOT, "shaders"), "/usr/share/fonts")
MISSING_FILE = re.compile(r"""["']([^"']+)["'] is not a file inside the description's folder""")


# The audio levels' e2e tests write their sounds before building: a sine of the same kind stands in for them.
SINE_WAV = os.path.join(ROOT, "tests", "e2e")


def generated(missing, into, level):
    """A sound the description names, written as the audio tests write theirs (a second of 440 Hz mono 16-bit
    PCM at 44.1 kHz) in into, under a name of the level's own (levels are built at once); None for anything but a
    .wav name."""
    if not missing.endswith(".wav"):
        return None
    sys.path.insert(0, SINE_WAV)
    try:
        import sine_wav
    finally:
        sys.path.remove(SINE_WAV)
    path = os.path.join(into, f"generated-{level}-" + os.path.basename(missing))
    sine_wav.write(path, 44100, 44100, 1, 440, 0.5)
    return path


def supplied(missing):
    """A file of the project or the system whose path ends with the missing relative path, or None."""
    for root in SUPPLY_ROOTS:
        for folder, _, entries in os.walk(root):
            if os.path.basename(missing) in entries:
                path = os.path.join(folder, os.path.basename(missing))
                if path.endswith(os.sep + missing):
                    return path
    return None


def write_metadata(tools, into):
    """Each player's script metadata file, written once: every level built for that player gets a copy."""
    tools.metadata = {}
    for index, player in enumerate(tools.players):
        path = os.path.join(into, f"metadata.{index}", METADATA)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([player, "--write-script-metadata", path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        tools.metadata[player] = path


def build_level(tools, name, files, into):
    """(bundle folder, player) for the level, built for the first player whose script classes it finds; the line
    that says why, when tavix-data refuses it for every player. A file the description names but does
    not hold is copied in from the project or the system when one of that name exists there; a missing sound is
    generated."""
    reasons = []
    source = os.path.dirname(files[0][1])
    for index, player in enumerate(tools.players):
        bundle = os.path.join(into, f"{name}.{index}")
        data = os.path.join(bundle, "Data")
        os.makedirs(os.path.dirname(os.path.join(data, METADATA)), exist_ok=True)
        shutil.copyfile(tools.metadata[player], os.path.join(data, METADATA))
        # The built-in resources and their resource file, as the build's Data folder holds them.
        for suffix in ("", ".resS"):
            if os.path.isfile(tools.resources + suffix):
                shutil.copyfile(tools.resources + suffix, os.path.join(data, RESOURCES + suffix))
        built = None
        for out, description in files:
            while True:
                description = os.path.join(source, os.path.basename(description))
                built = subprocess.run([tools.data, "build", description, os.path.join(data, out)],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
                missing = MISSING_FILE.search(built.stdout) if built.returncode != 0 else None
                found = (supplied(missing.group(1)) or generated(missing.group(1), into, name)) if missing else None
                if found is None:
                    break
                if source == os.path.dirname(files[0][1]):
                    # A copy of the fixture folder takes the supplied files; the fixture stays as it is.
                    copy = os.path.join(into, f"{name}.source")
                    shutil.copytree(source, copy, dirs_exist_ok=True)
                    source = copy
                os.makedirs(os.path.dirname(os.path.join(source, missing.group(1))), exist_ok=True)
                shutil.copyfile(found, os.path.join(source, missing.group(1)))
            if built.returncode != 0:
                reasons.append(built.stdout.strip())
                break
        else:
            return bundle, player
        shutil.rmtree(bundle)
        # Only a script class the player lacks makes another player worth a try.
        if "is not in the metadata" not in reasons[-1]:
            break
    return f"  {name}: left out, tavix-data did not build it: {reasons[-1]}"


def mutable_files(bundle):
    """The level's own files in the bundle (what tavix-data made), by path relative to Data."""
    data = os.path.join(bundle, "Data")
    found = []
    for folder, _, entries in os.walk(data):
        for entry in entries:
            relative = os.path.relpath(os.path.join(folder, entry), data)
            if relative != METADATA and not relative.startswith(RESOURCES):
                found.append(relative)
    return sorted(found)


# [SECTION] Mutations

def mutate(original, kind, rng):
    """The mutant bytes and a one-line description of the change."""
    data = bytearray(original)
    size = len(data)
    if size == 0:
        return bytes(data), "empty file left empty"
    if kind == "bits":
        flips = rng.randint(1, 8)
        offsets = sorted(rng.randrange(size) for _ in range(flips))
        for offset in offsets:
            data[offset] ^= 1 << rng.randrange(8)
        return bytes(data), f"{flips} bit(s) flipped at {offsets}"
    if kind == "run":
        length = min(rng.randint(1, 64), size)
        offset = rng.randrange(size - length + 1)
        fill = rng.choice(("random", "zero", "ones"))
        for i in range(offset, offset + length):
            data[i] = rng.randrange(256) if fill == "random" else (0 if fill == "zero" else 0xFF)
        return bytes(data), f"{length} byte(s) at {offset} set to {fill}"
    if kind == "truncate":
        length = rng.randrange(size)
        return bytes(data[:length]), f"cut to {length} of {size} bytes"
    if kind == "header":
        # The header's fields: sizes, offsets and the version in the first 48 bytes, big-endian in the asset files.
        fields = max(1, min(48, size) // 4)
        offset = 4 * rng.randrange(fields)
        if offset + 4 > size:
            return bytes(data[:offset]), f"cut to {offset} bytes in the header"
        old = struct.unpack_from(">I", data, offset)[0]
        new = rng.choice(EXTREMES_32 + ((old + 1) & 0xFFFFFFFF, (old - 1) & 0xFFFFFFFF, (old * 2) & 0xFFFFFFFF))
        struct.pack_into(">I", data, offset, new)
        return bytes(data), f"header field at {offset}: {old:#x} -> {new:#x}"
    # count: an aligned little-endian field that holds a small number (most likely a count, a size or an index)
    # set to an extreme; 8-byte fields now and then.
    candidates = [o for o in range(0, size - 3, 4) if 0 < struct.unpack_from("<I", data, o)[0] <= 0x10000]
    if not candidates:
        candidates = list(range(0, size - 3, 4)) or [0]
    offset = rng.choice(candidates)
    if offset + 8 <= size and rng.random() < 0.2:
        struct.pack_into("<Q", data, offset, EXTREME_64)
        return bytes(data), f"64-bit field at {offset} set to {EXTREME_64:#x}"
    if offset + 4 > size:
        return bytes(data[:offset]), f"cut to {offset} bytes"
    old = struct.unpack_from("<I", data, offset)[0]
    new = rng.choice(EXTREMES_32)
    struct.pack_into("<I", data, offset, new)
    return bytes(data), f"field at {offset}: {old} -> {new:#x}"


# [SECTION] Runs

class Run:
    def __init__(self, status, seconds, cpu_seconds, peak_kb, log, timed_out):
        self.status = status          # exit status, or -N for signal N
        self.seconds = seconds
        self.cpu_seconds = cpu_seconds
        self.peak_kb = peak_kb
        self.log = log
        self.timed_out = timed_out

    def sanitizer_report(self):
        return any(mark in self.log for mark in SANITIZER_MARKS)


def run_program(command, limit, home):
    """Runs command with its own home, at most limit seconds of wall time; its log, status and resources."""
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    environment.setdefault("ASAN_OPTIONS", "intercept_tls_get_addr=0")
    with tempfile.TemporaryFile() as log:
        started = time.monotonic()
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=environment,
                                   start_new_session=True)
        timed_out = False
        while True:
            pid, wait_status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() - started > limit:
                timed_out = True
                os.killpg(process.pid, signal.SIGKILL)
                pid, wait_status, usage = os.wait4(process.pid, 0)
                break
            time.sleep(0.01)
        process.returncode = 0  # reaped here; keeps Popen from waiting again
        seconds = time.monotonic() - started
        status = -os.WTERMSIG(wait_status) if os.WIFSIGNALED(wait_status) else os.WEXITSTATUS(wait_status)
        log.seek(0)
        text = log.read().decode("utf-8", "replace")
    return Run(status, seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, text, timed_out)


def link_bundle(base, into):
    """A bundle whose files are hard links to the base bundle's (copies where links cannot be made)."""
    for folder, _, entries in os.walk(base):
        target = os.path.join(into, os.path.relpath(folder, base))
        os.makedirs(target, exist_ok=True)
        for entry in entries:
            try:
                os.link(os.path.join(folder, entry), os.path.join(target, entry))
            except OSError:
                shutil.copyfile(os.path.join(folder, entry), os.path.join(target, entry))


def player_command(player, frames, bundle):
    return [player, "--headless", "--frames", str(frames), "--virtual-time", "--bundle", bundle]


def dump_command(tools, path):
    return [tools.data, "dump", path]


# [SECTION] Main

def parse_arguments():
    parser = argparse.ArgumentParser(prog="scripts/mutate-levels.sh", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, default=200, help="mutants in all, spread evenly over the files")
    parser.add_argument("--build", default="default",
                        help="the preset whose build to run (default, asan, tsan) or a build folder")
    parser.add_argument("--seed", type=int, default=1, help="the run's seed (the same seed, the same mutants)")
    parser.add_argument("--limit", type=float, default=10.0, help="wall seconds a run may take before it is killed")
    parser.add_argument("--budget", type=float, default=2.0,
                        help="processor seconds a mutant may take beyond its unmutated level's run")
    parser.add_argument("--frames", type=int, default=5, help="frames the player runs")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2), help="runs at once")
    parser.add_argument("--out", help="the folder for findings (default: <build>/mutate-levels)")
    parser.add_argument("--level", action="append", default=[], help="only this fixture level (repeatable)")
    parser.add_argument("--kind", action="append", default=[], choices=KINDS,
                        help="only this kind of mutation (repeatable; all kinds without it)")
    arguments = parser.parse_args()
    if arguments.count < 0 or arguments.jobs < 1 or arguments.limit <= 0 or arguments.frames < 1:
        fail("--count must be at least 0, --jobs and --frames at least 1, --limit above 0")
    presets = {"default": "build", "asan": "build-asan", "tsan": "build-tsan"}
    build = presets.get(arguments.build, arguments.build)
    arguments.build_dir = os.path.abspath(os.path.join(ROOT, build) if arguments.build in presets else build)
    return arguments


class Tools:
    def __init__(self, arguments):
        # The game's player first, then the test players that carry probe scripts some levels name.
        self.players = [os.path.join(arguments.build_dir, "tavix-player")]
        tests = os.path.join(arguments.build_dir, "tests")
        if os.path.isdir(tests):
            self.players += sorted(os.path.join(tests, entry) for entry in os.listdir(tests)
                                   if entry.startswith("tavix-player-") and
                                   os.access(os.path.join(tests, entry), os.X_OK))
        self.data = os.path.join(arguments.build_dir, "tools", "tavix-data")
        self.resources = os.path.join(arguments.build_dir, "Data", RESOURCES)
        for program in (self.players[0], self.data):
            if not os.access(program, os.X_OK):
                fail(f"{program} is not built")


def classify(run, base, arguments):
    """The finding a run is, or None."""
    if run.timed_out:
        return "over-limit"
    if run.status < 0:
        return f"signal-{-run.status}"
    if run.sanitizer_report():
        return "sanitizer"
    if base is not None and run.cpu_seconds > base.cpu_seconds + arguments.budget:
        return "over-budget"
    return None


def keep_finding(out, label, kind, description, run, command, bundle):
    """The finding's folder: its log, the bundle it ran (the mutant in place) and the command that repeats it."""
    folder = os.path.join(out, "findings", label)
    os.makedirs(folder, exist_ok=True)
    kept = os.path.join(folder, "bundle")
    shutil.copytree(bundle, kept, dirs_exist_ok=True)
    with open(os.path.join(folder, "log.txt"), "w") as file:
        file.write(f"finding: {kind}\nmutation: {description}\nstatus: {run.status}\n"
                   f"seconds: {run.seconds:.2f} (processor {run.cpu_seconds:.2f})\n\n{run.log}")
    with open(os.path.join(folder, "command.txt"), "w") as file:
        file.write(" ".join("'" + part.replace(bundle, kept) + "'" for part in command) + "\n")
    return folder


def main():
    arguments = parse_arguments()
    tools = Tools(arguments)
    out = os.path.abspath(arguments.out or os.path.join(arguments.build_dir, "mutate-levels"))
    shutil.rmtree(os.path.join(out, "findings"), ignore_errors=True)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="mutate-levels-")
    try:
        return campaign(arguments, tools, out, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def campaign(arguments, tools, out, work):
    started = time.monotonic()
    levels = level_descriptions(set(arguments.level))
    if not levels:
        fail("no level found")
    bundles = {}
    players = {}
    into = os.path.join(work, "levels")
    write_metadata(tools, into)
    # The levels are built as many at once as runs go at once; what is printed keeps the levels' order.
    with ThreadPoolExecutor(arguments.jobs) as pool:
        built_levels = list(pool.map(lambda level: (level[0], build_level(tools, level[0], level[1], into)), levels))
    for name, built in built_levels:
        if isinstance(built, str):
            print(built)
        else:
            bundles[name], players[name] = built
    play = {name: (lambda bundle, name=name: player_command(players[name], arguments.frames, bundle))
            for name in bundles}
    # Unmutated runs: each level must play cleanly, and its processor time is the mutants' baseline.
    bases = {}
    findings = []
    with ThreadPoolExecutor(arguments.jobs) as pool:
        homes = {name: tempfile.mkdtemp(dir=work) for name in bundles}
        runs = pool.map(lambda name: (name, run_program(play[name](bundles[name]), arguments.limit,
                                                        homes[name])), list(bundles))
        for name, run in runs:
            bases[name] = run
            kind = classify(run, None, arguments)
            if kind is not None:
                findings.append((keep_finding(out, f"{name}-unmutated-{kind}", kind, "none", run,
                                              play[name](bundles[name]), bundles[name]), kind))
    targets = [(name, relative) for name in sorted(bundles) for relative in mutable_files(bundles[name])]
    if not targets:
        fail("no level file to mutate")

    kinds = tuple(arguments.kind) or KINDS

    def one_mutant(index):
        name, relative = targets[index % len(targets)]
        rng = random.Random(f"{arguments.seed}:{index}")
        kind = kinds[rng.randrange(len(kinds))]
        with open(os.path.join(bundles[name], "Data", relative), "rb") as file:
            original = file.read()
        mutant, description = mutate(original, kind, rng)
        folder = tempfile.mkdtemp(dir=work)
        bundle = os.path.join(folder, "bundle")
        link_bundle(bundles[name], bundle)
        target = os.path.join(bundle, "Data", relative)
        os.unlink(target)
        with open(target, "wb") as file:
            file.write(mutant)
        # A resource file is read through the asset file that owns it.
        dumped = target[:-len(".resS")] if target.endswith(".resS") else target
        results = []
        for program, command, base in (("player", play[name](bundle), bases[name]),
                                       ("dump", dump_command(tools, dumped), None)):
            run = run_program(command, arguments.limit, os.path.join(folder, "home"))
            finding = classify(run, base, arguments)
            if finding == "over-limit":
                # Hang or crawl: the same run again with five times the time.
                again = run_program(command, 5 * arguments.limit, os.path.join(folder, "home"))
                finding = "hang" if again.timed_out else "slow"
                run = again if not again.timed_out else run
            kept = None
            if finding is not None:
                label = f"{name}-{relative.replace(os.sep, '_')}-{index}-{program}-{finding}"
                kept = keep_finding(out, label, finding, f"{kind}: {description}: {relative}", run, command, bundle)
            results.append((program, run, finding, kept))
        shutil.rmtree(folder, ignore_errors=True)
        return index, name, relative, kind, description, results

    table = {}
    with ThreadPoolExecutor(arguments.jobs) as pool:
        for index, name, relative, kind, description, results in pool.map(one_mutant, range(arguments.count)):
            for program, run, finding, kept in results:
                row = table.setdefault((f"{name}/{relative}", program),
                                       {"runs": 0, "statuses": {}, "findings": 0, "seconds": 0.0, "peak": 0})
                row["runs"] += 1
                row["statuses"][run.status] = row["statuses"].get(run.status, 0) + 1
                row["seconds"] = max(row["seconds"], run.cpu_seconds)
                row["peak"] = max(row["peak"], run.peak_kb)
                if finding is not None:
                    row["findings"] += 1
                    findings.append((kept, finding))
    print_table(table, bases, findings, arguments, time.monotonic() - started)
    return 1 if findings else 0


def print_table(table, bases, findings, arguments, seconds):
    print(f"mutated levels: {arguments.count} mutants, seed {arguments.seed}, build {arguments.build_dir}")
    print(f"{'file':44} {'program':7} {'runs':>5} {'max cpu s':>9} {'peak MB':>8} {'found':>5}  exit statuses")
    for (file, program), row in sorted(table.items()):
        statuses = " ".join(f"{status}:{count}" for status, count in sorted(row["statuses"].items()))
        print(f"{file:44} {program:7} {row['runs']:5} {row['seconds']:9.2f} {row['peak'] / 1024:8.1f} "
              f"{row['findings']:5}  {statuses}")
    print(f"unmutated levels: {len(bases)}, processor seconds up to "
          f"{max((run.cpu_seconds for run in bases.values()), default=0):.2f}")
    kinds = {}
    for _, kind in findings:
        kinds[kind] = kinds.get(kind, 0) + 1
    signals = sum(count for kind, count in kinds.items() if kind.startswith("signal"))
    print(f"findings: {len(findings)} (sanitizer reports {kinds.get('sanitizer', 0)}, signals {signals}, "
          f"hangs {kinds.get('hang', 0)}, slow {kinds.get('slow', 0)}, "
          f"over the budget {kinds.get('over-budget', 0)}) in {seconds:.0f} s")
    for folder, kind in findings:
        print(f"  {kind}: {folder}")


if __name__ == "__main__":
    sys.exit(main())
