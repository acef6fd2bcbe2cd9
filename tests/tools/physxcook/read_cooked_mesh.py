#!/usr/bin/env python3
"""Cooks a small OBJ with physxcook and reads the result back with struct,
independently of the C++ reader, checking every field of the format."""
import os
import struct
import subprocess
import sys
import tempfile

OBJ = """v 0 0 0
v 2 0 0
v 2 0 2
v 0 0 2
v 1 1 1
usemtl 4
f 1 2 5
f 2 3 5
usemtl 65535
f 3 4 5
f -2 -5 -1
"""


def read_cooked(data):
    magic, version, kind, vertices, triangles, flags = struct.unpack_from("<4s5I", data, 0)
    offset = 24
    positions = struct.unpack_from("<%df" % (3 * vertices), data, offset)
    offset += 12 * vertices
    indices = struct.unpack_from("<%dI" % (3 * triangles), data, offset)
    offset += 12 * triangles
    materials = ()
    if flags & 1:
        materials = struct.unpack_from("<%dH" % triangles, data, offset)
        padded = (2 * triangles + 3) // 4 * 4
        assert data[offset + 2 * triangles:offset + padded] == b"\0" * (padded - 2 * triangles)
        offset += padded
    assert offset == len(data), "%d bytes follow the mesh" % (len(data) - offset)
    return magic, version, kind, positions, indices, materials


def main():
    cooker = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pyramid.obj")
        target = os.path.join(folder, "pyramid.qmsh")
        with open(source, "w") as out:
            out.write(OBJ)
        subprocess.run([cooker, "triangles", source, target], check=True)
        with open(target, "rb") as cooked:
            magic, version, kind, positions, indices, materials = read_cooked(cooked.read())
    assert magic == b"QMSH", magic
    assert version == 1, version
    assert kind == 2, kind
    assert positions == (0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2, 1, 1, 1), positions
    assert indices == (0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4), indices
    assert materials == (4, 4, 65535, 65535), materials
    print("cooked mesh read back")


if __name__ == "__main__":
    main()
