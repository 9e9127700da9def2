#!/usr/bin/env python3
"""Writes a sphere of about a million triangles for the whole-process
converter benchmark: an octahedron whose faces are cut into N x N small
triangles (8 N^2 of them) and pushed out onto the unit sphere, as binary
STL, OBJ, binary PLY and GLB.  The same sphere as bench/convert_bench.cpp.

usage: sphere_mesh.py DIVISIONS OUT_STEM [stl|obj|ply|glb]...
writes OUT_STEM.stl, OUT_STEM.obj, ... (every format when none is named)
"""
import array
import json
import math
import struct
import sys

CORNERS = ((1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1))
FACES = ((0, 2, 4), (2, 1, 4), (1, 3, 4), (3, 0, 4), (2, 0, 5), (1, 2, 5), (3, 1, 5), (0, 3, 5))


def sphere(n):
    """Vertex positions (a flat list of floats) and triangles (a flat list of
    0-based indices, counter-clockwise seen from outside)."""
    index = {}
    positions = array.array("f")
    triangles = array.array("I")

    def vertex(a, b, c, i, j):
        # Points on an integer lattice first, so faces agree on shared edges.
        p = tuple((n - i - j) * a[k] + i * b[k] + j * c[k] for k in range(3))
        number = index.get(p)
        if number is None:
            number = index[p] = len(positions) // 3
            length = math.sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])
            positions.extend((p[0] / length, p[1] / length, p[2] / length))
        return number

    for f in FACES:
        a, b, c = (CORNERS[k] for k in f)
        for i in range(n):
            for j in range(n - i):
                v00, v10, v01 = vertex(a, b, c, i, j), vertex(a, b, c, i + 1, j), vertex(a, b, c, i, j + 1)
                triangles.extend((v00, v10, v01))
                if i + j + 1 < n:
                    triangles.extend((v10, vertex(a, b, c, i + 1, j + 1), v01))
    return positions, triangles


def write_stl(path, positions, triangles):
    with open(path, "wb") as out:
        out.write(b"korvantise benchmark sphere".ljust(80, b" "))
        out.write(struct.pack("<I", len(triangles) // 3))
        record = struct.Struct("<12fH")
        chunk = bytearray()
        for t in range(0, len(triangles), 3):
            corners = []
            for v in triangles[t:t + 3]:
                corners.extend(positions[3 * v:3 * v + 3])
            chunk += record.pack(0.0, 0.0, 0.0, *corners, 0)
            if len(chunk) > 1 << 20:
                out.write(chunk)
                chunk.clear()
        out.write(chunk)


def write_obj(path, positions, triangles):
    with open(path, "w") as out:
        out.writelines("v %.9g %.9g %.9g\n" % tuple(positions[k:k + 3]) for k in range(0, len(positions), 3))
        out.writelines("f %d %d %d\n" % (triangles[k] + 1, triangles[k + 1] + 1, triangles[k + 2] + 1)
                       for k in range(0, len(triangles), 3))


def write_ply(path, positions, triangles):
    header = ("ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\nproperty float y\n"
              "property float z\nelement face %d\nproperty list uchar int vertex_indices\nend_header\n"
              % (len(positions) // 3, len(triangles) // 3))
    face = struct.Struct("<B3i")
    with open(path, "wb") as out:
        out.write(header.encode("ascii"))
        out.write(positions.tobytes())
        out.write(b"".join(face.pack(3, *triangles[k:k + 3]) for k in range(0, len(triangles), 3)))


def write_glb(path, positions, triangles):
    vertex_bytes = positions.tobytes()
    index_bytes = triangles.tobytes()
    low = [min(positions[k::3]) for k in range(3)]
    high = [max(positions[k::3]) for k in range(3)]
    document = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"byteLength": len(vertex_bytes) + len(index_bytes)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(vertex_bytes), "target": 34962},
                        {"buffer": 0, "byteOffset": len(vertex_bytes), "byteLength": len(index_bytes),
                         "target": 34963}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": len(positions) // 3, "type": "VEC3",
                       "min": low, "max": high},
                      {"bufferView": 1, "componentType": 5125, "count": len(triangles), "type": "SCALAR"}],
    }
    text = json.dumps(document, separators=(",", ":")).encode("ascii")
    text += b" " * (-len(text) % 4)
    binary = vertex_bytes + index_bytes  # both whole multiples of 4 bytes
    with open(path, "wb") as out:
        out.write(struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(binary)))
        out.write(struct.pack("<I4s", len(text), b"JSON") + text)
        out.write(struct.pack("<I4s", len(binary), b"BIN\0") + binary)


WRITERS = {"stl": write_stl, "obj": write_obj, "ply": write_ply, "glb": write_glb}


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit() or any(f not in WRITERS for f in argv[3:]):
        sys.exit(__doc__.strip())
    positions, triangles = sphere(int(argv[1]))
    for name in argv[3:] or WRITERS:
        WRITERS[name]("%s.%s" % (argv[2], name), positions, triangles)


if __name__ == "__main__":
    main(sys.argv)
