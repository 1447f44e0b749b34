# ezdxf_check.py: an independent reader and writer of DXF drawings for the CAD database tests.
#   ezdxf_check.py read <file>   audits the drawing and lists what it holds, one fact a line
#                                (a table's alignment per row type among them)
#   ezdxf_check.py make <file> [<version>]
#                                writes a drawing with lines, text, a block with attributes
#                                and extended data, of R2010 or the version given (R2000 ...)
import sys

import ezdxf


def read(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("ERRORS %d" % len(auditor.errors))
    for e in auditor.errors:
        print("ERROR %s" % e.message)
    print("FIXES %d" % len(auditor.fixes))
    for f in auditor.fixes:
        print("FIX %s" % f.message)
    for layout in doc.layouts:
        for e in layout:
            print("ENTITY %s %s %s" % (layout.name, e.dxftype(), e.dxf.handle))
            if e.has_xdata("Tessaplan"):
                for code, value in e.get_xdata("Tessaplan"):
                    print("XDATA %s %d %s" % (e.dxf.handle, code, value))
            if e.dxftype() == "MTEXT":
                print("MTEXT %s %s" % (e.dxf.handle, e.text[:40].replace("\n", "|")))
            if e.dxftype() == "INSERT":
                for a in e.attribs:
                    print("ATTRIB %s %s=%s" % (e.dxf.name, a.dxf.tag, a.dxf.text))
            if e.dxftype() == "ACAD_TABLE":
                # The alignment of each row type the table sets (group 281 names the row
                # type, 171 starts the cells); this version of the reader keeps the groups.
                row = None
                for tag in e.xtags.get_subclass("AcDbTable"):
                    if tag.code == 281:
                        row = tag.value
                    elif tag.code == 171:
                        row = None
                    elif tag.code == 170 and row is not None:
                        print("TABLEALIGN %s %d %d" % (e.dxf.handle, row, tag.value))
            if e.has_extension_dict:
                xd = e.get_extension_dict()
                for key in xd.keys():
                    print("XDICT %s %s" % (e.dxf.handle, key))
    root = doc.rootdict
    for key in root.keys():
        print("DICT %s" % key)
        value = root[key]
        if hasattr(value, "keys"):
            for sub in value.keys():
                print("ENTRY %s %s" % (key, sub))
    for block in doc.blocks:
        if not block.name.startswith("*"):
            tags = [a.dxf.tag for a in block.attdefs()]
            print("BLOCK %s %s" % (block.name, ",".join(tags)))


def make(path, version="R2010"):
    doc = ezdxf.new(version)
    doc.appids.new("Tessaplan")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5))
    line.set_xdata("Tessaplan", [(1070, 1), (1000, "K-17"), (1070, 2), (1000, "Door note")])
    msp.add_text("Hello peer", dxfattribs={"height": 2.5, "insert": (1, 2)})
    block = doc.blocks.new("DOORTAG")
    block.add_circle((0, 0), 1)
    block.add_attdef("MARK", (0, 0), dxfattribs={"height": 0.5, "prompt": "Mark"})
    insert = msp.add_blockref("DOORTAG", (20, 20))
    insert.add_auto_attribs({"MARK": "D101"})
    doc.saveas(path)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        make(*sys.argv[2:4])
