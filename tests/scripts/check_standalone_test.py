#!/usr/bin/env python3
"""scripts/check-standalone over a batched build of its own: two sources in one batch, the second leaning on the
first's include and `using` declaration, so the batch compiles and the second source alone does not."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-standalone"

ENGINE = "#pragma once\nnamespace Engine { struct Clip {}; }\n"
FIRST = '#include <vector>\n#include "engine.h"\nusing Engine::Clip;\nstd::vector<Clip> first;\n'
LEANING = '#include "engine.h"\nstd::vector<Clip> second;\n'
STANDING = '#include <vector>\n#include "engine.h"\nstd::vector<Engine::Clip> second;\n'


def run_check(second_source: str) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        (root / "engine.h").write_text(ENGINE)
        (root / "first.cpp").write_text(FIRST)
        (root / "second.cpp").write_text(second_source)
        batch = root / "unity_0_cxx.cxx"
        batch.write_text(f'#include "{root / "first.cpp"}"\n#include "{root / "second.cpp"}"\n')
        # The precompiled header the batched build forces in: it would hide the missing <vector> on its own.
        (root / "cmake_pch.hxx").write_text("#include <vector>\n")
        command = f"c++ -std=c++20 -I{folder} -include {root / 'cmake_pch.hxx'} -Winvalid-pch -o batch.o -c {batch}"
        entries = [{"directory": folder, "command": command, "file": str(batch)}]
        (root / "compile_commands.json").write_text(json.dumps(entries))
        assert subprocess.run(command.split(), cwd=folder).returncode == 0, "the batch builds"
        return subprocess.run([sys.executable, str(SCRIPT), folder], capture_output=True, text=True)


class CheckStandaloneTest(unittest.TestCase):
    def test_a_source_that_compiles_only_in_its_batch_fails_the_check_by_name(self):
        result = run_check(LEANING)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("second.cpp: does not compile on its own", result.stderr)
        self.assertNotIn("first.cpp:", result.stderr)

    def test_sources_that_stand_alone_pass(self):
        result = run_check(STANDING)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("each of 2 sources compiles on its own", result.stdout)


if __name__ == "__main__":
    unittest.main()
