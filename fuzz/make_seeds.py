#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the samples and data files.

Run from the repository root: python3 fuzz/make_seeds.py
The seeds are committed; rerun this only when the input formats of the
targets change.
"""
import os
import struct

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
marker = b"\n@@\n"


def read(path):
    with open(os.path.join(root, path), "rb") as f:
        return f.read()


def write(directory, name, data):
    path = os.path.join(root, "fuzz", "corpus", directory, name)
    with open(path, "wb") as f:
        f.write(data)


def convert_input(track, element_list, library):
    return struct.pack("<H", len(track)) + track + element_list + marker + library


zuxlist = read("src/zuxlist")
mdls4zu = read("src/mdls4zu")
tiny_library = b"models 1\nmodel 8 start\nbox 0 0 0 1 1 1\nend\n"

# Samples with the default element list; the full model library once only.
write("convert", "circuit", convert_input(read("samples/circuit.trk"), zuxlist, mdls4zu))
for name in ["start-0", "start-90", "start-180", "start-270", "full-grid", "terrain-only"]:
    write("convert", name, convert_input(read("samples/%s.trk" % name), zuxlist, tiny_library))

# Small tracks (short files read as code 255) with small element lists.
start = bytes(30) + bytes([70]) + bytes(900 - 31) + b"\0" + bytes([6]) * 900
small_lists = {
    "two-entries": b"n 30 t 41 whr 0\nt 42 wr 2\nn 31 t 0 r 0\nt 43 hr 3\n",
    "code-255": b"n 255 t 99 r 1\nt 8 r 0\n",
    "upper-case": b"N 4 T 7 WHR 1\n",
    "redefined": b"n 4 t 7 wr 0 n 4 t 9 r 1\n",
    "stray-rotation": b"n 4 t 7 r 0\nwr 3\n",
    "t-expected": b"n 4\nn 5 t 7 r 0\n",
    "some-error": b"n 4 t 7\n",
    "too-long": b"n 4 t 7 r 0\n\n  " + b"a" * 32 + b"\n",
    "out-of-range": b"n 4294967295 t 7 r 0\n",
    "t-first": b"\nt 7 r 0\nn 4 t 7 r 0\n",
    "signed": b"n 4 t -1 r 0\n",
    "cr-and-eof": b"n 4 t 7 r 0\r\nn 5\rt 8 r 1\x1an 6 t 9 r 2\n",
}
for name, element_list in small_lists.items():
    write("convert", "list-" + name, convert_input(b"\xff" * 30, element_list, tiny_library))
write("convert", "start-element", convert_input(start, b"n 70 t 8 r 3\n", b"x"))
write("convert", "empty", b"")
# Byte 1 first: the text is moved up against the end of the 64 KiB block.
write("convert", "block-boundary",
      convert_input(start, b"\x01\x0en 70 t 8 r 1\r\nn 5 \rt 8 r 1\n",
                    b"\x01\x0ea\r\nb\r\rc\nd\n"))
write("convert", "library-text-mode",
      convert_input(b"", b"", b"a\r\nb\r\rc\nd\x1ae\n" + b"last line\r"))

# The token reader: a script of operations, then files (keyword list line,
# then text). Operation bytes: 8*i+0 readtok(file i), 1 tkgetint,
# 2 tkgetfloat, 3 tkgetword, 4 tkgetstring, 5 tkprint, 6 tkmatch(len, bytes),
# 7 tkrelease.
def script(*ops):
    return bytes(ops)


def tok_input(ops, *files):
    return marker.join([ops] + list(files))


keys = b"n:t:r:wr:hr:whr\n"
write("tokreader", "element-list",
      tok_input(script(0, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 7), keys + zuxlist))
write("tokreader", "all-getters",
      tok_input(script(0, 4, 5, 1, 5, 2, 5, 3, 4, 4, 4, 3, 3, 7),
                keys + b"abc 007 -5 5. .5 1e5 1.5e-3 2.e1 5e- E5 +5 1e3.5 a_b\n"))
write("tokreader", "stacked",
      tok_input(script(0, 8, 3, 1, 7, 3, 1, 7, 16, 7), keys + b"t 5\n", b"a::b\nB b a\n",
                b":\n" + b"x" * 31 + b" " + b"y" * 32 + b"\n"))
write("tokreader", "match",
      tok_input(script(6, 2, ord("W"), ord("R"), 0, 6, 3, ord("W"), ord("h"), ord("R"), 7),
                keys + b"n\n"))
write("tokreader", "numbers",
      tok_input(script(0, 1, 1, 2, 2, 2, 4, 4, 4, 1, 7),
                keys + b"4294967297 2147483648 16777217 - . e5 123 -0 .e\n"))
write("tokreader", "text-mode",
      tok_input(script(0, 4, 4, 4, 4, 4, 4, 7),
                keys + b"ab\rcd ef\r\r gh\r\n ij\x1a kl\n"))
write("tokreader", "deep", tok_input(script(*([0] * 17), *([7] * 17)), keys + b"n\n"))
write("tokreader", "empty-stack", script(1, 2, 3, 4, 5, 7, 24))
write("tokreader", "block-boundary",
      tok_input(script(0, 4, 4, 4, 4, 4, 7), keys + b"\x01\x0fab\rcd ef\r\r gh\r\n ij\n"))


# The track text form: compact texts of the samples, a short file, a file
# with a tail, CR LF line ends with comments, and a few faults.
def track_text(track, size_line=True, eol=b"\n"):
    def byte(at):
        return track[at] if at < len(track) else 255

    lines = [b"trk2scene-track 1"]
    if size_line:
        lines.append(b"size %d" % len(track))
    lines.append(b"elements")
    for r in range(1, 31):
        lines.append(b" ".join(b"%d" % byte(30 * (30 - r) + c - 1) for c in range(1, 31)))
    lines.append(b"unused %d" % byte(900))
    lines.append(b"terrain")
    for r in range(1, 31):
        lines.append(b" ".join(b"%d" % byte(901 + 30 * (r - 1) + c - 1) for c in range(1, 31)))
    if len(track) > 1801:
        lines.append(b"tail")
        lines.append(b" ".join(b"%d" % b for b in track[1801:]))
    return eol.join(lines) + eol


for name in ["circuit", "start-90", "full-grid", "terrain-only"]:
    write("txt2trk", name, track_text(read("samples/%s.trk" % name)))
write("txt2trk", "short", track_text(bytes([70]) * 17))
write("txt2trk", "empty-file", track_text(b""))
write("txt2trk", "tail", track_text(bytes(1801) + b"\x01\x02\xff", size_line=False))
write("txt2trk", "crlf-comments",
      b"# comment\r\n" + track_text(start, eol=b" # row\r\n\t\r\n"))
write("txt2trk", "row-29", track_text(start).replace(b"0 0\n", b"0\n", 1))
write("txt2trk", "out-of-range", track_text(start).replace(b" 0 ", b" 256 ", 1))
write("txt2trk", "no-terrain", track_text(start).split(b"terrain")[0])
write("txt2trk", "version-2", b"trk2scene-track 2\n")
write("txt2trk", "empty", b"")


# Scene files for fuzz_scene: the lighting header, a library and object lines.
os.makedirs(os.path.join(root, "fuzz", "corpus", "scene"), exist_ok=True)
header = (b"ambient 0.5\nheadlight 0.3\ndirectional 0.5\nlightdir -1.0 0.4 0.6\n"
          b"background 140 180 210\nclfactors 1.0 1.0 1.0\n")
lead = b"118 -2.050 -1.500 52.000 0 0 0.000 1 0\n"


def scene(library, *lines, line_end=b"\n"):
    text = header + library + b"objects %d\n" % (len(lines) + 1) + lead + b"".join(lines)
    return text.replace(b"\r\n", b"\n").replace(b"\n", line_end)


some_objects = [
    b"8 -2.000 -1.500 20.000 0 0 0.000 1 0\n",
    b"10 -2.000 -1.500 -12.000 0 0 3.142 1 0\n",
    b"11 -2.000 30.500 20.000 0 0 1.571 1 0\n",
    b"17 -2.000 62.500 20.000 0 0 4.712 1 0\n",
    b"76 12.080 -33.500 20.000 0 0 6.283 1 0\n",
    b"99 -2.000 334.500 -76.000 0 0 1.571 1 0\n",
    b"133 9.250 334.500 -76.000 0 0 1.571 3 0\n",
    b"42 0 0 0 0 0 0.785 1 0\n",
]
write("scene", "full-library", scene(mdls4zu, *some_objects))
write("scene", "full-library-crlf", scene(mdls4zu, *some_objects, line_end=b"\r\n"))
write("scene", "joined-count-line",
      scene(b"models 1\nmodel 118 plate\ncolour 1 2 3\nbox -1 -1 -1 1 1 0\nend", line_end=b"\r\n"))
write("scene", "every-shape",
      scene(b"# shapes\n\nmodels 2\nmodel 118 plate\ncolour 1 2 3\nbox 1 1 1 -1 -1 -1\n"
            b"slope -16 -16 16 16 -2 0 14.08 14.08 14.08\nend\nmodel 11 bend\ncolour 0 0 0\n"
            b"arc 16 -16 10 22 90 180 0 0.5\narc 0 0 0 5 -360 0 1 0\n"
            b"colour 255 255 255\narc 0 0 3 3 10 10 0 0\nend\n",
            b"11 0 0 0 0 0 0 1 0\n", b"77 1e2 -1e2 5e-1 0 0 -3.5 1 0\n"))
write("scene", "foreign-library", scene(b"Another viewer\nmodel 10 x\ncube 1 2 3\n",
                                        *some_objects))
write("scene", "no-library", scene(b""))
for name, library in [
    ("bad-box", b"models 1\nmodel 118 a\ncolour 1 2 3\nbox 1 2 3 4 5\nend\n"),
    ("bad-count", b"models 2\nmodel 118 a\nend\n"),
    ("bad-no-end", b"models 1\nmodel 118 a\ncolour 1 2 3\n"),
    ("bad-twice", b"models 2\nmodel 118 a\nend\nmodel 118 b\nend\n"),
    ("bad-colour", b"models 1\nmodel 118 a\ncolour 1 2 256\nend\n"),
    ("bad-no-colour", b"models 1\nmodel 118 a\narc 0 0 1 2 0 90 0 1\nend\n"),
    ("bad-arc", b"models 1\nmodel 118 a\ncolour 1 2 3\narc 0 0 2 1 0 400 0 1\nend\n"),
    ("bad-slope", b"models 1\nmodel 118 a\ncolour 1 2 3\nslope 0 0 1 1 5 0 0 0 0\nend\n"),
]:
    write("scene", name, scene(library))
write("scene", "bad-header", b"ambient 0.5\nobjects 1\n" + lead)
write("scene", "bad-object-line", scene(b"models 0\n", b"10 x\n"))


# fuzz_gltf: scene files. The lighting header as trk2scene writes it, a
# library, the count line and the object lines.
os.makedirs(os.path.join(root, "fuzz", "corpus", "gltf"), exist_ok=True)
gltf_header = (b"ambient 0.5\r\nheadlight 0.3\r\ndirectional 0.5\r\nlightdir -1.0 0.4 0.6\r\n"
               b"background 140 180 210\r\nclfactors 1.0 1.0 1.0\r\n")


def gltf_scene(library, objects, header=gltf_header):
    lines = [b"%d %s %s %s 0 0 %s %d 0" % o for o in objects]
    return header + library + b"objects %d\r\n" % len(lines) + b"".join(l + b"\r\n" for l in lines)


our_library = read("src/mdls4zu").replace(b"\n", b"\r\n")
every_model = [(118, b"-0.050", b"480.000", b"480.000", b"0.000", 1)]
for i, model in enumerate([8, 10, 11, 12, 13, 14, 15, 16, 17, 66, 74, 75, 76, 80, 81, 82, 89,
                           99, 133, 131, 132]):
    every_model.append((model, b"-2.000", b"%d.500" % (32 * i), b"20.000",
                        b"%.3f" % (1.571 * (i % 5)), 3 if model == 133 else 1))
write("gltf", "every-model", gltf_scene(our_library, every_model))
write("gltf", "lf-only", gltf_scene(our_library, every_model[:4]).replace(b"\r\n", b"\n"))
shapes = (b"# every shape kind\r\nmodels 3\r\n"
          b"model 1 box\r\ncolour 255 0 0\r\nbox 0 0 0 4 2 1\r\nend\r\n"
          b"model 2 slopes\r\ncolour 0 255 0\r\nslope 0 0 4 2 0 1 1 3 3\r\n"
          b"slope 0 0 1 1 0 0 0 0 1\r\ncolour 0 0 255\r\nbox 0 0 0 0 0 1\r\nend\r\n"
          b"model 3 arcs\r\ncolour 10 11 128\r\narc 0 0 1 2 0 90 0 1\r\n"
          b"arc 5 5 0 3 -30 330 0 2\r\narc 0 0 2 2 90 0 1 0\r\nend\r\n")
write("gltf", "shapes", gltf_scene(shapes, [(1, b"3", b"100", b"50", b"1.571", 1),
                                       (2, b"0", b"0", b"0", b"0", 1),
                                       (3, b"-1e3", b"2.5e2", b"-0.0", b"-6.283", 1),
                                       (42, b"0", b"0", b"0", b"12.566", 3)]))
write("gltf", "foreign-library",
      gltf_scene(b"Library of another viewer\r\nmodel \"straight\" 10\r\n",
            [(10, b"0", b"0", b"0", b"0", 1), (10, b"1", b"2", b"3", b"4", 1)]))
# The library's last line without a line end: the count line joined to it.
write("gltf", "joined-count-line",
      gltf_scene(b"models 1\r\nmodel 5 x\r\ncolour 1 2 3\r\nbox 0 0 0 1 1 1\r\nend ",
            [(5, b"0", b"0", b"0", b"0", 1)]))
write("gltf", "no-objects", gltf_scene(b"models 0\r\n", []))
write("gltf", "bad-library", gltf_scene(b"models 1\r\nmodel 5 x\r\nbox 0 0 0 1 1 1\r\nend\r\n",
                                   [(5, b"0", b"0", b"0", b"0", 1)]))
write("gltf", "odd-light",
      gltf_scene(our_library, every_model[:2],
            gltf_header.replace(b"lightdir -1.0 0.4 0.6", b"lightdir 0 1 0")
            .replace(b"directional 0.5", b"directional -2")))
