#!/usr/bin/env python3
"""cmake/Hardening.cmake in a small project of its own, built with g++, clang and a g++ that sets level 3 by itself when
it optimises (as Ubuntu's does): the checked calls are on at level 2 or more in an optimised build, off in a debug
build, and a level the compiler or the build's flags set already is kept, with no warning about a second definition
(the warning fails CI)."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

PROJECT = f"""cmake_minimum_required(VERSION 3.25)
project(HardeningProbe LANGUAGES C CXX)
include("{ROOT / "cmake" / "Hardening.cmake"}")
add_executable(probe probe.cpp)
add_executable(probe_c probe.c)
"""

# Each source fails to build unless the level it sees is within the case's bounds (0: not defined).
PROBE = """#ifndef _FORTIFY_SOURCE
#define SEEN 0
#else
#define SEEN _FORTIFY_SOURCE
#endif
#if SEEN < LOWEST || SEEN > HIGHEST
#error "unexpected _FORTIFY_SOURCE level"
#endif
int main(void) { return 0; }
"""


# A compiler that defines level 3 whenever it optimises, as some distributions' compilers are built to.
FORTIFYING_COMPILER = """#!/bin/sh
for argument in "$@"; do
  case "$argument" in -O0) ;; -O*) exec {compiler} -D_FORTIFY_SOURCE=3 "$@" ;; esac
done
exec {compiler} "$@"
"""


def fortifying(folder, compilers):
    """Wraps each of `compilers` in a script under `folder` that sets level 3 itself when optimising."""
    wrapped = []
    for compiler in compilers:
        script = Path(folder) / f"fortifying-{compiler}"
        script.write_text(FORTIFYING_COMPILER.format(compiler=shutil.which(compiler)))
        script.chmod(0o755)
        wrapped.append(str(script))
    return tuple(wrapped)


def build(compilers, build_type, flags, levels):
    """Configures and builds the probe, which accepts the levels `levels` bounds; returns the build's output. Raises on
    a failed step."""
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "source"
        source.mkdir()
        (source / "CMakeLists.txt").write_text(PROJECT)
        (source / "probe.cpp").write_text(PROBE)
        (source / "probe.c").write_text(PROBE)
        # -Wall as the project's warning flags have it: the stack protector's format check needs it.
        everywhere = f"-Wall {flags} -DLOWEST={levels[0]} -DHIGHEST={levels[1]}"
        configure = ["cmake", "-S", str(source), "-B", str(Path(folder) / "build"), "-G", "Ninja",
                     f"-DCMAKE_C_COMPILER={compilers[0]}", f"-DCMAKE_CXX_COMPILER={compilers[1]}",
                     # Known compilers: the probe itself is what is compiled, not CMake's checks of them.
                     "-DCMAKE_C_COMPILER_FORCED=ON", "-DCMAKE_CXX_COMPILER_FORCED=ON",
                     f"-DCMAKE_BUILD_TYPE={build_type}", f"-DCMAKE_C_FLAGS={everywhere}",
                     f"-DCMAKE_CXX_FLAGS={everywhere}"]
        subprocess.run(configure, check=True, capture_output=True, text=True)
        done = subprocess.run(["cmake", "--build", str(Path(folder) / "build"), "--", "-v"],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(done.stdout + done.stderr)
        return done.stdout + done.stderr


class Hardening(unittest.TestCase):
    def test_the_level_is_two_where_the_compiler_sets_none_and_its_own_where_it_does(self):
        cases = [
            # Two at least: a compiler that sets a higher level of its own keeps it.
            ("optimised", "RelWithDebInfo", "", (2, 99)),
            ("a debug build", "Debug", "", (0, 0)),
            # As a packager's flags do, and as Ubuntu's and Fedora's compilers do by themselves when they optimise.
            ("the build's flags set a level", "RelWithDebInfo", "-D_FORTIFY_SOURCE=3", (3, 3)),
        ]
        with tempfile.TemporaryDirectory() as wrappers:
            for compilers, wrap in ((("gcc", "g++"), False), (("clang", "clang++"), False), (("gcc", "g++"), True)):
                if not all(shutil.which(compiler) for compiler in compilers):
                    continue
                if wrap:
                    compilers = fortifying(wrappers, compilers)
                for name, build_type, flags, levels in cases:
                    with self.subTest(compilers=compilers[1], case=name):
                        output = build(compilers, build_type, flags, levels)
                        self.assertNotIn("redefined", output)
                        self.assertNotIn("warning", output)


if __name__ == "__main__":
    unittest.main()
