#!/usr/bin/env python3
"""Mutation check of the library tests.

Makes one small change at a time to buttons/*.cpp and pointer_hook/*.cpp (a
comparison flipped, a constant changed, a statement removed, a GlobalUnlock
left out), rebuilds the library in a private copy of the tree and runs the test
suites that load it.  A mutant that no test notices is printed as a survivor.

The real sources are never written: every worker builds in its own copy under
a temporary folder, which is removed at the end, on Ctrl-C included.

    tools/mutate.py                 # every mutant, one worker per two cores
    tools/mutate.py --list          # only print the mutants
    tools/mutate.py -j 4 --files buttons/records.cpp --limit 50

Mutants judged equivalent (no behaviour a host could see changes) are listed in
tools/mutate_equivalent.txt by key; they are reported apart from the survivors.
"""

import argparse
import concurrent.futures
import hashlib
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EQUIVALENT_FILE = os.path.join(ROOT, "tools", "mutate_equivalent.txt")
SOURCE_GLOBS = ("buttons", "pointer_hook")
# Which library each source folder builds and which suites load that library.
SUITES = {
    "buttons": ("krovetal", ["krovetal_tests", "reliability_tests"]),
    "pointer_hook": ("holmvera", ["holmvera_tests", "reliability_tests"]),
}


class Mutant:
    def __init__(self, path, line_no, col, kind, old, new, line):
        self.occurrence = 1  # among mutants of identical lines of the file
        self.path = path  # relative to ROOT
        self.line_no = line_no  # 1-based
        self.col = col
        self.kind = kind
        self.old = old
        self.new = new
        self.line = line

    @property
    def key(self):
        # Stable across edits elsewhere in the file: the line's text, not its number.
        digest = hashlib.sha1(self.line.strip().encode()).hexdigest()[:10]
        tail = f"#{self.occurrence}" if self.occurrence > 1 else ""
        change = re.sub(r"\s+", "", f"{self.old}->{self.new}")  # keys hold no spaces
        return f"{self.path}:{digest}:{self.col}:{self.kind}:{change}{tail}"

    def describe(self):
        return (f"{self.path}:{self.line_no}: {self.kind}: '{self.old}' -> '{self.new}'\n"
                f"    {self.line.strip()}")

    def apply(self, text_lines):
        lines = list(text_lines)
        src = lines[self.line_no - 1]
        assert src[self.col:self.col + len(self.old)] == self.old
        lines[self.line_no - 1] = src[:self.col] + self.new + src[self.col + len(self.old):]
        return "".join(lines)


# ---- finding mutation points

COMPARISONS = {"==": "!=", "!=": "==", "<": ">=", ">=": "<", ">": "<=", "<=": ">"}
# Binary operators stand between spaces in formatted code; template brackets,
# shifts and arrows do not, so they are never taken for comparisons.
COMPARISON_RE = re.compile(r"(?<= )(==|!=|<=|>=|<|>)(?= )")
NUMBER_RE = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)(?![\w.])")
UNLOCK_RE = re.compile(r"\bGlobalUnlock\(")
# A statement on a line of its own that does something: a call or an assignment.
STATEMENT_RE = re.compile(r"^(\s*)(.+);\s*$")
# What the statement does: a call, an assignment or a step of a counter.
EFFECT_RE = re.compile(
    r"^(?:[A-Za-z_][\w.\[\]>:-]*(?:\s*(?:[-+*/|&]?=)\s*.+|\(.*\)|\+\+|--)|(?:\+\+|--)\w+)$")
SKIP_LINE_RE = re.compile(r"^\s*(#|static_assert|//|\*|/\*|case\b|default:)")
DECLARATION_RE = re.compile(
    r"^\s*(const\s+|static\s+|constexpr\s+)*(auto|int|bool|BOOL|WORD|DWORD|LONG|UINT|HWND|"
    r"HGLOBAL|HBITMAP|HDC|HGDIOBJ|HMODULE|HINSTANCE|HHOOK|FARPROC|LPARAM|WPARAM|LRESULT|"
    r"POINT|RECT|double|float|char|u?int\d+_t|size_t|[A-Z]\w*)[*&]*\s+[\w*&]")


def strip_strings_and_comments(line):
    """The line with string literals and trailing comments blanked, same length."""
    out = []
    i = 0
    in_str = None
    while i < len(line):
        c = line[i]
        if in_str:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            if c == in_str:
                in_str = None
                out.append(c)
            else:
                out.append(" ")
        elif c in "\"'":
            in_str = c
            out.append(c)
        elif line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)[:len(line)]


def find_mutants(rel_path, text):
    mutants = []
    in_block_comment = False
    for no, line in enumerate(text.splitlines(keepends=True), start=1):
        stripped = line.strip()
        if in_block_comment:
            if "*/" in stripped:
                in_block_comment = False
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in stripped
            continue
        if not stripped or SKIP_LINE_RE.match(line):
            continue
        code = strip_strings_and_comments(line)
        is_decl = bool(DECLARATION_RE.match(code))

        for m in COMPARISON_RE.finditer(code):
            op = m.group(1)
            mutants.append(Mutant(rel_path, no, m.start(), "comparison", op, COMPARISONS[op], line))

        # Constants: in expressions only, not in array sizes of declarations.
        for m in NUMBER_RE.finditer(code):
            lit = m.group(1)
            before = code[:m.start()]
            if before.rstrip().endswith("[") and is_decl:
                continue
            value = int(lit, 0)
            if lit.lower().startswith("0x"):
                repl = hex(value + 1) if value != 1 else "0x0"
            else:
                repl = {0: "1", 1: "0"}.get(value, str(value + 1))
            mutants.append(Mutant(rel_path, no, m.start(), "constant", lit, repl, line))

        for m in UNLOCK_RE.finditer(code):
            # GlobalUnlock(h) becomes (void)sizeof(h): the lock is left in place.
            mutants.append(Mutant(rel_path, no, m.start(), "unlock-left-out",
                                  "GlobalUnlock(", "(void)sizeof(", line))

        sm = STATEMENT_RE.match(code)
        if sm and EFFECT_RE.match(sm.group(2).strip()) and sm.group(2).count("(") == \
                sm.group(2).count(")") and not re.match(r"^\s*(return|break|continue|goto|else|do)\b", code) \
                and not DECLARATION_RE.match(code) and "GlobalUnlock(" not in code:
            col = len(sm.group(1))
            # Strings were blanked in `code`; the text to replace is the line's own.
            body = line[col:col + len(sm.group(2))]
            mutants.append(Mutant(rel_path, no, col, "statement-removed", body + ";",
                                  "/*removed*/;", line))
    seen = {}
    for m in mutants:
        seen[m.key] = seen.get(m.key, 0) + 1
        m.occurrence = seen[m.key]
    return mutants


def all_sources(files):
    if files:
        return [os.path.relpath(os.path.abspath(f), ROOT) for f in files]
    out = []
    for folder in SOURCE_GLOBS:
        d = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(d)):
            if name.endswith(".cpp"):
                out.append(os.path.join(folder, name))
    return out


def load_equivalent():
    keys = {}
    if os.path.exists(EQUIVALENT_FILE):
        with open(EQUIVALENT_FILE) as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    key, _, why = line.partition(" ")
                    keys[key] = why.strip()
    return keys


# ---- workers

class Worker:
    def __init__(self, base, index, timeout, build_jobs, preset):
        self.build_jobs = str(build_jobs)
        self.preset = preset
        self.dir = os.path.join(base, f"tree{index}")
        self.build = os.path.join(self.dir, "build", preset)
        self.timeout = timeout
        self.originals = {}

    def setup(self):
        shutil.copytree(ROOT, self.dir, symlinks=True, ignore=shutil.ignore_patterns(
            "build", "build-*", "out", ".git", "__pycache__"))
        run(["cmake", "--preset", self.preset, "-DWINSYS_BENCHMARKS=OFF"],
            cwd=self.dir, timeout=600, check=True)
        targets = sorted({t for _, suites in SUITES.values() for t in suites} |
                         {lib for lib, _ in SUITES.values()})
        run(["cmake", "--build", self.build, "-j", self.build_jobs, "--target", *targets],
            cwd=self.dir, timeout=1800, check=True)

    def restore(self):
        for path, text in self.originals.items():
            with open(path, "w") as f:
                f.write(text)
        self.originals.clear()

    def run_suites(self, folder):
        lib, suites = SUITES[folder]
        for suite in suites:
            exe = os.path.join(self.build, "bin", suite)
            if not os.path.exists(exe):
                continue
            try:
                r = run([exe, "--gtest_brief=1"], cwd=self.build, timeout=self.timeout)
            except subprocess.TimeoutExpired:
                return f"{suite}: timed out"
            if r.returncode != 0:
                return f"{suite}: failed"
        return None

    def baseline(self, folders):
        for folder in folders:
            why = self.run_suites(folder)
            if why:
                raise SystemExit(f"the unmutated tree does not pass: {why}")

    def test(self, mutant, text_lines):
        path = os.path.join(self.dir, mutant.path)
        self.originals[path] = "".join(text_lines)
        try:
            try:
                mutated = mutant.apply(text_lines)
            except AssertionError:
                return "stillborn", "does not apply"
            with open(path, "w") as f:
                f.write(mutated)
            folder = mutant.path.split(os.sep)[0]
            lib, _ = SUITES[folder]
            try:
                b = run(["cmake", "--build", self.build, "-j", self.build_jobs, "--target", lib],
                        cwd=self.dir, timeout=600)
            except subprocess.TimeoutExpired:
                return "stillborn", "build timed out"
            if b.returncode != 0:
                return "stillborn", "does not compile"
            why = self.run_suites(folder)
            return ("killed", why) if why else ("survived", "")
        finally:
            self.restore()


CHILDREN = set()
CHILDREN_LOCK = threading.Lock()


def run(cmd, cwd, timeout, check=False):
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         start_new_session=True)
    with CHILDREN_LOCK:
        CHILDREN.add(p)
    try:
        out, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.communicate()
        raise
    finally:
        with CHILDREN_LOCK:
            CHILDREN.discard(p)
    if check and p.returncode != 0:
        sys.stderr.write(out.decode(errors="replace")[-4000:])
        raise SystemExit(f"command failed: {' '.join(cmd)}")
    return subprocess.CompletedProcess(cmd, p.returncode, out, None)


def kill_children():
    with CHILDREN_LOCK:
        for p in list(CHILDREN):
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def interrupt(signum, frame):
    raise KeyboardInterrupt


def main():
    # Ctrl-C and kill alike end the run with the copies removed, also when the
    # shell that started it in the background had set SIGINT aside.
    signal.signal(signal.SIGINT, interrupt)
    signal.signal(signal.SIGTERM, interrupt)
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--timeout", type=int, default=120, help="seconds per test suite run")
    ap.add_argument("--files", nargs="*", help="sources to mutate (default: all of both libraries)")
    ap.add_argument("--kinds", nargs="*", help="only these kinds of mutation")
    ap.add_argument("--limit", type=int, default=0, help="at most this many mutants")
    ap.add_argument("--only", nargs="*", help="only the mutants with these keys")
    ap.add_argument("--preset", default="default",
                    help="CMake preset to build with; 'sanitize' also catches reads out of bounds")
    ap.add_argument("--no-recheck", action="store_true",
                    help="do not recheck the survivors of the plain build under the sanitizers")
    ap.add_argument("--list", action="store_true", help="print the mutants and stop")
    args = ap.parse_args()

    sources = {}
    mutants = []
    for rel in all_sources(args.files):
        with open(os.path.join(ROOT, rel)) as f:
            text = f.read()
        sources[rel] = text.splitlines(keepends=True)
        mutants += find_mutants(rel, text)
    if args.kinds:
        mutants = [m for m in mutants if m.kind in args.kinds]
    if args.only:
        mutants = [m for m in mutants if m.key in set(args.only)]
    if args.limit:
        mutants = mutants[:args.limit]
    if args.list:
        for m in mutants:
            print(m.key)
            print("  " + m.describe())
        print(f"{len(mutants)} mutants")
        return 0
    if not mutants:
        print("no mutants")
        return 0

    equivalent = load_equivalent()
    base = tempfile.mkdtemp(prefix="mutate-")
    jobs = max(1, min(args.jobs, len(mutants)))
    # Every worker's build shares the cores with the others and their tests.
    build_jobs = max(1, (os.cpu_count() or 2) // jobs)
    workers = [Worker(base, i, args.timeout, build_jobs, args.preset) for i in range(jobs)]
    results = {}
    started = time.monotonic()
    interrupted = False
    stopping = threading.Event()
    pool = None
    try:
        print(f"preparing {jobs} copies of the tree in {base} ...", flush=True)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            list(pool.map(Worker.setup, workers))
        workers[0].baseline(sorted({m.path.split(os.sep)[0] for m in mutants}))
        print(f"{len(mutants)} mutants, {jobs} workers", flush=True)

        free = queue.Queue()
        for w in workers:
            free.put(w)
        done = [0]
        lock = threading.Lock()

        def one(m):
            if stopping.is_set():
                return
            w = free.get()
            try:
                outcome, why = w.test(m, sources[m.path])
            finally:
                free.put(w)
            with lock:
                if stopping.is_set():
                    return  # its test run was cut short: no outcome
                done[0] += 1
                results[m.key] = (m, outcome, why)
                if outcome == "survived":
                    tag = " (listed as equivalent)" if m.key in equivalent else ""
                    print(f"[{done[0]}/{len(mutants)}] SURVIVED{tag} {m.describe()}", flush=True)
                elif done[0] % 25 == 0:
                    print(f"[{done[0]}/{len(mutants)}] ...", flush=True)

        pool = concurrent.futures.ThreadPoolExecutor(jobs)
        futures = [pool.submit(one, m) for m in mutants]
        for fu in concurrent.futures.as_completed(futures):
            fu.result()
        pool.shutdown()

        # A survivor of the plain build may still read or write out of bounds
        # (an index past a table, say) without the result showing: the
        # sanitizer build of the same suites catches that.
        unexplained = [m for m, o, _ in results.values()
                       if o == "survived" and m.key not in equivalent]
        if unexplained and args.preset == "default" and not args.no_recheck:
            print(f"rechecking {len(unexplained)} under the sanitizers ...", flush=True)
            checker = Worker(base, "-sanitize", args.timeout, os.cpu_count() or 2, "sanitize")
            workers.append(checker)
            checker.setup()
            for m in unexplained:
                outcome, why = checker.test(m, sources[m.path])
                if outcome == "killed":
                    results[m.key] = (m, "killed", why + " under the sanitizers")
                    print(f"  killed under the sanitizers: {m.describe()}", flush=True)
    except KeyboardInterrupt:
        interrupted = True
        stopping.set()
        if pool:
            pool.shutdown(wait=False, cancel_futures=True)
        kill_children()
        if pool:
            pool.shutdown(wait=True)  # the runs in progress end at once, their children gone
        print("\ninterrupted", flush=True)
    finally:
        for w in workers:
            w.restore()
        shutil.rmtree(base, ignore_errors=True)

    counts = {"killed": 0, "survived": 0, "stillborn": 0}
    for _, outcome, _ in results.values():
        counts[outcome] += 1
    by_sanitizers = sum(1 for _, o, why in results.values()
                        if o == "killed" and why.endswith("under the sanitizers"))
    survivors = [m for m, o, _ in results.values() if o == "survived"]
    real = [m for m in survivors if m.key not in equivalent]
    print()
    print("Survivors:" if survivors else "No survivors.")
    for m in survivors:
        why = equivalent.get(m.key)
        print(("  equivalent: " + why + "\n  " if why else "  ") + m.describe())
        print("    key " + m.key)
    made = counts["killed"] + counts["survived"]
    print(f"\n{len(results)} mutants tried in {time.monotonic() - started:.0f} s: "
          f"{counts['stillborn']} did not compile; of the {made} made, "
          f"{counts['killed']} killed ({by_sanitizers} of them under the sanitizers only), "
          f"{len(survivors) - len(real)} survived as equivalent, "
          f"{len(real)} survived unexplained")
    if interrupted:
        return 130
    return 1 if real else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        kill_children()
        sys.exit(130)
