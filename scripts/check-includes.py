#!/usr/bin/env python3
"""Lists every include that points up the layers.

Each folder under sources/ and platform/ belongs to a layer; a file may
include headers of its own layer and of the layers below it, never of one
above. The layers, bottom first, are the order in which the system is built:
the core, the engine runtime, scene and rendering, the platform back end,
physics, sound, particles, the game systems, the game logic, the UX
framework, the game front end, the game's multiplayer messages, the update
program, and on top the game program's entry. The network library (sessions,
synchronised objects, the server browser, telemetry) is a service of the game
as physics and sound are: the game systems' overlays, the game's objects and
its screens use it, so it lies below the game systems. The platform stand-ins
take the place of the operating system and its libraries: they lie under
everything, except the window, input and Direct3D stand-ins, which log
through the core.

Usage: check-includes.py [repository root]. Prints one line per include that
points up, "file:line: includes header (layer of the file < layer of the
header)", and exits 1 when it printed any, 2 when a folder has no layer.
"""

import os
import re
import sys

# Folder prefixes (relative to the repository root) and their layers, the
# most specific prefix first: a folder takes the layer of the first prefix
# it starts with.
LAYERS = [
    ("platform/d3d9", 1.5, "platform stand-ins over the core"),
    ("platform/dinput", 1.5, "platform stand-ins over the core"),
    ("platform/window", 1.5, "platform stand-ins over the core"),
    ("platform", 0, "platform stand-ins"),
    ("sources/core", 1, "core"),
    ("sources/engine/render", 3, "scene and rendering"),
    ("sources/engine", 2, "engine runtime"),
    ("sources/directx", 4, "platform back end"),
    ("sources/ageia", 5, "physics"),
    ("sources/xaudio2", 6, "sound"),
    ("sources/qfx", 7, "particles"),
    ("sources/network", 7.5, "network service"),
    ("sources/qgame", 8, "game systems"),
    ("sources/game/logic", 9, "game logic"),
    ("sources/ux", 10, "UX framework"),
    ("sources/game/frontend", 11, "game front end"),
    ("sources/netgame", 12, "multiplayer game"),
    ("sources/updater", 13, "update program"),
    ("sources/timberfall", 14, "program entry"),
]

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    for prefix, layer, name in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            return layer, name
    return None


def resolve(root, including, header):
    """The header's path relative to the root, as the compiler finds it: next
    to the including file, then from sources/ and from the root."""
    for base in (os.path.dirname(including), "sources", ""):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    upward = []
    unplaced = set()
    for top in ("sources", "platform"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith(SOURCE_EXTENSIONS):
                    continue
                including = os.path.relpath(os.path.join(folder, file), root)
                own = layer_of(including)
                if own is None:
                    unplaced.add(os.path.dirname(including))
                    continue
                with open(os.path.join(root, including), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = resolve(root, including, match.group(1))
                        if header is None:
                            continue
                        theirs = layer_of(header)
                        if theirs is None:
                            unplaced.add(os.path.dirname(header))
                        elif theirs[0] > own[0]:
                            upward.append(f"{including}:{number}: includes {header} ({own[1]} < {theirs[1]})")
    for folder in sorted(unplaced):
        print(f"{folder}: no layer for this folder")
    for line in sorted(upward):
        print(line)
    if unplaced:
        return 2
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
