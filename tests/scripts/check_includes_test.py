#!/usr/bin/env python3
"""The include check on small trees: what it lists, and its exit codes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckIncludesTest(unittest.TestCase):
    def test_includes_down_or_within_a_layer_pass(self):
        code, lines = run({
            "sources/core/system/TName.h": "#pragma once\n",
            "sources/engine/system/managers/TManager.h": '#include "core/system/TName.h"\n',
            "sources/engine/system/commands/TCommand.h": '#include "engine/system/managers/TManager.h"\n',
            "sources/timberfall/WinMain.cpp": '#include "engine/system/commands/TCommand.h"\n#include <vector>\n',
        })
        self.assertEqual((code, lines), (0, []))

    def test_an_include_of_a_layer_above_is_listed(self):
        code, lines = run({
            "sources/engine/render/device/TDeviceManager.h": "#pragma once\n",
            "sources/engine/system/console/TConsoleManager.cpp": '// drawing\n#include "engine/render/device/TDeviceManager.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["sources/engine/system/console/TConsoleManager.cpp:2: includes "
                                 "sources/engine/render/device/TDeviceManager.h (engine runtime < scene and rendering)"])

    def test_a_header_found_beside_the_file_counts_too(self):
        code, lines = run({
            "sources/game/frontend/TMenu.h": "#pragma once\n",
            "sources/game/logic/TMenu.h": '#include "../frontend/TMenu.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["sources/game/logic/TMenu.h:1: includes sources/game/frontend/TMenu.h "
                                 "(game logic < game front end)"])

    def test_a_folder_without_a_layer_is_named(self):
        code, lines = run({"sources/newlibrary/TThing.cpp": "int x;\n"})
        self.assertEqual((code, lines), (2, ["sources/newlibrary: no layer for this folder"]))


if __name__ == "__main__":
    unittest.main()
