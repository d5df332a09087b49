#!/usr/bin/env python3
"""scripts/check-readme over the real README, then over small pages with one fault planted at a time."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-readme"

GOOD_TOP = """# Pallimor

Pallimor is a screen recorder.

    scripts/run

    scripts/test

Developers read docs/MAP.md.
"""


def check(text):
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder, "README.md")
        page.write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--readme", str(page)], capture_output=True, text=True)
        return run.returncode, run.stderr


class CheckReadmeTest(unittest.TestCase):
    def test_the_real_readme_passes(self):
        run = subprocess.run([sys.executable, str(SCRIPT)], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stderr), (0, ""))

    def test_a_small_good_page_passes_with_long_tables_and_code(self):
        table = "| a | b |\n|---|---|\n" + "| word | " + "word " * 200 + "|\n"
        code = "    " + "word " * 200 + "\n"
        self.assertEqual(check(GOOD_TOP + "\n" + table + "\n" + code), (0, ""))

    def test_each_planted_fault_fails_naming_it(self):
        long_words = "word " * 151
        cases = [
            ("run missing", GOOD_TOP.replace("    scripts/run\n", ""), "scripts/run"),
            ("test past the first screen", GOOD_TOP.replace("    scripts/test\n", "") + "\n" * 40 + "    scripts/test\n",
             "scripts/test"),
            ("test only in prose", GOOD_TOP.replace("    scripts/test\n", "Run scripts/test.\n"), "scripts/test"),
            ("no map", GOOD_TOP.replace("docs/MAP.md", "the map"), "docs/MAP.md"),
            ("no description", GOOD_TOP.replace("Pallimor is", "It is"), "Pallimor is"),
            ("long paragraph", GOOD_TOP + "\n" + long_words.replace("word word ", "word\nword ", 3) + "\n", "151 words"),
            ("long list item", GOOD_TOP + "\n- short\n- " + long_words + "\n", "151 words"),
        ]
        for name, text, named in cases:
            with self.subTest(name):
                status, output = check(text)
                self.assertEqual(status, 1)
                self.assertIn(named, output)


if __name__ == "__main__":
    unittest.main()
