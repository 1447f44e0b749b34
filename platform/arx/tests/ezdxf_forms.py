#!/usr/bin/python3
# ezdxf_forms.py: the independent side of DxfForms_test.cpp (drawings in other forms than a
# plain ASCII file of our own: binary DXF, comments, damaged files, points without z).
#
#   points FILE           every point and vector of each model-space entity, one entity a line:
#                         "<handle> <kind> <name>=x,y,z ..." (control and fit points of a spline too)
#   binary IN OUT         IN (ASCII DXF) saved by ezdxf as binary DXF OUT
#   ascii IN OUT          IN (any DXF) saved by ezdxf as ASCII DXF OUT
#   make VERSION OUT [ascii]
#                         a small drawing of VERSION (R12 ... R2018) with a line, a circle, a text,
#                         a layer "Walls" and a block "Door" inserted twice, saved as binary DXF
#                         (as ASCII DXF with "ascii")
#   texts FILE            each text entity's string, one a line: "<handle> <text>"
import sys

import ezdxf
from ezdxf import recover


def fmt(v):
    return ",".join("%.9g" % (round(c, 9) + 0.0) for c in v)


def read(path):
    """The drawing: binary DXF by ezdxf's reader (its recovering reader takes ASCII alone)."""
    with open(path, "rb") as f:
        if f.read(18) == b"AutoCAD Binary DXF":
            return ezdxf.readfile(path)
    doc, auditor = recover.readfile(path)
    return doc


def points(path):
    doc = read(path)
    for e in doc.modelspace():
        parts = []
        for key, value in sorted(e.dxf.all_existing_dxf_attribs().items()):
            if hasattr(value, "isclose"):
                parts.append("%s=%s" % (key, fmt(value)))
        if e.dxftype() == "SPLINE":
            parts += ["cp=%s" % fmt(p) for p in e.control_points]
            parts += ["fit=%s" % fmt(p) for p in e.fit_points]
        print(e.dxf.handle, e.dxftype(), " ".join(parts))


def make(version, out, form="bin"):
    doc = ezdxf.new(version)
    doc.layers.add("Walls")
    door = doc.blocks.new("Door")
    door.add_line((0, 0), (1, 0))
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10, 5, 0), dxfattribs={"layer": "Walls"})
    msp.add_circle((3, 4), 2)
    msp.add_text("Plan 1", dxfattribs={"height": 2.5, "insert": (1, 1)})
    msp.add_blockref("Door", (5, 5))
    msp.add_blockref("Door", (8, 5), dxfattribs={"rotation": 90})
    doc.saveas(out, fmt="bin" if form == "bin" else "asc")


def main(argv):
    if argv[1] == "points":
        points(argv[2])
    elif argv[1] == "binary":
        doc = ezdxf.readfile(argv[2])
        doc.saveas(argv[3], fmt="bin")
    elif argv[1] == "ascii":
        read(argv[2]).saveas(argv[3])
    elif argv[1] == "make":
        make(argv[2], argv[3], argv[4] if len(argv) > 4 else "bin")
    elif argv[1] == "texts":
        for e in read(argv[2]).modelspace():
            if e.dxftype() in ("TEXT", "MTEXT"):
                print(e.dxf.handle, e.dxf.text)
    else:
        print("unknown command", argv[1])
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
