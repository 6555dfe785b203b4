#!/usr/bin/env bash
# Compiles every source of the program (tavlo/, quv_ui/, runner/) on its own, as a syntax pass
# (-fsyntax-only), with the flags its part has in the main build but without the unity batches and
# the part's own precompiled headers, which hide a missing include. Of those headers it keeps only
# the prelude that every part's begin with and every build force-includes (cmake/pch_core.h: Qt Core
# and a few standard headers), precompiled once for each set of flags. Needs the main build
# configured (its compile_commands.json and batches); ninja keeps it incremental.
#
#   scripts/compile-alone.sh linux [MAIN_BUILD_DIR [OUT_DIR]]
#       this system's g++ with the main build's flags (default build/test and build/alone), on
#       the sources the Windows pass leaves out or sees another branch of: the *_posix.cpp files and
#       those with a platform #if of their own; the Windows pass compiles every other source alone
#   scripts/compile-alone.sh windows [MAIN_BUILD_DIR [OUT_DIR]]
#       mingw-w64 with this system's Qt headers, as a Windows build compiles the sources: its Qt
#       make-spec, the Windows Qt Gui configuration (cmake/wincheck), UNICODE and every warning an
#       error. The *_posix.cpp files are left out as a Windows build leaves them out, and the
#       *_win.cpp backends, which tests/windows compiles with stricter warnings.
#
# The main build may be clang's (scripts/test.sh builds with clang): both passes are GCC's, so every
# source meets the compiler of a Windows build, and the Linux branches the one they met before.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode="${1:?usage: compile-alone.sh linux|windows [MAIN_BUILD_DIR [OUT_DIR]]}"
main_build="${2:-build/test}"
out="${3:-build/alone}"
case "$mode" in
  linux | windows) ;;
  *) echo "compile-alone: the mode is linux or windows, not '$mode'" >&2; exit 2 ;;
esac
if [ ! -f "$main_build/compile_commands.json" ]; then
  echo "compile-alone: $main_build/compile_commands.json is missing; configure $main_build first" >&2
  exit 1
fi
mkdir -p "$out"
python3 - "$mode" "$(pwd)" "$main_build" "$out" <<'EOF'
import json
import os
import re
import shlex
import shutil
import sys

mode, root, main_build, out = sys.argv[1:]
main_build = os.path.abspath(main_build)
out = os.path.abspath(out)
FOLDERS = ("tavlo", "quv_ui", "runner")
# Flags of the main build that only matter to its object files, or to its batches.
DROP = {"-c", "-Winvalid-pch", "-fPIC", "-fPIE", "-fno-omit-frame-pointer",
        "-fno-sanitize-recover=undefined", "-fsanitize=address,undefined", "-MD"}
DROP_WITH_VALUE = {"-o", "-include", "-MT", "-MF", "-Xclang"}
# What tavlo_warnings gives GCC and not clang.
GCC_WARNINGS = ["-Wno-maybe-uninitialized", "-Wno-subobject-linkage"]
# Qt 6.4's headers parse faster when GCC keeps its garbage (a few hundred megabytes a source).
GCC_MEMORY = ["--param=ggc-min-expand=10000", "--param=ggc-min-heapsize=4000000"]


# A source that takes a branch of its own on Linux: the Windows pass does not see that branch.
PLATFORM_BRANCH = re.compile(r"^\s*#\s*(?:if|elif|ifdef|ifndef)\b.*(?:Q_OS_|_WIN32|__linux|__unix|__APPLE__|_MSC_VER)", re.M)


def fail(text):
    print(f"compile-alone: {text}", file=sys.stderr)
    sys.exit(1)


def program_source(path):
    rel = os.path.relpath(path, root)
    return rel.split(os.sep)[0] in FOLDERS and rel.endswith(".cpp")


# Each source with the flags of the part that compiles it, read through the batches, and whether
# that part compiles it over precompiled headers.
flags_of = {}
precompiled = set()
for entry in sorted(json.load(open(f"{main_build}/compile_commands.json")), key=lambda e: e["command"]):
    words = shlex.split(entry["command"])
    output = words[words.index("-o") + 1]
    if output.split("/")[0] not in FOLDERS:
        continue  # the tests and the tools
    source = entry["file"]
    if "/Unity/unity_" in source:
        sources = re.findall(r'#include "([^"]+)"', open(source).read())
    else:
        sources = [source]
    flags, i = [], 1
    while i < len(words):
        word = words[i]
        if word in DROP_WITH_VALUE:
            i += 2
            continue
        if word not in DROP and word != source and not word.startswith("-g"):
            flags.append(word)
        i += 1
    for w in GCC_WARNINGS:
        if w not in flags:
            flags.append(w)
    for s in sources:
        if program_source(s):
            flags_of.setdefault(os.path.normpath(s), flags)
            if "cmake_pch" in entry["command"]:
                precompiled.add(os.path.normpath(s))

wanted = []
for folder in FOLDERS:
    for top, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(".cpp") or name.endswith("_win.cpp"):
                continue
            if mode == "windows" and name.endswith("_posix.cpp"):
                continue
            path = os.path.join(top, name)
            if mode == "linux" and not name.endswith("_posix.cpp") and not PLATFORM_BRANCH.search(open(path, encoding="utf-8").read()):
                continue  # the Windows pass compiles it alone already, with the same Qt headers
            wanted.append(path)
missing = [os.path.relpath(s, root) for s in wanted if s not in flags_of]
if missing:
    fail(f"no part of {main_build} compiles " + ", ".join(missing))

extra = []
if mode == "linux":
    compiler = shutil.which("g++")
    if not compiler:
        fail("g++ is missing (build-essential)")
else:
    compiler = shutil.which("x86_64-w64-mingw32-g++-posix") or shutil.which("x86_64-w64-mingw32-g++")
    if not compiler:
        fail("x86_64-w64-mingw32-g++ is missing (g++-mingw-w64-x86-64-posix)")
    # The libraries' own headers from this system's include folder, without the rest of it (its C
    # library is not Windows').
    host = os.path.join(out, "host-include")
    os.makedirs(host, exist_ok=True)
    for header in ("nlohmann", "sqlite3.h", "zlib.h", "zconf.h"):
        link = os.path.join(host, header)
        if os.path.exists(f"/usr/include/{header}") and not os.path.lexists(link):
            os.symlink(f"/usr/include/{header}", link)
    # Our Qt Gui configuration before Qt's; the defines Qt gives its users on Windows.
    extra = ["-isystem", os.path.join(root, "cmake/wincheck"), "-isystem", host,
             "-DUNICODE", "-D_UNICODE", "-Werror"]


def for_mode(flags):
    if mode == "linux":
        return flags
    return [f.replace("/mkspecs/linux-g++", "/mkspecs/win32-g++") for f in flags]


def ninja_path(path):
    return path.replace("$", "$$").replace(" ", "$ ").replace(":", "$:")


lines = [
    "# Written by scripts/compile-alone.sh; each source's syntax pass, remade when it or a header changes.",
    "rule check",
    "  command = $cxx $flags -fsyntax-only -MD -MT $out -MF $out.d $in && touch $out",
    "  depfile = $out.d",
    "  deps = gcc",
    "  description = alone " + mode + " $in",
    "rule prelude",
    "  command = $cxx $flags -x c++-header -MD -MT $out -MF $out.d $in -o $out",
    "  depfile = $out.d",
    "  deps = gcc",
    "  description = alone " + mode + " prelude $in",
    "",
]
# Every part's precompiled headers begin with cmake/pch_core.h (Qt Core and a few standard
# headers), so every build force-includes it into each of the part's sources: a source that
# misses one of those includes compiles in every build. The passes take that prelude, precompiled
# once for each set of flags; any other header a source misses still fails it.
# A prelude costs about as much as six sources save by it: sets of flags with few sources go without.
PRELUDE_FROM = 10
group_size = {}
for s in wanted:
    if s in precompiled:
        key = " ".join(extra[:4] + for_mode(flags_of[s]) + extra[4:] + GCC_MEMORY)
        group_size[key] = group_size.get(key, 0) + 1
prelude_of = {}
for s in wanted:
    rel = os.path.relpath(s, root)
    flags = extra[:4] + for_mode(flags_of[s]) + extra[4:] + GCC_MEMORY
    deps = ""
    key = " ".join(flags)
    if s in precompiled and group_size[key] >= PRELUDE_FROM:
        if key not in prelude_of:
            header = os.path.join(out, "prelude", str(len(prelude_of)), "prelude.h")
            os.makedirs(os.path.dirname(header), exist_ok=True)
            text = f'#include "{root}/cmake/pch_core.h"\n'
            if not os.path.exists(header) or open(header).read() != text:
                with open(header, "w") as f:
                    f.write(text)
            prelude_of[key] = header
            lines.append(f"build {ninja_path(header)}.gch: prelude {ninja_path(header)}")
            lines.append(f"  cxx = {shlex.quote(compiler)}")
            lines.append("  flags = " + " ".join(shlex.quote(f) for f in flags).replace("$", "$$"))
        flags = flags + ["-include", prelude_of[key], "-Winvalid-pch", "-Werror=invalid-pch"]
        deps = f" | {ninja_path(prelude_of[key])}.gch"
    lines.append(f"build {ninja_path(rel)}.ok: check {ninja_path(s)}{deps}")
    lines.append(f"  cxx = {shlex.quote(compiler)}")
    lines.append("  flags = " + " ".join(shlex.quote(f) for f in flags).replace("$", "$$"))
with open(os.path.join(out, "build.ninja"), "w") as f:
    f.write("\n".join(lines) + "\n")
print(f"compile-alone {mode}: {len(wanted)} sources, {len(prelude_of)} preludes")
EOF
# Every failure is shown, not only the first.
ninja -C "$out" -k 0 -j "${TAVLO_JOBS:-$(nproc)}"
