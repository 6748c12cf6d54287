#!/usr/bin/env python3
"""Compiles sources syntax only, each on its own, with the flags of the target it belongs to.

  alone    every .cpp of src/ by itself, with the native compiler. The unity build compiles several
           sources as one unit, so a source can lean on the includes of the sources around it
           (those before it, and for a template instantiated at the unit's end also those after
           it) and still build; alone it would not, and another batch size, a new file or a Windows
           build would break on it.
  clang    every unit of src/ and fuzz/ as this build compiles it (a unity unit whole), with clang++:
           the fuzz targets are built with clang (the "fuzz" preset), and nothing else compiles these
           sources with it, so a construct only GCC takes would otherwise surface on the next fuzz
           run. GCC-only flags are left out.
  windows  every file that holds Windows code (a *_win.cpp, or Q_OS_WIN, _WIN32 or <windows.h> in
           it) with the MinGW-w64 cross compiler against the installed Qt headers, with the
           definitions a Windows build of Qt gives its users: nothing else compiles the Windows
           branches.

The flags come from compile_commands.json of a configured build folder; the sources of a unity
unit are read from the unit itself, so every source of every target is found without a list.

A file that passed is not compiled again while its command and the content of every file it read
(the compiler's dependency list) stay the same. The record is kept outside the clone, like
ccache's, with the clone's and the build folder's paths taken out, so that another clone of the
same sources (a CI run) reuses it; POS_SYNTAX_CHECK_CACHE names its folder.

Parsing one source alone costs seconds, so a machine without the record (or a change to a header
that every screen reads) would spend many minutes on the alone check. --budget bounds that: files
are taken newest-changed first (by git history, uncommitted changes before all), no file is
started once the budget is spent, and the files not reached are checked by the next run, which
keeps what passed. A failure is always reported; only unreached files pass unchecked for now.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import resource
import shlex
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MINGW_CXX = "x86_64-w64-mingw32-g++-posix"
CLANG_CXX = "clang++"
# Flags of the GCC build that clang does not take (it has coroutines in C++20 by itself).
GCC_ONLY_FLAGS = {"-fcoroutines"}
# The build's garbage-collector settings for GCC (speed only).
GCC_TUNING_PREFIX = "--param=ggc-"
CLANG_ROOTS = ["src", "fuzz"]
# The exit status CTest reads as a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77

# What Qt's CMake package gives every target of a MinGW build (Qt6::Platform): the Win32 API in
# its wide form, and the Windows mkspec instead of linux-g++.
WINDOWS_DEFINES = ["UNICODE", "_UNICODE", "WIN32", "_ENABLE_EXTENDED_ALIGNED_STORAGE", "WIN64", "_WIN64",
                   "MINGW_HAS_SECURE_API=1"]

# Headers that a Windows build takes from its own packages and Linux keeps in /usr/include, which
# the cross compiler must not search as a whole (the C library there is Linux's): they are linked
# into a folder of their own. The generated headers of the Linux Qt (qconfig.h, the feature headers)
# serve as they are, since no feature that the Windows code uses differs; the build tree's own
# generated headers come with each target's include folders.
WINDOWS_THIRD_PARTY = ["nlohmann", "zlib.h", "zconf.h", "qt6keychain"]

WINDOWS_CODE = re.compile(r"\bQ_OS_WIN\b|\b_WIN32\b|#\s*include\s*<windows\.h>")
WINDOWS_ROOTS = ["src", "tests", "standin"]
UNITY_INCLUDE = re.compile(r'^#include "(.+)"\s*$', re.M)
SHOWN_ERROR_LINES = 25


def load_commands(build_dir):
    """Maps each source to (arguments, folder): the command that compiles it, or its unit."""
    with open(build_dir / "compile_commands.json", encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        unit = Path(entry["directory"], entry["file"]).resolve()
        args = entry.get("arguments") or shlex.split(entry["command"])
        if "/Unity/unity_" in unit.as_posix():
            sources = [Path(p).resolve() for p in UNITY_INCLUDE.findall(unit.read_text(encoding="utf-8"))]
        else:
            sources = [unit]
        for source in sources:
            commands.setdefault(source, (args, entry["directory"]))
    return commands


def strip_output_args(args):
    """The compile command without its compiler, output, dependency and position-code arguments."""
    out = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        # The compiler's memory tuning changes no diagnostic; left out, it leaves the record valid.
        if arg.startswith(GCC_TUNING_PREFIX):
            continue
        if arg in ("-MD", "-MMD", "-fPIC", "-g"):
            continue
        out.append(arg)
    return out


def read_depfile(path):
    text = Path(path).read_text(encoding="utf-8", errors="replace").replace("\\\n", " ")
    _, _, deps = text.partition(": ")
    return [d.replace("\\ ", " ") for d in re.findall(r"(?:\\ |\S)+", deps)]


class Cache:
    """The files that passed: for each command, the files the compiler read and one digest of
    their content. Paths are stored once; records unused for a month are dropped."""

    KEEP_SECONDS = 30 * 24 * 3600

    def __init__(self, folder, mode, roots):
        self.path = folder / f"{mode}.json"
        # Longest first: the build folder usually lies inside the clone.
        self.roots = sorted(((str(r), f"<{name}>") for name, r in roots.items()), key=lambda r: -len(r[0]))
        self.digests = {}
        self.now = int(time.time())
        try:
            data = json.loads(self.path.read_text(encoding="utf-8"))
            self.paths, self.entries = data["paths"], data["entries"]
        except (OSError, ValueError, KeyError, TypeError):
            self.paths, self.entries = [], {}
        self.index = {p: i for i, p in enumerate(self.paths)}

    def portable(self, text):
        for root, name in self.roots:
            text = text.replace(root, name)
        return text

    def local(self, text):
        for root, name in self.roots:
            text = text.replace(name, root)
        return text

    def digest(self, path):
        if path not in self.digests:
            try:
                with open(path, "rb") as f:
                    self.digests[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.digests[path] = "missing"
        return self.digests[path]

    def combined(self, local_paths):
        return hashlib.sha256("".join(self.digest(p) for p in local_paths).encode()).hexdigest()

    def key(self, argv):
        return hashlib.sha256(self.portable("\0".join(argv)).encode()).hexdigest()

    def fresh(self, argv):
        entry = self.entries.get(self.key(argv))
        if entry is None or self.combined(self.local(self.paths[i]) for i in entry["deps"]) != entry["digest"]:
            return False
        entry["used"] = self.now
        return True

    def remember(self, argv, deps):
        local = [os.path.abspath(d) for d in deps]
        indices = []
        for path in local:
            portable = self.portable(path)
            if portable not in self.index:
                self.index[portable] = len(self.paths)
                self.paths.append(portable)
            indices.append(self.index[portable])
        self.entries[self.key(argv)] = {"deps": indices, "digest": self.combined(local), "used": self.now}

    def save(self):
        entries = {k: e for k, e in self.entries.items() if e["used"] > self.now - self.KEEP_SECONDS}
        try:
            self.path.parent.mkdir(parents=True, exist_ok=True)
            with tempfile.NamedTemporaryFile("w", dir=self.path.parent, delete=False, encoding="utf-8") as tmp:
                json.dump({"paths": self.paths, "entries": entries}, tmp)
            os.replace(tmp.name, self.path)
        except OSError as e:
            print(f"syntax check: the record of passed files could not be kept: {e}")


def compile_one(argv, cwd, depfile):
    run = subprocess.run(argv + ["-MD", "-MF", depfile], cwd=cwd, capture_output=True, text=True, errors="replace")
    deps = [os.path.join(cwd, d) for d in read_depfile(depfile)] if run.returncode == 0 else []
    return run.returncode, run.stdout + run.stderr, deps


def newest_first(source_dir, labels):
    """The labels (paths from the source folder) ordered by their last change or their own header's:
    uncommitted ones first, then by the time of the newest commit touching them; outside git, as
    given."""
    def git(*args):
        run = subprocess.run(["git", "-C", str(source_dir), *args], capture_output=True, text=True,
                             errors="replace")
        return run.stdout if run.returncode == 0 else ""

    changed = {}
    for line in git("status", "--porcelain", "--no-renames").splitlines():
        changed.setdefault(line[3:].strip(), float("inf"))
    when = 0
    for line in git("log", "--format=@%ct", "--name-only", "--no-renames").splitlines():
        if line.startswith("@"):
            when = int(line[1:])
        elif line:
            changed.setdefault(line, when)
    order = {label: i for i, label in enumerate(labels)}

    def last_change(label):
        return max(changed.get(label, 0), changed.get(os.path.splitext(label)[0] + ".h", 0))

    return sorted(labels, key=lambda label: (-last_change(label), order[label]))


def run_all(jobs, cache, work, budget=0, source_dir=None):
    """work: (label, argv, cwd). Prints failures; true when every file compiled. With a budget in
    seconds, no file is started after it is spent."""
    pending = [w for w in work if not cache.fresh(w[1])]
    if budget > 0 and source_dir is not None:
        rank = {label: i for i, label in enumerate(newest_first(source_dir, [w[0] for w in pending]))}
        pending.sort(key=lambda w: rank[w[0]])
    print(f"syntax check: {len(work)} files, {len(work) - len(pending)} passed before unchanged, "
          f"{len(pending)} to compile with {jobs} jobs"
          + (f" within {budget:.0f} s, newest changed first" if budget > 0 else ""), flush=True)
    deadline = time.monotonic() + budget if budget > 0 else None

    def within_budget(argv, cwd, depfile):
        if deadline is not None and time.monotonic() > deadline:
            return None
        return compile_one(argv, cwd, depfile)

    failures = []
    unreached = 0
    with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(within_budget, argv, cwd, os.path.join(tmp, f"{i}.d")): (label, argv)
                   for i, (label, argv, cwd) in enumerate(pending)}
        for future in concurrent.futures.as_completed(futures):
            label, argv = futures[future]
            result = future.result()
            if result is None:
                unreached += 1
                continue
            code, output, deps = result
            if code == 0:
                cache.remember(argv, deps)
                continue
            failures.append(label)
            lines = output.splitlines()
            print(f"\n--- {label} does not compile" + (":" if label.endswith(")") else " on its own:"))
            print("\n".join(lines[:SHOWN_ERROR_LINES]))
            if len(lines) > SHOWN_ERROR_LINES:
                print(f"[{len(lines) - SHOWN_ERROR_LINES} more lines]")
            print(f"command: {shlex.join(argv)}", flush=True)
    cache.save()
    if pending:
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        print(f"syntax check: the compilers used {usage.ru_utime + usage.ru_stime:.0f} s of processor time")
    if unreached:
        print(f"syntax check: {unreached} files not reached within {budget:.0f} s; the next run checks them "
              f"(this record keeps the {len(pending) - unreached} compiled now)")
    if failures:
        print(f"syntax check: {len(failures)} of {len(work)} files fail: " + ", ".join(sorted(failures)))
        return False
    if unreached:
        print(f"syntax check: the {len(work) - unreached} files checked compile")
        return True
    print(f"syntax check: all {len(work)} files compile")
    return True


def alone_work(source_dir, commands):
    """Every .cpp of src/ with the command of its target, and the sources that belong to none."""
    work = []
    orphans = []
    for source in sorted((source_dir / "src").rglob("*.cpp")):
        rel = source.relative_to(source_dir).as_posix()
        found = commands.get(source.resolve())
        if found is None:
            # The Windows sources are not part of this build; the windows check compiles them.
            if not source.name.endswith("_win.cpp"):
                orphans.append(rel)
            continue
        args, cwd = found
        work.append((rel, [args[0]] + strip_output_args(args) + ["-fsyntax-only", str(source)], cwd))
    return work, orphans


def clang_work(source_dir, build_dir, compiler):
    """Every compiled unit of src/ and fuzz/ (generated resource units aside), with clang's flags."""
    with open(build_dir / "compile_commands.json", encoding="utf-8") as f:
        entries = json.load(f)
    work = []
    for entry in entries:
        unit = Path(entry["directory"], entry["file"]).resolve()
        if unit.suffix not in (".cpp", ".cxx") or "/.rcc/" in unit.as_posix() or "_autogen/" in unit.as_posix():
            continue
        if "/Unity/unity_" in unit.as_posix():
            sources = [Path(p).resolve() for p in UNITY_INCLUDE.findall(unit.read_text(encoding="utf-8"))]
        else:
            sources = [unit]
        rels = [s.relative_to(source_dir).as_posix() for s in sources if s.is_relative_to(source_dir)]
        if not rels or not any(r.split("/")[0] in CLANG_ROOTS for r in rels):
            continue
        args = entry.get("arguments") or shlex.split(entry["command"])
        argv = [compiler] + [a for a in strip_output_args(args) if a not in GCC_ONLY_FLAGS]
        label = rels[0] if len(rels) == 1 else f"{rels[0]} (and {len(rels) - 1} more in {unit.name})"
        work.append((label, argv + ["-fsyntax-only", str(unit)], entry["directory"]))
    return work


def command_near(path, commands):
    """The command of a source in the file's folder, or in the nearest folder above it that has one."""
    by_dir = {}
    for source, found in sorted(commands.items()):
        by_dir.setdefault(source.parent, found)
    folder = path.resolve().parent
    while folder not in by_dir:
        if folder.parent == folder:
            return None
        folder = folder.parent
    return by_dir[folder]


def windows_shim(build_dir):
    shim = build_dir / "syntax_check" / "windows_include"
    shim.mkdir(parents=True, exist_ok=True)
    for name in WINDOWS_THIRD_PARTY:
        link = shim / name
        target = Path("/usr/include") / name
        if not link.is_symlink() and target.exists():
            link.symlink_to(target)
    return shim


def windows_args(args, shim, compiler):
    out = [compiler]
    for arg in strip_output_args(args):
        if arg.endswith("/mkspecs/linux-g++"):
            arg = arg[: -len("linux-g++")] + "win32-g++"
        out.append(arg)
    out += [f"-D{d}" for d in WINDOWS_DEFINES]
    out += ["-isystem", str(shim), "-fsyntax-only"]
    return out


def windows_work(source_dir, build_dir, commands, compiler):
    """Every file holding Windows code, with the cross compiler and the flags of its own target (of
    its folder's, for a file this build leaves out), and the files with no flags to take."""
    shim = windows_shim(build_dir)
    work = []
    homeless = []
    for root in WINDOWS_ROOTS:
        for path in sorted((source_dir / root).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            if not (path.name.endswith("_win.cpp") or WINDOWS_CODE.search(path.read_text(encoding="utf-8", errors="replace"))):
                continue
            rel = path.relative_to(source_dir).as_posix()
            found = commands.get(path.resolve()) or command_near(path, commands)
            if found is None:
                homeless.append(rel)
                continue
            args, cwd = found
            argv = windows_args(args, shim, compiler)
            # A header is compiled as a source of its own.
            argv += ["-x", "c++", str(path)] if path.suffix == ".h" else [str(path)]
            work.append((rel, argv, cwd))
    return work, homeless


def cache_folder():
    given = os.environ.get("POS_SYNTAX_CHECK_CACHE")
    if given:
        return Path(given)
    return Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "velmora-pos-syntax-check"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["alone", "windows", "clang"])
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--source-dir", required=True, type=Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("only", nargs="*", help="check only these files (paths from the source folder)")
    parser.add_argument("--compiler", help="the compiler of the windows or clang check")
    parser.add_argument("--budget", type=float, default=0,
                        help="seconds after which no further file is started (0: no limit)")
    opts = parser.parse_intermixed_args()
    source_dir = opts.source_dir.resolve()
    build_dir = opts.build_dir.resolve()
    commands = load_commands(build_dir)
    cache = Cache(cache_folder(), opts.mode, {"source": source_dir, "build": build_dir})

    compiler = opts.compiler or (CLANG_CXX if opts.mode == "clang" else MINGW_CXX)
    if opts.mode != "alone" and subprocess.run(["sh", "-c", 'command -v "$1"', "sh", compiler],
                                               capture_output=True).returncode != 0:
        print(f"syntax check: {compiler} is missing (scripts/setup installs it)")
        # Without clang nothing of this build needs it: the check is skipped, and says why.
        return SKIPPED if opts.mode == "clang" else 1
    if opts.mode == "alone":
        work, strays = alone_work(source_dir, commands)
        problem = "belongs to no target"
    elif opts.mode == "clang":
        work, strays = clang_work(source_dir, build_dir, compiler), []
        problem = ""
    else:
        work, strays = windows_work(source_dir, build_dir, commands, compiler)
        problem = "has no compiled source in its folder or above to take flags from"
    if opts.only:
        wanted = {Path(p).as_posix() for p in opts.only}
        work = [w for w in work if w[0] in wanted]
        strays = [s for s in strays if s in wanted]
    for stray in strays:
        print(f"syntax check: {stray} {problem}")
    ok = run_all(max(1, opts.jobs), cache, work, opts.budget, source_dir)
    return 0 if ok and not strays else 1


if __name__ == "__main__":
    sys.exit(main())
