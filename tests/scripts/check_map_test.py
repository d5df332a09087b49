#!/usr/bin/env python3
"""scripts/check-map over the real map, then over copies of it with one name taken out or moved at a time."""

import importlib.machinery
import importlib.util
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-map"
MAP = ROOT / "docs" / "MAP.md"


def check_map_module():
    loader = importlib.machinery.SourceFileLoader("check_map", str(SCRIPT))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


ORDERS = {attribute: (heading, names) for attribute, heading, names in check_map_module().declared_orders()}


def section_bounds(text: str, heading: str):
    """Start and end of the lines under `heading`, up to the next heading."""
    start = re.search(r"^#+ " + re.escape(heading) + r"$", text, re.MULTILINE).end()
    following = re.compile(r"^#", re.MULTILINE).search(text, start)
    return start, following.start() if following else len(text)


def without_name(text: str, heading: str, name: str):
    """The map with `name` no longer written in backticks under `heading`."""
    start, end = section_bounds(text, heading)
    section = re.sub(r"`" + re.escape(name) + r"(/?)`", name + r"\1", text[start:end])
    return text[:start] + section + text[end:]


def check(text):
    """The check's exit status and output over a map of `text`."""
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder, "MAP.md")
        page.write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--map", str(page)], capture_output=True, text=True)
        return run.returncode, run.stdout


class CheckMapTest(unittest.TestCase):
    def check(self, text):
        return check(text)

    def test_the_real_map_passes(self):
        run = subprocess.run([sys.executable, str(SCRIPT)], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)

    def test_a_declared_name_missing_from_its_section_fails_naming_it(self):
        text = MAP.read_text()
        for attribute in ("MODULE_DEPENDENCIES", "PLATFORM_FOLDERS", "CAPTURE_ENGINE_FOLDERS", "EDITOR_FOLDERS",
                          "PALLIMOR_CLOUD_FOLDERS", "APP_ROOMS", "APP_EDITOR_FOLDERS"):
            if attribute not in ORDERS:
                continue
            heading, names = ORDERS[attribute]
            for name in (names[0], names[-1]):
                with self.subTest(f"{attribute}: {name}"):
                    status, output = self.check(without_name(text, heading, name))
                    self.assertEqual(status, 1, output)
                    self.assertIn(f'does not name `{name}` under "{heading}"', output)
                    self.assertEqual(len(output.splitlines()), 1, output)

    def test_a_name_written_only_under_another_section_does_not_count(self):
        # The editor room's folders share names with the Editor's: each must be under its own heading.
        heading, names = ORDERS["APP_EDITOR_FOLDERS"]
        shared = [name for name in names if name in ORDERS["EDITOR_FOLDERS"][1]]
        self.assertTrue(shared)
        status, output = self.check(without_name(MAP.read_text(), heading, shared[0]))
        self.assertEqual(status, 1, output)
        self.assertIn(f'does not name `{shared[0]}` under "{heading}"', output)

    def test_names_in_another_order_or_a_missing_section_fail(self):
        text = MAP.read_text()
        heading, names = ORDERS["APP_ROOMS"]
        first, second = (re.search(r"^- `" + name + r"`.*$", text, re.MULTILINE) for name in names[:2])
        swapped = (text[:first.start()] + second.group(0) + "\n" + first.group(0) + text[second.end():])
        status, output = self.check(swapped)
        self.assertEqual(status, 1, output)
        self.assertIn(f'lists the names under "{heading}" as {names[1]}, {names[0]}', output)

        status, output = self.check(text.replace("### " + heading, "### Rooms"))
        self.assertEqual(status, 1, output)
        self.assertIn(f'has no section "{heading}"', output)
        for name in names:
            self.assertIn(f"`{name}`", output)


class MapStatementsTest(unittest.TestCase):
    """What the map states of the code: a statement taken out or made false, a path or a queue that is not there."""

    def check(self, text):
        return check(text)

    def test_a_statement_dropped_or_a_name_of_nothing_fails_naming_it(self):
        text = MAP.read_text()
        send = re.search(r"emits `stateChanged`, then pushes the state before it onto `EditorHistory`", text)
        self.assertIsNotNone(send)
        cases = {
            "the send order told the other way": (
                text.replace("emits `stateChanged`, then pushes", "pushes", 1), "no longer states /`TimelineEditDriver"),
            "a GIF road no window has": (
                re.sub(r"`VideoExportRendererGIF` writes a GIF[^.]*\.", "GIFs go through `VideoExportRendererGIF`.",
                       text, count=1),
                "no longer states /`VideoExportRendererGIF`"),
            "a path that is not there": (text.replace("`Platform/x11/X11Pointer.h`", "`Platform/x11/X11Mouse.h`", 1),
                                         "names `Platform/x11/X11Mouse.h`, which is not in the tree"),
            "a queue no source spells": (text.replace('"pallimor.telemetry"', '"pallimor.pointer"', 1),
                                         'names the queue "pallimor.pointer", which no source spells'),
        }
        for name, (changed, named) in cases.items():
            with self.subTest(name):
                self.assertNotEqual(changed, text)
                status, output = self.check(changed)
                self.assertEqual(status, 1, output)
                self.assertIn(named, output)

    def test_a_statement_the_code_no_longer_bears_out_fails(self):
        module = check_map_module()
        send = "Editor/TimelineEdits/TimelineEditDriver.cpp"
        cases = [
            (module.send_emits_before_the_history_push,
             {send: "void TimelineEditDriver::sendWith(int event) {\n    history_.recordChange(a, b, c);\n"
                    "    emit stateChanged();\n}\n"},
             {send: "void TimelineEditDriver::sendWith(int event) {\n    emit stateChanged();\n"
                    "    history_.recordChange(a, b, c);\n}\n"}),
            (module.no_window_writes_a_gif,
             {"app/Editor/Export/ExportPanel.cpp": '#include "Editor/Export/VideoExportRendererGIF.h"\n'},
             {"Editor/Export/VideoExportRendererGIF.cpp": '#include "Editor/Export/VideoExportRendererGIF.h"\n'}),
            (module.the_export_destination_is_nameless,
             {"Editor/Export/VideoExportDestination.cpp": "int fd = open(name, O_CREAT);\n"},
             {"Editor/Export/VideoExportDestination.h": "std::optional<Platform::NamelessFile> file_;\n"}),
        ]
        for fact, false_tree, true_tree in cases:
            for files, expected_true in ((false_tree, False), (true_tree, True)):
                with self.subTest(fact.__name__, true=expected_true), tempfile.TemporaryDirectory() as folder:
                    for path, text in files.items():
                        Path(folder, path).parent.mkdir(parents=True, exist_ok=True)
                        Path(folder, path).write_text(text)
                    self.assertEqual(fact(Path(folder)) is None, expected_true)


    # --- The edit door ----------------------------------------------------------------------------------------------
    def test_an_edit_around_the_door_fails_naming_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            files = {
                "app/Editor/Model/ReadyEdit.h": "    if (changed) self.afterEdit();\n",
                "app/Editor/Model/EditorViewModel.h":
                    "    // ends in afterEdit() below\n    void afterEdit();\n"
                    "    Editor::EditorCoordinator* coordinatorOutsideWindow() const { return coordinator_.get(); }\n",
                "app/Editor/Model/EditorViewModel.cpp": "void EditorViewModel::afterEdit() {\n}\n    afterEdit();\n",
                "app/Editor/Sound/Around.cpp": "void f(Model& model) {\n    model.afterEdit();\n}\n",
                "app/Editor/Timeline/Outside.cpp":
                    "// not coordinatorOutsideWindow()\nvoid g(Model& model) {\n"
                    "    model.coordinatorOutsideWindow()->clips().deleteSelection();\n    model.announce();\n}\n",
                "app/Modes/Tool.cpp": "void h(Model& model) { model.coordinatorOutsideWindow()->timeline().undo(); }\n",
            }
            for name, content in files.items():
                Path(root, name).parent.mkdir(parents=True, exist_ok=True)
                Path(root, name).write_text(content)
            run = subprocess.run([sys.executable, str(SCRIPT), "--root", str(root)], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout)
            # The tree holds nothing else, so the map's statements about the code fail on it too: only the door's
            # lines are this test's.
            door = [line for line in run.stdout.splitlines() if not line.startswith(str(MAP))]
            self.assertEqual(door,
                             ["app/Editor/Sound/Around.cpp:2: calls afterEdit outside the edit door "
                              "(app/Editor/Model/ReadyEdit.h); bind the edit with readyEdit instead",
                              "app/Editor/Timeline/Outside.cpp:3: changes the project from a window's class around "
                              "the edit door (app/Editor/Model/ReadyEdit.h); bind the edit with readyEdit instead"])
    # --- End of the edit door ---------------------------------------------------------------------------------------


if __name__ == "__main__":
    unittest.main()
