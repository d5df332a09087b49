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
        "app/Launcher/pallimor-open.c": '#include <stdio.h>\nint main(void) { fprintf(stderr, "x"); return 0; }\n',
        "Platform/foundation/Clock.h": "#include <chrono>\n",
        "Platform/x11/Screen.h": '#include "Platform/foundation/Clock.h"\n',
        "Platform/x11/Screen.cpp": '#include "Platform/x11/Screen.h"\n#include "Platform/x11/Frames.h"\n',
        "Platform/x11/Frames.h": '#include "Platform/foundation/Clock.h"\n',
        "PallimorShare/ShareUploader.h": '#include "Platform/x11/Screen.h"\n',
        "CaptureEngine/Foundation/PauseClock.h": '#include "Platform/foundation/Clock.h"\n',
        "CaptureEngine/Coordinator/Take.h": '#include "CaptureEngine/Foundation/PauseClock.h"\n',
        "tests/Platform/ScreenTests.cpp": '#include "Platform/x11/Screen.h"\n#include <spa/pod/builder.h>\n',
        "tests/wayland/shim.c": "#include <dlfcn.h>\n",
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
            "PallimorShare": {"PallimorShare/ShareUploader.cpp": '#include "PallimorShare/Transport.h"\n',
                              "PallimorShare/Transport.cpp": '#include "PallimorShare/ShareUploader.h"\n'},
        }
        for folder, changes in cases.items():
            with self.subTest(folder):
                output = self.assertFails(changes, f"include cycle in {folder}: ")
                for path in changes:
                    self.assertIn(f"{path}:", output)

    def test_a_source_outside_the_declared_modules_folders_and_kinds_fails(self):
        cases = {
            "loose in Platform": ("Platform/Stray.h", "Platform/Stray.h is not in a declared folder of Platform"),
            "a Platform folder of no order": ("Platform/gadgets/Gadget.h",
                                              "Platform/gadgets is not in the declared folder order"),
            "a folder nested below a Platform folder": ("Platform/x11/deep/Deep.h",
                                                        "Platform/x11/deep is not in the declared folder order"),
            "an Editor folder of no order": ("Editor/Attic/Old.h", "Editor/Attic is not in the declared folder order"),
            "a folder nested below an Editor folder": ("Editor/Look/deep/Old.h",
                                                       "Editor/Look/deep is not in the declared folder order"),
            "a folder in a module without folders": ("PallimorShare/upload/Part.h",
                                                     "PallimorShare/upload is not a declared folder of PallimorShare"),
            "loose in the capture engine": ("CaptureEngine/Stray.h",
                                            "CaptureEngine/Stray.h is not in a declared folder of CaptureEngine"),
            "loose in Platform's media": ("Platform/media/Stray.h", "Platform/media is not in the declared folder order"),
            "a room of no list": ("app/Garage/Car.h", "app/Garage is not a declared room"),
            "a folder nested below a room": ("app/Library/sub/Row.h", "app/Library/sub is not a declared folder"),
            "a folder nested below an editor room folder": (
                "app/Editor/Window/deep/Bar.h", "app/Editor/Window/deep is not in the declared folder order"),
            "a module the check does not know": ("Gadgets/Gadget.cpp", "Gadgets/ is not a declared module"),
            "a source at the top of the tree": ("Stray.cpp", "Stray.cpp lies loose at the top of the tree"),
            "C loose in app": ("app/pallimor-open.c", "app/pallimor-open.c is C, which lies only in app/Launcher"),
            "C in a room": ("app/Library/row.c", "app/Library/row.c is C, which lies only in app/Launcher"),
            "C in a test folder": ("tests/support/helper.c", "tests/support/helper.c is C, which lies only in"),
            "a .hpp in a module": ("Platform/x11/Pixels.hpp", "Platform/x11/Pixels.hpp is neither a .h header nor"),
            "a .hpp in the tests": ("tests/support/Helper.hpp", "tests/support/Helper.hpp is neither a .h header nor"),
            "a .cc in the benchmarks": ("bench/Thing.cc", "bench/Thing.cc is neither a .h header nor"),
        }
        for name, (path, named) in cases.items():
            with self.subTest(name):
                self.assertFails({path: "#include <string>\n"}, f"{path}:0: {named}")

    def test_a_system_librarys_header_outside_platform_fails(self):
        cases = {
            "PipeWire in the share flow": ("PallimorShare/ShareUploader.cpp", "<pipewire/pipewire.h>"),
            "SPA in a room": ("app/Library/LibraryRow.cpp", "<spa/param/video/format-utils.h>"),
            "X11 through XCB in a module": ("PallimorShare/ShareUploader.cpp", "<xcb/xcb.h>"),
            "libav in the launcher": ("app/Launcher/pallimor-open.c", "<libavformat/avformat.h>"),
        }
        for name, (path, header) in cases.items():
            with self.subTest(name):
                self.assertFails({path: f"#include {header}\n"}, f"{path}:1: only Platform/ includes {header}")
        # Platform itself includes them, as do the tests (the clean tree's test includes an SPA header).
        status, output = self.check({"Platform/x11/Frames.h": "#include <pipewire/pipewire.h>\n"
                                                              "#include <spa/pod/pod.h>\n"})
        self.assertEqual(status, 0, output)

    def test_a_modules_folders_include_only_down_their_order(self):
        cases = {
            "Platform": ({"Platform/foundation/Clock.h": '#include "Platform/x11/Frames.h"\n'},
                         "Platform/foundation/Clock.h:1: back-edge Platform/foundation -> Platform/x11"),
            "the capture engine": ({"CaptureEngine/Foundation/PauseClock.h": '#include "CaptureEngine/Coordinator/Take.h"\n'},
                                   "CaptureEngine/Foundation/PauseClock.h:1: back-edge CaptureEngine/Foundation -> "
                                   "CaptureEngine/Coordinator"),
        }
        for name, (changes, named) in cases.items():
            with self.subTest(name):
                self.assertFails(changes, named)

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

    def test_nothing_in_the_modules_or_the_application_runs_an_event_loop_of_its_own(self):
        row, dialog = "app/Library/LibraryRow.cpp", "app/Library/LibraryDialog.cpp"
        dialog_class = {"app/Library/LibraryDialog.h": "#include <QDialog>\nclass LibraryDialog : public QDialog {};\n"}
        cases = {
            "a dialog's exec": (row, "void f(QFileDialog& dialog) { dialog.exec(); }\n", "(.exec("),
            "a message box's exec through a pointer": (row, "void f(QMessageBox* box) { box->exec(); }\n", "(->exec("),
            "a static file dialog": (row, 'void f() { QFileDialog::getSaveFileName(nullptr, "x"); }\n',
                                     "(QFileDialog::getSaveFileName("),
            "a static message box": (row, 'void f() { QMessageBox::about(nullptr, "a", "b"); }\n',
                                     "(QMessageBox::about("),
            "a static input dialog": (row, 'void f() { QInputDialog::getText(nullptr, "a", "b"); }\n',
                                      "(QInputDialog::getText("),
            "events turned by hand": (row, "void f() { QCoreApplication::processEvents(); }\n", "(processEvents("),
            "events turned by hand in an engine module": ("Platform/x11/Screen.cpp",
                                                          "void f() { qApp->processEvents(); }\n", "(processEvents("),
            "a dialog's own loop, qualified": (dialog, "int LibraryDialog::run() { return QDialog::exec(); }\n",
                                               "(QDialog::exec)"),
            "a dialog's own loop, bare": (dialog, "void LibraryDialog::ask() { exec(); }\n", "(exec()"),
            "a menu's static exec": (row, "void f(QList<QAction*> a) { QMenu::exec(a, QPoint()); }\n",
                                     "(QMenu::exec)"),
            "a menu's exec taken by address": (row, "auto run = &QMenu::exec;\n", "(QMenu::exec)"),
            "a loop in an engine module": ("PallimorShare/ShareUploader.cpp", "void f(QEventLoop& loop) { loop.exec(); }\n",
                                           "(.exec("),
        }
        for name, (path, text, named) in cases.items():
            with self.subTest(name):
                self.assertFails({**dialog_class, path: f'#include "{path[:-4]}.h"\n' + text},
                                 f"{path}:2: shown without an event loop of its own", named)
        # The developer modes may wait in a loop of their own, the application runs its main loop, the portal's
        # request waits on a thread of its own; a comment that names a dialog's loop is no call, and a thread's own
        # loop, bare in its class, is no dialog's.
        status, output = self.check({
            "app/Modes/EntryPoint.cpp": '#include "app/Modes/EntryPoint.h"\nvoid g(QEventLoop& loop) {\n'
                                        "    QCoreApplication::processEvents();\n    loop.exec();\n}\n",
            "app/Shell/PallimorApp.cpp": "int run(QApplication& application) { return application.exec(); }\n",
            "Platform/portal/PortalRequest.cpp": "void send(QEventLoop& loop) { loop.exec(); }\n",
            "app/Library/LibraryRow.h": '#include "app/Common/AppLog.h"\n// never dialog.exec() here\n',
            "app/Library/Worker.h": "#include <QThread>\n"
                                    "class Worker : public QThread { void run() override { exec(); } };\n",
        })
        self.assertEqual(status, 0, output)

    def test_a_pool_of_threads_is_made_in_platforms_foundation_only(self):
        cases = {
            "a pool kept by new": ("app/Library/LibraryRow.cpp", "auto* pool = new QThreadPool;\n"),
            "a pool as a member": ("PallimorCloud/Uploads/Uploader.h", "struct U { QThreadPool threads; };\n"),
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

    def test_every_rule_reads_what_the_compiler_reads(self):
        """Includes however spelled, calls however laid out, comments wherever they lie: each planted fault is found
        on its own line."""
        row, dialog = "app/Library/LibraryRow.cpp", "app/Library/LibraryDialog.cpp"
        cases = {
            "a relative back-edge": ({"CaptureEngine/Foundation/PauseClock.h": '#include "../Coordinator/Take.h"\n'},
                                     "CaptureEngine/Foundation/PauseClock.h:1: back-edge CaptureEngine/Foundation -> "
                                     "CaptureEngine/Coordinator"),
            "a relative include of a module not on the list": (
                {"Editor/Look/Look.h": '#include "../../app/Library/LibraryRow.h"\n'},
                "Editor/Look/Look.h:1: module Editor must not include app"),
            "a relative include of a room not on the list": (
                {"app/Library/LibraryRow.h": '#include "../Editor/Window/EditorPanel.h"\n'},
                "app/Library/LibraryRow.h:1: app/Library may not include app/Editor"),
            "a cycle through includes beside the file": (
                {"Platform/x11/Frames.cpp": '#include "Frames.h"\n#include "Screen.h"\n'},
                "Platform/x11/Frames.cpp:2: include cycle in Platform/x11"),
            "a relative include, however harmless": (
                {"Platform/x11/Frames.cpp": '#include "Frames.h"\n'},
                "Platform/x11/Frames.cpp:1: an include names its file from the tree's root: Platform/x11/Frames.h"),
            "an include climbing out of the tree": ({row: '#include "../../../outside.h"\n'},
                                                    f"{row}:1: ../../../outside.h lies outside the tree"),
            "a system library's header in quotes": ({"CaptureEngine/Coordinator/Take.cpp": '#include "xcb/xcb.h"\n'},
                                                    "CaptureEngine/Coordinator/Take.cpp:1: only Platform/ includes "
                                                    "<xcb/xcb.h>"),
            "a system header in quotes where it may be included": (
                {"Platform/x11/Screen.cpp": '#include "xcb/xcb.h"\n'},
                "Platform/x11/Screen.cpp:1: xcb/xcb.h names no file of the tree"),
            "a tree file in angle brackets across modules": (
                {"Editor/Foundation/Geometry.h": "#include <app/Library/LibraryRow.h>\n"},
                "Editor/Foundation/Geometry.h:1: module Editor must not include app"),
            "a tree file in angle brackets up the folders": (
                {"CaptureEngine/Foundation/PauseClock.h": "#include <CaptureEngine/Coordinator/Take.h>\n"},
                "CaptureEngine/Foundation/PauseClock.h:1: back-edge CaptureEngine/Foundation -> "
                "CaptureEngine/Coordinator"),
            "a tree file in angle brackets, however harmless": (
                {"Platform/x11/Frames.cpp": "#include <Platform/x11/Frames.h>\n"},
                'Platform/x11/Frames.cpp:1: a file of the tree is included in quotes: "Platform/x11/Frames.h"'),
            "a quoted include without a space": (
                {"CaptureEngine/Foundation/PauseClock.h": '#include"CaptureEngine/Coordinator/Take.h"\n'},
                "CaptureEngine/Foundation/PauseClock.h:1: back-edge CaptureEngine/Foundation -> "
                "CaptureEngine/Coordinator"),
            "a system library's header without a space": (
                {"CaptureEngine/Coordinator/Take.cpp": "#include<xcb/xcb.h>\n"},
                "CaptureEngine/Coordinator/Take.cpp:1: only Platform/ includes <xcb/xcb.h>"),
            "a job without a pool": ({row: "void f() { QtConcurrent::run([] { g(); }); }\n"},
                                     f"{row}:1: a job runs on a pool of ours"),
            "jobs mapped without a pool": ({row: "auto f(QList<int> l) { return QtConcurrent::mapped(l, g); }\n"},
                                           f"{row}:1: a job runs on a pool of ours"),
            "jobs filtered without a pool": ({row: "auto f(QList<int> l) { return QtConcurrent::filtered(l, g); }\n"},
                                             f"{row}:1: a job runs on a pool of ours"),
            "a task spawned without a pool": ({row: "void f() { QtConcurrent::task(g).withArguments(1).spawn(); }\n"},
                                              f"{row}:1: a job runs on a pool of ours"),
            "a bare run after using the namespace": ({row: "using namespace QtConcurrent;\nvoid f() { run(g); }\n"},
                                                     f"{row}:2: a job runs on a pool of ours"),
            "a job alone": ({row: "void f(std::function<void()> job) { QtConcurrent::run(std::move(job)); }\n"},
                            f"{row}:1: a job runs on a pool of ours"),
            "a job without a pool over lines": ({"Platform/foundation/Clock.h": "auto f = QtConcurrent::run(\n"
                                                                                "    [] { return 1; },\n    2);\n"},
                                                "Platform/foundation/Clock.h:1: a job runs on a pool of ours"),
            "a struct's own dialog loop": ({dialog: "struct Ask : public QDialog {\n    int ask() { return exec(); }\n};\n"},
                                           f"{dialog}:2: shown without an event loop of its own"),
            "a line of code starting with a star": ({row: "void f(QDialog& d, int* answer) {\n"
                                                          "    *answer = d.exec();\n}\n"},
                                                    f"{row}:2: shown without an event loop of its own"),
            "code after a string holding a comment's marks": ({row: 'void f(QDialog& d) { g("a//b", "/*"); d.exec(); }\n'},
                                                              f"{row}:1: shown without an event loop of its own"),
            "code after a block comment ends": ({row: "/* a note\n * on two lines */ void f(QDialog& d) { d.exec(); }\n"},
                                                f"{row}:2: shown without an event loop of its own"),
        }
        for name, (changes, named) in cases.items():
            with self.subTest(name):
                self.assertFails(changes, named)
        # A pool given first, on one line or over several; comments, and a character and digit separators that only
        # look like the start or end of one.
        # Angle brackets around a header from outside the tree, and a bare call's name before the namespace is used or
        # as a member.
        status, output = self.check({
            "Platform/foundation/Clock.h": "#include <chrono>\n"
                                           "auto a = QtConcurrent::run(blockingPool(), [] { return 1'000; });\n"
                                           "auto b = QtConcurrent::run(\n    pool,\n    [] { return 2; });\n"
                                           "char quote = '\"'; // QtConcurrent::run([] {});\n"
                                           "auto c = QtConcurrent::mapped(pool, list, g);\n"
                                           "auto d = QtConcurrent::task(g).onThreadPool(*pool).spawn();\n",
            "Platform/x11/Frames.cpp": '#include "Platform/x11/Frames.h"\n#include<vector>\n'
                                       "void e() { filter(x); }\nusing namespace QtConcurrent;\n"
                                       "void f() { run(blockingPool(), g); worker.run(); worker->map(x); }\n",
            row: '#include "app/Library/LibraryRow.h"\n/* dialog.exec() and\n'
                 " * QtConcurrent::run(job) in a note */\n",
        })
        self.assertEqual(status, 0, output)



if __name__ == "__main__":
    unittest.main()
