#!/usr/bin/env python3
"""tools/check-layers over a copy of the tree: it passes on the tree as it is
and, for each include put into a file of the copy, fails exactly where the
include runs upward or sideways against the layers or names a library the
folder may not use."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-layers")

# (folder of the new file, the include it holds, whether the check takes it)
CASES = [
    ("display", '"game/Movement.h"', False),  # upward
    ("render", '"display/DIB.h"', False),  # upward inside the library
    ("game", '"editor/EditorState.h"', False),  # one program into the other
    ("editor", '"game/GameState.h"', False),
    ("world", '"display/DIB.h"', False),  # world sees only the runtime
    ("platform/rtl", '"platform/win/Types.h"', False),  # upward inside platform
    ("platform/ddraw", '"platform/toolkit/Forms.h"', False),  # sideways inside platform
    ("platform/toolkit", '"display/DXDraw.h"', False),  # platform into the library
    ("input_sound", '"../game/GameState.h"', False),  # upward through a relative path
    ("display", '"tests/support/StartFolder.h"', False),  # the code into its tests
    ("game", '"previews/Previews.h"', False),
    ("game", "<QWidget>", False),  # Qt outside platform
    ("game/main", "<QtWidgets/QApplication>", False),
    ("display", "<SDL.h>", False),
    ("platform/toolkit", "<SDL2/SDL.h>", False),
    ("input_sound", "<fluidsynth.h>", False),
    ("platform/dsound", "<gtest/gtest.h>", False),
    ("game", '"NoSuchHeader.h"', False),
    ("netplay", "<vector>", False),  # a folder without a place in the layers
    ("game", '"display/DIB.h"', True),  # downward
    ("game", '"platform/rtl/Exceptions.h"', True),
    ("game/main", '"game/Korvel.h"', True),
    ("platform/media", '"platform/dsound/DSound.h"', True),  # a link the drawing has
    ("display", '"DIB.h"', True),  # beside the file
    ("platform/toolkit", "<QWidget>", True),
    ("platform/dsound", "<SDL.h>", True),
    ("previews", "<QImage>", True),
    ("tests/game", "<QWidget>", True),
    ("tests/game", '"editor/EditorState.h"', True),
    ("bench/game", '"tests/game/core_fixtures.h"', True),
    ("game", "<vector>", True),
    # Test support beside the stand-ins (a probe header in each testing/ folder).
    ("game", '"platform/toolkit/testing/LayerProbe.h"', False),
    ("platform/toolkit", '"platform/toolkit/testing/LayerProbe.h"', False),
    ("platform/dsound", '"platform/win/testing/LayerProbe.h"', False),
    ("previews", '"platform/toolkit/testing/LayerProbe.h"', True),
    ("tests/game", '"platform/win/testing/LayerProbe.h"', True),
    ("bench/game", '"platform/toolkit/testing/LayerProbe.h"', True),
    ("platform/toolkit/testing", '"platform/win/testing/LayerProbe.h"', True),
    ("platform/toolkit/testing", '"platform/toolkit/Forms.h"', True),
]

# Headers the cases above include from the test-support folders.
PROBE_HEADERS = ["platform/toolkit/testing/LayerProbe.h", "platform/win/testing/LayerProbe.h"]


def copy_tree(target):
    try:
        files = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True,
                               capture_output=True).stdout.decode().split("\0")
    except (OSError, subprocess.CalledProcessError):
        files = []
    files = [f for f in files if f and os.path.isfile(os.path.join(ROOT, f))]
    if not files:
        shutil.copytree(ROOT, target, dirs_exist_ok=True,
                        ignore=lambda d, names: [n for n in names if n.startswith((".", "build"))])
        return
    for f in files:
        os.makedirs(os.path.join(target, os.path.dirname(f)), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, f), os.path.join(target, f))


def run_check(root):
    r = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="brask_layers_")
        cls.tree = os.path.join(cls.work, "tree")
        copy_tree(cls.tree)
        for header in PROBE_HEADERS:
            os.makedirs(os.path.join(cls.tree, os.path.dirname(header)), exist_ok=True)
            with open(os.path.join(cls.tree, header), "w") as f:
                f.write("// probe\n#pragma once\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_the_tree_as_it_is_passes(self):
        code, out = run_check(self.tree)
        self.assertEqual(code, 0, out)

    def test_each_include_is_judged_by_its_folder(self):
        for folder, include, allowed in CASES:
            with self.subTest(folder=folder, include=include):
                probe = os.path.join(folder, "LayerProbe.cpp")
                path = os.path.join(self.tree, probe)
                made = not os.path.isdir(os.path.dirname(path))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("// probe\n#include " + include + "\n")
                try:
                    code, out = run_check(self.tree)
                finally:
                    os.remove(path)
                    if made:
                        os.rmdir(os.path.dirname(path))
                if allowed:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    # The one complaint names the probe (and its line when it is an include's).
                    lines = [l for l in out.splitlines() if not l.startswith("check-layers:")]
                    self.assertEqual(len(lines), 1, out)
                    self.assertTrue(lines[0].startswith(probe + ":"), out)

    def test_a_changed_existing_header_is_found_too(self):
        path = os.path.join(self.tree, "world", "World.h")
        with open(path) as f:
            kept = f.read()
        try:
            with open(path, "a") as f:
                f.write('#include "game/GameState.h"\n')
            code, out = run_check(self.tree)
        finally:
            with open(path, "w") as f:
                f.write(kept)
        self.assertEqual(code, 1, out)
        self.assertIn("world/World.h:", out)
        self.assertIn("world may not include from game", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
