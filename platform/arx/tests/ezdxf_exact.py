# ezdxf_exact.py: drawings of every DXF version an independent writer (ezdxf) makes, with much
# that a save must write back text for text, for the tests that an untouched drawing is saved
# as read.
#   ezdxf_exact.py make <version> <file>   writes the drawing of one version (R12 ... R2018)
#   ezdxf_exact.py attribs <file>          lists each attribute of model space: tag, text and
#                                          the text of its multi-line text ("-" for none)
#   ezdxf_exact.py grids <file>            lists each MINSERT of model space: point, scales,
#                                          rows and columns with their spacing
#   ezdxf_exact.py odd <file> [dim71]      writes an R2000 drawing with LF line ends in the forms
#                                          other programs write: padded integers, reals of
#                                          other digits than the shortest, extended-data numbers
#                                          and a hatch's seed point of their own, reactors after
#                                          the extension dictionary and out of handle order,
#                                          a reactor listed twice (a line's, an object's and a
#                                          dictionary's), OBJECTS out of handle order, the
#                                          LAYER table's head with an extension dictionary of
#                                          layer states; with
#                                          dim71, a DIMSTYLE head with its 71 and 340 groups
# The drawing holds: every entity kind ezdxf writes in that version; texts, references and
# multi-line texts turned by angles whose radians do not come back to the same degrees; a long
# multi-line text (split into 250-character pieces); a caret in texts; attributes of a paper
# layout; a MINSERT; an attribute of several lines (R2018); dictionaries whose entries are out of key
# order, soft and hard owned; 3D solids,
# regions and bodies with their modeller data; numbers written as other programs write them
# (trailing zeros, exponents).
import io
import sys

import ezdxf
from ezdxf.entities import MText

SAT = ["400 0 1 0", "8 ezdxf-test 12 ACIS 7.0 NT 24 Mon Jan 01 00:00:00 2024",
       "1 9.9999999999999995e-07 1e-10", "body $-1 -1 $-1 $1 $-1 $-1 #", "End-of-ACIS-data"]


def fill(doc, version):
    msp = doc.modelspace()
    doc.appids.new("OTHERAPP")
    doc.layers.new("LINES")
    doc.header["$CLAYER"] = "LINES"  # the current layer, another than "0"
    blk = doc.blocks.new("MARK")
    blk.add_circle((0, 0), 0.5)
    blk.add_attdef("TAG", (0, -1), dxfattribs={"height": 0.25})
    msp.add_line((0, 0), (10.125, 5.5), dxfattribs={"layer": "LINES"})
    msp.add_circle((3, 4), 1.75)
    msp.add_arc((1, 1), 2, 15, 292.5)
    msp.add_point((7, 7))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    for k, angle in enumerate((30, 60, 292.5, 15.3)):
        msp.add_text("Turned %d a^b" % k, dxfattribs={"insert": (0, 20 + 3 * k), "height": 1.5,
                                                      "rotation": angle})
        ref = msp.add_blockref("MARK", (20 + 5 * k, 20), dxfattribs={"rotation": angle, "xscale": 1.5})
        ref.add_auto_attribs({"TAG": "T%d" % k})
    polyline = msp.add_polyline2d([(0, 0), (4, 0), (4, 3)])
    polyline.close(True)
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    if version == "R12":
        return
    msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], dxfattribs={"const_width": 0.1})
    msp.add_ellipse((5, 5), major_axis=(3, 1), ratio=0.5)
    msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
    msp.add_ray((0, 0), (1, 1))
    msp.add_xline((0, 0), (1, 0))
    msp.add_mtext("Turned text", dxfattribs={"insert": (30, 30), "char_height": 0.5, "rotation": 60})
    msp.add_mtext("Long " + "0123456789" * 60, dxfattribs={"insert": (40, 40), "char_height": 0.5})
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5)], is_closed=True)
    msp.add_leader([(40, 40), (45, 45), (50, 45)])
    for kind in ("add_3dsolid", "add_region", "add_body"):
        solid = getattr(msp, kind)()
        if doc.dxfversion >= "AC1027":  # binary modeller data, in the ACDSDATA section
            solid.sab = b"ACIS BinaryFile" + bytes(range(48))
        else:
            solid.sat = SAT
    grid = msp.add_blockref("MARK", (80, 80))  # a MINSERT: 2 rows 1.5 apart, 3 columns 2.5 apart
    grid.grid(size=(2, 3), spacing=(1.5, 2.5))
    if doc.dxfversion >= "AC1032":  # an attribute of several lines, its text embedded again
        note = msp.add_blockref("MARK", (60, 60))
        attrib = note.add_attrib("NOTE", "first line", (60, 58), dxfattribs={"height": 0.25})
        lines = MText.new(dxfattribs={"insert": (60, 58), "char_height": 0.25})
        lines.text = "first line\\Psecond line"
        attrib.embed_mtext(lines)
    ps = doc.layouts.get("Layout1")
    ref = ps.add_blockref("MARK", (100, 50), dxfattribs={"rotation": 30})
    ref.add_auto_attribs({"TAG": "PAPER"})
    # Dictionaries out of key order, one of soft owned entries, one of hard owned ones.
    root = doc.rootdict
    soft = root.add_new_dict("ZZ_SOFT", hard_owned=False)
    hard = root.add_new_dict("AA_HARD", hard_owned=True)
    for name in ("KEY_C", "KEY_A", "KEY_B"):
        soft.add_new_dict(name)
        hard.add_new_dict(name, hard_owned=True)


def make(version, path):
    doc = ezdxf.new(version)
    fill(doc, version)
    doc.saveas(path)
    # Numbers as other programs write them: trailing zeros and an exponent, in place of ezdxf's.
    with open(path, "rt", encoding="utf-8", errors="surrogateescape") as fp:
        lines = fp.read().split("\n")
    for i in range(0, len(lines) - 1, 2):
        code = lines[i].strip()
        if code == "40" and lines[i + 1].strip() == "1.75":
            lines[i + 1] = "1.750000"
        elif code == "20" and lines[i + 1].strip() == "5.5":
            lines[i + 1] = "5.500000000000"
        elif code == "10" and lines[i + 1].strip() == "10.125":
            lines[i + 1] = "1.0125E+01"
    with open(path, "wt", encoding="utf-8", errors="surrogateescape", newline="") as fp:
        fp.write("\n".join(lines))


def odd(path, dim71):
    doc = ezdxf.new("R2000")
    fill(doc, "R2000")
    msp = doc.modelspace()
    line = msp.add_line((91.25601042459312, 0.5), (1, 1))
    line.set_xdata("OTHERAPP", [(1040, 1.5), (1070, 3)])
    hatch = msp.add_hatch(color=1)
    hatch.paths.add_polyline_path([(0, 0), (2, 0), (2, 2)], is_closed=True)
    hatch.set_seed_points([(1, 1)])
    stream = io.StringIO()
    doc.write(stream)
    lines = stream.getvalue().split("\n")
    pairs = [[lines[i], lines[i + 1]] for i in range(0, len(lines) - 1, 2)]
    seed = False
    for k, (code, value) in enumerate(pairs):
        c = code.strip()
        if c in ("70", "71", "72") and value.strip().lstrip("-").isdigit():
            pairs[k][1] = "%6s" % value.strip()  # right-aligned, as other programs write them
        elif c == "10" and value == "91.25601042459311":
            pairs[k][1] = "91.25601042459312"  # the same double, other digits
        elif c == "1040" and value == "1.5":
            pairs[k][1] = "1.500000"
        elif c == "98":
            seed = True
        elif seed and c in ("10", "20") and value == "1.0":
            pairs[k][1] = "1"
            seed = c == "10"
    def find(code, value, start=0):
        for k in range(start, len(pairs)):
            if pairs[k][0].strip() == code and pairs[k][1] == value:
                return k
        raise LookupError(code + " " + value)
    # The LAYER table's head: an extension dictionary holding a layer state.
    head = find("2", "LAYER")
    pairs[head + 2:head + 2] = [["102", "{ACAD_XDICTIONARY"], ["360", "F001"], ["102", "}"]]
    if dim71:
        at = find("100", "AcDbDimStyleTable")
        pairs[at + 1:at + 1] = [[" 71", "     1"], ["340", "2B"]]
    # An object with reactors after its extension dictionary, two reactors out of handle order.
    at = find("102", "{ACAD_REACTORS", find("2", "OBJECTS"))
    pairs[at:at] = [["102", "{ACAD_XDICTIONARY"], ["360", "F004"], ["102", "}"]]
    holder = pairs[at - 1][1]
    pairs[at + 4:at + 4] = [["330", "F004"]]
    pairs[at + 5:at + 5] = [["330", pairs[at + 5][1]]]  # listed twice, as some writers do
    # OBJECTS after the root dictionary in reverse order, then the new ones.
    objects = find("2", "OBJECTS") + 1
    end = find("0", "ENDSEC", objects)
    records, k = [], objects
    while k < end:
        j = k + 1
        while j < end and pairs[j][0].strip() != "0":
            j += 1
        records.append(pairs[k:j])
        k = j
    layer_head = pairs[head + 1][1]
    new = [
        [["  0", "DICTIONARY"], ["  5", "F001"], ["330", layer_head], ["100", "AcDbDictionary"], ["281", "     1"],
         ["  3", "ACAD_LAYERSTATES"], ["360", "F002"]],
        [["  0", "DICTIONARY"], ["  5", "F002"], ["102", "{ACAD_REACTORS"], ["330", "F001"], ["330", "F001"], ["102", "}"],
         ["330", "F001"], ["100", "AcDbDictionary"], ["281", "     1"], ["  3", "Walls only"], ["350", "F003"]],
        [["  0", "XRECORD"], ["  5", "F003"], ["102", "{ACAD_REACTORS"], ["330", "F002"], ["102", "}"],
         ["330", "F002"], ["100", "AcDbXrecord"], ["280", "     1"], ["  1", "Walls only"], ["  2", "Saved for the plan"],
         [" 91", "        0"], ["  8", "0"], [" 90", "        0"], [" 62", "     7"], ["1070", "     1"]],
        [["  0", "DICTIONARY"], ["  5", "F004"], ["330", holder], ["100", "AcDbDictionary"], ["281", "     1"]],
    ]
    records = records[:1] + records[:0:-1] + new
    pairs[objects:end] = [p for r in records for p in r]
    # The line names the layer state's record as its reactor, twice.
    at = find("10", "91.25601042459312")
    while pairs[at][1] != "LINE":
        at -= 1
    pairs[at + 2:at + 2] = [["102", "{ACAD_REACTORS"], ["330", "F003"], ["330", "F003"], ["102", "}"]]
    seed_at = next(k for k, p in enumerate(pairs) if p[1] == "$HANDSEED")
    pairs[seed_at + 1][1] = "F005"
    with open(path, "wt", encoding="utf-8", errors="surrogateescape", newline="") as fp:
        fp.write("\n".join(a + "\n" + b for a, b in pairs) + "\n")


def attribs(path):
    """Each attribute of model space with the text of its multi-line text where it has one."""
    doc = ezdxf.readfile(path)
    for ref in doc.modelspace().query("INSERT"):
        for attrib in ref.attribs:
            lines = attrib.virtual_mtext_entity().text if attrib.has_embedded_mtext_entity else "-"
            print("%s %s | %s" % (attrib.dxf.tag, attrib.dxf.text, lines))


def grids(path):
    """Each MINSERT of model space: its insertion point, scales, rows and columns with their spacing."""
    doc = ezdxf.readfile(path)
    for ref in doc.modelspace().query("INSERT"):
        if ref.mcount > 1:
            d = ref.dxf
            print("at %g,%g scale %g,%g rows %d by %g columns %d by %g" % (
                d.insert.x, d.insert.y, d.xscale, d.yscale, d.row_count, d.row_spacing, d.column_count,
                d.column_spacing))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "odd":
        odd(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "dim71")
    elif sys.argv[1] == "attribs":
        attribs(sys.argv[2])
    elif sys.argv[1] == "grids":
        grids(sys.argv[2])
    else:
        sys.exit("usage: ezdxf_exact.py make <version> <file> | attribs <file> | grids <file>")
