#!/usr/bin/python3
"""drawing_facts.py DRAWING BLOCK: reads a drawing the CAD host wrote with an independent reader
(ezdxf) and lists, one fact a line, what a test compares with the project database and with the
changes it made: "AUDIT <errors>" (the audit's errors, 0 for a sound file), "ATTACHED" when the drawing's named
data "QRV_DICTIONARY" holds its id "QrvDwgDBID", then "DOOR <handle> <0|1>" for every reference
of BLOCK in model space, 1 when it carries the plug-in's posted mark (extended data "Tessaplan",
tag 101 = 1), followed by "ATTRIB <handle> <tag> <value>" for each of its attributes, and
"LINE <x0>,<y0> <x1>,<y1>" for every line in model space. Exits 2 when the drawing cannot be
read."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_drawing import ezdxf, named_data, recover, tags  # noqa: E402


def main():
    path, block = sys.argv[1], sys.argv[2]
    try:
        doc, auditor = recover.readfile(path)
    except (IOError, ezdxf.DXFStructureError) as e:
        print("UNREADABLE %s" % e)
        sys.exit(2)
    audit = doc.audit()
    print("AUDIT %d" % (len(auditor.errors) + len(audit.errors)))
    data = named_data(doc)
    if data is not None and "QrvDwgDBID" in data:
        print("ATTACHED")
    for door in doc.modelspace().query("INSERT"):
        if door.dxf.name == block:
            t = tags(door)
            print("DOOR %s %d" % (door.dxf.handle, 1 if t and t.get(101) == 1 else 0))
            for attrib in door.attribs:
                print("ATTRIB %s %s %s" % (door.dxf.handle, attrib.dxf.tag, attrib.dxf.text))
    for line in doc.modelspace().query("LINE"):
        s, e = line.dxf.start, line.dxf.end
        print("LINE %g,%g %g,%g" % (s.x, s.y, e.x, e.y))


if __name__ == "__main__":
    main()
