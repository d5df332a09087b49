#!/usr/bin/env python3
"""scripts/check-include-order over a tiny tree of its own: clean, then with one fault planted at a time."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-include-order"


def clean_tree():
    # Only the library logs in this tree, so only its category is declared.
    table = 'Q_LOGGING_CATEGORY(appLibraryLog, "pallimor.app.library", QtWarningMsg)\n'
    return {
        "app/main.cpp": '#include "app/Modes/EntryPoint.h"\n',
        "app/Common/AppLog.h": "#include <QLoggingCategory>\n",
        "app/Common/AppLog.cpp": '#include "app/Common/AppLog.h"\n' + table,
        "app/Library/LibraryRow.h": '#include "app/Common/AppLog.h"\n',
        "app/Library/LibraryRow.cpp": '#include "app/Library/LibraryRow.h"\nvoid f() { qCWarning(appLibraryLog, "x"); }\n',
        "app/Editor/Window/EditorPanel.h": '#include "app/Library/LibraryRow.h"\n',
        "app/Editor/Window/EditorPanel.cpp": '#include "app/Editor/Window/EditorPanel.h"\n#include "app/Editor/Canvas/EditorCanvas.h"\n',
        "app/Editor/Canvas/EditorCanvas.h": "#include <QWidget>\n",
        "app/Editor/Canvas/EditorCanvas.cpp": '#include "app/Editor/Canvas/EditorCanvas.h"\n',
        "app/Modes/EntryPoint.h": '#include "app/Editor/Window/EditorPanel.h"\n',
        "app/Modes/EntryPoint.cpp": '#include "app/Modes/EntryPoint.h"\nvoid g() { std::fprintf(stderr, "usage"); }\n',
        "Platform/foundation/Clock.h": "#include <chrono>\n",
        "Platform/x11/Screen.h": '#include "Platform/foundation/Clock.h"\n',
        "Platform/x11/Screen.cpp": '#include "Platform/x11/Screen.h"\n#include "Platform/x11/Frames.h"\n',
        "Platform/x11/Frames.h": '#include "Platform/foundation/Clock.h"\n',
        "PallimorCloud/Uploader.h": '#include "Platform/x11/Screen.h"\n',
    }


class CheckIncludeOrderTest(unittest.TestCase):
    def check(self, changes):
        """The check's exit status and output over the clean tree with `changes` (path: text) added on."""
        with tempfile.TemporaryDirectory() as folder:
            for path, text in {**clean_tree(), **changes}.items():
                file = Path(folder, path)
                file.parent.mkdir(parents=True, exist_ok=True)
                file.write_text(text)
            run = subprocess.run([sys.executable, str(SCRIPT), "--root", folder], capture_output=True, text=True)
            return run.returncode, run.stdout

    def assertFails(self, changes, *named):
        status, output = self.check(changes)
        self.assertEqual(status, 1, output)
        for text in named:
            self.assertIn(text, output)
        return output

    def test_the_clean_tree_passes(self):
        self.assertEqual(self.check({}), (0, ""))

    def test_a_cycle_of_units_inside_a_room_fails_naming_each_include(self):
        cases = {
            "two units": {
                "app/Editor/Canvas/EditorCanvas.cpp": '#include "app/Editor/Canvas/EditorCanvas.h"\n#include "app/Editor/Window/EditorPanel.h"\n',
            },
            "through a third unit's header": {
                "app/Editor/Canvas/EditorCanvas.h": '#include "app/Editor/Canvas/EditorRuler.h"\n',
                "app/Editor/Canvas/EditorRuler.h": '#include "app/Editor/Window/EditorPanel.h"\n',
            },
        }
        for name, changes in cases.items():
            with self.subTest(name):
                output = self.assertFails(changes, "include cycle in app/Editor",
                                          'app/Editor/Window/EditorPanel.cpp:2: include cycle')
                self.assertIn("app/Editor/Canvas/EditorCanvas -> ", output)
        # A header and its own source are one unit, and a chain that comes back to no unit is no cycle.
        status, output = self.check({"app/Editor/Canvas/EditorCanvas.h": '#include "app/Editor/Canvas/EditorRuler.h"\n',
                                     "app/Editor/Canvas/EditorRuler.h": "#include <QWidget>\n"})
        self.assertEqual(status, 0, output)

    def test_a_cycle_of_two_files_in_an_engine_module_fails_naming_both(self):
        cases = {
            "Platform/x11": {"Platform/x11/Frames.cpp": '#include "Platform/x11/Frames.h"\n#include "Platform/x11/Screen.h"\n'},
            "Editor/Timeline": {"Editor/Timeline/State.h": '#include "Editor/Timeline/Reducer.h"\n',
                                "Editor/Timeline/Reducer.cpp": '#include "Editor/Timeline/State.h"\n'},
            "PallimorCloud": {"PallimorCloud/Uploader.cpp": '#include "PallimorCloud/Transport.h"\n',
                              "PallimorCloud/Transport.cpp": '#include "PallimorCloud/Uploader.h"\n'},
        }
        for folder, changes in cases.items():
            with self.subTest(folder):
                output = self.assertFails(changes, f"include cycle in {folder}: ")
                for path in changes:
                    self.assertIn(f"{path}:", output)

    def test_a_source_outside_the_declared_folders_fails(self):
        cases = {
            "loose in Platform": ("Platform/Stray.h", "Platform/Stray.h is not in a declared folder of Platform"),
            "a Platform folder of no order": ("Platform/gadgets/Gadget.h",
                                              "Platform/gadgets is not in the declared folder order"),
            "an Editor folder of no order": ("Editor/Attic/Old.h", "Editor/Attic is not in the declared folder order"),
            "a folder in a module without folders": ("PallimorCloud/upload/Part.h",
                                                     "PallimorCloud/upload is not a declared folder of PallimorCloud"),
            "a room of no list": ("app/Garage/Car.h", "app/Garage is not a declared room"),
        }
        for name, (path, named) in cases.items():
            with self.subTest(name):
                self.assertFails({path: "#include <string>\n"}, f"{path}:0: {named}")

    def test_platforms_folders_include_only_down_their_order(self):
        self.assertFails({"Platform/foundation/Clock.h": '#include "Platform/x11/Frames.h"\n'},
                         "Platform/foundation/Clock.h:1: back-edge Platform/foundation -> Platform/x11")

    def test_the_editor_rooms_folders_include_only_down_their_order(self):
        self.assertFails({"app/Editor/Canvas/EditorRuler.h": '#include "app/Editor/Window/EditorPanel.h"\n'},
                         "app/Editor/Canvas/EditorRuler.h:1: back-edge app/Editor/Canvas -> app/Editor/Window")
        self.assertFails({"app/Editor/Loose.h": '#include "app/Editor/Canvas/EditorCanvas.h"\n'},
                         "app/Editor/Loose.h is not in a feature folder of app/Editor")
        self.assertFails({"app/Editor/Attic/Old.h": '#include "app/Editor/Canvas/EditorCanvas.h"\n'},
                         "app/Editor/Attic is not in the declared folder order")

    def test_an_include_outside_the_rooms_list_fails_naming_the_file(self):
        self.assertFails({"app/Library/LibraryRow.cpp": '#include "app/Library/LibraryRow.h"\n'
                                                        '#include "app/Editor/Window/EditorPanel.h"\n'},
                         "app/Library/LibraryRow.cpp:2: app/Library may not include app/Editor")
        # Below in the old single order, yet not on Editor's list.
        self.assertFails({"app/Editor/Canvas/EditorCanvas.h": '#include "app/Popover/PopoverView.h"\n',
                          "app/Popover/PopoverView.h": "#include <QWidget>\n"},
                         "app/Editor/Canvas/EditorCanvas.h:1: app/Editor may not include app/Popover")

    def test_a_room_logs_on_its_own_category_and_writes_no_bare_output(self):
        cases = {
            "a bare warning": ('void f() { qWarning("x"); }\n', "writes no bare output"),
            "another room's category": ('void f() { qCWarning(appEditorLog, "x"); }\n', "logs on appLibraryLog"),
            "standard error": ('void f() { std::fprintf(stderr, "x"); }\n', "writes no bare output"),
            "a category of its own": ('Q_LOGGING_CATEGORY(rowLog, "pallimor.app.library")\n', "declared in"),
        }
        for name, (text, named) in cases.items():
            with self.subTest(name):
                self.assertFails({"app/Library/LibraryRow.cpp": '#include "app/Library/LibraryRow.h"\n' + text},
                                 "app/Library/LibraryRow.cpp:2: ", named)
        self.assertFails({"app/Common/AppLog.cpp": '#include "app/Common/AppLog.h"\n'},
                         'app/Library has one log category, appLibraryLog, named "pallimor.app.library"')

    def test_no_window_of_the_application_runs_an_event_loop_of_its_own(self):
        cases = {
            "a dialog's exec": ("void f(QFileDialog& dialog) { dialog.exec(); }\n", "(.exec("),
            "a message box's exec through a pointer": ("void f(QMessageBox* box) { box->exec(); }\n", "(->exec("),
            "a static file dialog": ('void f() { QFileDialog::getSaveFileName(nullptr, "x"); }\n',
                                     "(QFileDialog::getSaveFileName("),
            "a static message box": ('void f() { QMessageBox::about(nullptr, "a", "b"); }\n', "(QMessageBox::about("),
            "a static input dialog": ('void f() { QInputDialog::getText(nullptr, "a", "b"); }\n',
                                      "(QInputDialog::getText("),
        }
        for name, (text, named) in cases.items():
            with self.subTest(name):
                self.assertFails({"app/Library/LibraryRow.cpp": '#include "app/Library/LibraryRow.h"\n' + text},
                                 "app/Library/LibraryRow.cpp:2: shown without an event loop of its own", named)
        # The developer modes may wait in a loop of their own; a comment that names a dialog's loop is no call.
        status, output = self.check({
            "app/Modes/EntryPoint.cpp": '#include "app/Modes/EntryPoint.h"\nvoid g(QEventLoop& loop) { loop.exec(); }\n',
            "app/Library/LibraryRow.h": '#include "app/Common/AppLog.h"\n// never dialog.exec() here\n',
        })
        self.assertEqual(status, 0, output)

    def test_a_pool_of_threads_is_made_in_platforms_foundation_only(self):
        cases = {
            "a pool kept by new": ("app/Library/LibraryRow.cpp", "auto* pool = new QThreadPool;\n"),
            "a pool as a member": ("PallimorCloud/Uploader.h", "struct U { QThreadPool threads; };\n"),
            "Qt's global pool": ("Platform/x11/Screen.cpp", "void f() { QThreadPool::globalInstance()->start(g); }\n"),
        }
        for name, (path, text) in cases.items():
            with self.subTest(name):
                before = clean_tree().get(path, "")
                line = len(before.splitlines()) + 1
                self.assertFails({path: before + text}, f"{path}:{line}: a pool of threads is a WorkerPool",
                                 "(QThreadPool)")
        # Platform's foundation makes the pools; elsewhere the header may be included, and a comment may name it.
        status, output = self.check({
            "Platform/foundation/Clock.h": "#include <chrono>\nclass P { QThreadPool threads_; };\n",
            "Platform/x11/Screen.h": '#include "Platform/foundation/Clock.h"\n#include <QThreadPool>\n'
                                     "int f(); // not a QThreadPool\n",
        })
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
