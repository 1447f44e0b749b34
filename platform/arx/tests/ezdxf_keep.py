# ezdxf_keep.py: drawings made by an independent DXF writer (ezdxf) as other CAD programs make
# them, and a listing of everything it reads from a drawing, for the tests that a save keeps it.
#   ezdxf_keep.py make <case> <file>   writes the drawing of one case (see CASES)
#   ezdxf_keep.py dump <file>          reads the drawing strictly and lists every entity of every
#                                      layout and block and every layout object by handle, one
#                                      attribute a line, in an order that does not depend on the
#                                      file; a drawing the reader refuses prints "REFUSED <why>"
#   ezdxf_keep.py names <file>         reads the drawing strictly and lists every name by which an
#                                      entity (of every layout and block, attributes and vertices
#                                      too), a layer or the header names a record, as "<kind>
#                                      <key>=<name>", then audits it: "AUDIT <message>" for each
#                                      error found and "FIX <message>" for each fix it makes
#   ezdxf_keep.py handles <file>       checks the handles of every record the file holds, read
#                                      by ezdxf's tag loader, then reads the drawing strictly
#                                      and audits it; prints one line for each fault found
#                                      (nothing for a sound file), a paper space block without
#                                      its LAYOUT object too
import math
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader
from ezdxf.math import Vec3


def layouts(doc):
    """Three paper layouts with page setups, each with a frame, a title block and a viewport."""
    doc.appids.new("OTHERAPP")
    title = doc.blocks.new("TITLE")
    title.add_lwpolyline([(0, 0), (180, 0), (180, 40), (0, 40)], close=True)
    title.add_attdef("SHEET", (5, 5), dxfattribs={"height": 3, "prompt": "Sheet"})
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 50))
    doc.layouts.new("Sheet B")
    doc.layouts.new("Sheet C")
    for k, name in enumerate(("Layout1", "Sheet B", "Sheet C")):
        ps = doc.layouts.get(name)
        ps.page_setup(size=(420 - 10 * k, 297), margins=(5 + k, 6, 7, 8), units="mm",
                      scale=(1, 50 + k), name="setup %d" % k, device="Office %d.pc3" % k)
        ps.add_lwpolyline([(0, 0), (400, 0), (400, 280), (0, 280)], close=True,
                          dxfattribs={"layer": "FRAME"})
        ref = ps.add_blockref("TITLE", (200 + k, 10))
        ref.add_auto_attribs({"SHEET": "A-10%d" % k})
        ps.add_text("Note on sheet %d" % k, dxfattribs={"insert": (20, 250), "height": 5})
        ps.add_viewport(center=(150, 150), size=(200, 150), view_center_point=(50, 25),
                        view_height=60 + k)
        line = ps.add_line((10, 10), (20, 20 + k))
        line.set_xdata("OTHERAPP", [(1000, "sheet %d" % k), (1070, k)])


def r12(doc):
    """A drawing of R12: blocks without block records, inserts with attributes, polylines."""
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (0.9, 0))
    door.add_arc((0, 0), 0.9, 0, 90)
    door.add_attdef("MARK", (0, -0.3), dxfattribs={"height": 0.2})
    msp = doc.modelspace()
    for k in range(3):
        ref = msp.add_blockref("DOOR", (5 * k, 2), dxfattribs={"rotation": 15 * k})
        ref.add_auto_attribs({"MARK": "D10%d" % k})
    polylines(doc)


def polylines(doc):
    """Old-style polylines: 2D with bulges and widths, 3D, a polyface mesh."""
    msp = doc.modelspace()
    p2 = msp.add_polyline2d([(0, 0), (4, 0), (4, 3)], dxfattribs={"layer": "P2D"})
    p2.close(True)
    for k, v in enumerate(p2.vertices):
        v.dxf.bulge = 0.25 * (k + 1)
        v.dxf.start_width = 0.1
        v.dxf.end_width = 0.2
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)], dxfattribs={"layer": "P3D"})
    mesh = msp.add_polyface()
    mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    mesh.append_face([(0, 0, 1), (1, 0, 1), (1, 1, 1)])


def mirrored(doc):
    """Mirrored and thick entities (extrusion (0,0,-1), thickness), a MINSERT of 4 x 3."""
    blk = doc.blocks.new("TILE")
    blk.add_circle((0, 0), 0.4)
    msp = doc.modelspace()
    down = {"extrusion": (0, 0, -1)}
    msp.add_circle((8, 2), 1.5, dxfattribs=dict(down, thickness=2.5))
    msp.add_arc((3, 1), 1, 10, 80, dxfattribs=down)
    msp.add_text("MIRRORED", dxfattribs=dict(down, insert=(8, 2), height=1, rotation=30, thickness=0.5))
    msp.add_lwpolyline([(1, 1), (5, 1), (5, 4)], dxfattribs=dict(down, elevation=2, thickness=3))
    msp.add_blockref("TILE", (10, 10), dxfattribs=dict(down, rotation=20))
    msp.add_line((0, 0), (1, 1), dxfattribs={"thickness": 4, "extrusion": (0, 1, 0)})
    grid = msp.add_blockref("TILE", (20, 20))
    grid.grid(size=(3, 4), spacing=(1.5, 2.5))


def groups(doc):
    """Modelled entities with groups the database does not model, all away from defaults."""
    doc.styles.add("NOTES", font="romans.shx")
    doc.appids.new("OTHERAPP")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 0), dxfattribs={"lineweight": 35, "ltscale": 2.5})
    line.rgb = (10, 120, 200)
    line.transparency = 0.5
    for k, (h, v) in enumerate(((1, 0), (2, 0), (4, 0), (5, 0), (0, 1), (1, 2), (2, 3))):
        msp.add_text("ALIGN %d" % k, dxfattribs={"insert": (0, 3 * k), "align_point": (10, 3 * k + 1),
                                                 "halign": h, "valign": v, "height": 1,
                                                 "oblique": 15, "text_generation_flag": 2, "style": "NOTES"})
    msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], dxfattribs={"elevation": 1.5, "thickness": 0.75,
                                                             "const_width": 0.1})
    mt = msp.add_mtext("First line\\PSecond line", dxfattribs={"insert": (20, 20), "char_height": 0.5,
                                                                "width": 12, "style": "NOTES",
                                                                "line_spacing_factor": 1.5,
                                                                "line_spacing_style": 2})
    mt.set_bg_color(3, scale=1.8)
    blk = doc.blocks.new("NOTE")
    blk.add_attdef("BODY", (0, 0), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("NOTE", (30, 30))
    att = ref.add_attrib("BODY", "one", (30, 30), dxfattribs={"height": 0.5})
    att.set_mtext(ezdxf.entities.MText.new(dxfattribs={"insert": (30, 30), "char_height": 0.5}))
    att.embed_mtext(msp.add_mtext("Line one\\PLine two", dxfattribs={"insert": (30, 30), "char_height": 0.5}))
    for k, arrow in enumerate((1, 0)):
        leader = msp.add_leader([(40, 40 + k * 5), (45, 45 + k * 5), (50, 45 + k * 5)])
        leader.dxf.has_arrowhead = arrow
        leader.dxf.path_type = 1
        leader.dxf.has_hookline = 1
        leader.dxf.hookline_direction = 1
        leader.dxf.text_height = 2.5
        leader.dxf.text_width = 12
        leader.dxf.annotation_type = 3
    msp.add_circle((0, 0), 1).set_xdata("OTHERAPP", [(1000, "kept"), (1040, 2.5)])


def names(doc):
    """Records of every table that other objects name by name, each named by entities."""
    doc.linetypes.add("LT1", pattern=[0.75, 0.5, -0.25])
    doc.layers.add("L1", linetype="LT1")
    doc.layers.add("L2")
    doc.styles.add("S1", font="romans.shx")
    doc.dimstyles.new("DS1")
    doc.dimstyles.new("DS2")
    block = doc.blocks.new("B1")
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG", (0, 0), dxfattribs={"height": 0.5, "style": "S1"})
    msp = doc.modelspace()
    ref = msp.add_blockref("B1", (0, 0))
    ref.add_attrib("TAG", "value", (0, 0), dxfattribs={"height": 0.5, "style": "S1"})
    msp.add_line((0, 0), (5, 0), dxfattribs={"layer": "L1", "linetype": "LT1"})
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1)], dxfattribs={"layer": "L1"})
    msp.add_text("note", dxfattribs={"style": "S1", "height": 1})
    msp.add_mtext("notes", dxfattribs={"style": "S1", "char_height": 1})
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), dimstyle="DS1").render()
    msp.add_leader([(0, 0), (5, 5)], dimstyle="DS1")
    # A second layer and dimension style, for renames that swap names.
    msp.add_line((0, 1), (5, 1), dxfattribs={"layer": "L2"})
    msp.add_leader([(0, 1), (5, 6)], dimstyle="DS2")
    for variable, name in (("$CLAYER", "L1"), ("$CELTYPE", "LT1"), ("$TEXTSTYLE", "S1"), ("$DIMSTYLE", "DS1")):
        doc.header[variable] = name


CASES = {"layouts": ("R2010", layouts), "r12": ("R12", r12), "polylines": ("R2010", polylines),
         "mirrored": ("R2010", mirrored), "groups": ("R2018", groups), "names": ("R2010", names)}


def make(case, path):
    version, fill = CASES[case]
    doc = ezdxf.new(version)
    fill(doc)
    doc.saveas(path)


def text(v):
    if isinstance(v, float):
        return "%.9g" % (0.0 if v == 0 else v)
    if isinstance(v, (tuple, list, Vec3)):
        return "(" + ",".join(text(float(x)) for x in v) + ")"
    return str(v)


def facts(prefix, e):
    out = []
    for key, value in sorted(e.dxfattribs(drop={"handle", "owner"}).items()):
        out.append("%s %s=%s" % (prefix, key, text(value)))
    if e.xdata:
        for app in sorted(e.xdata.data.keys()):
            out.append("%s xdata %s=%s" % (prefix, app, [(t.code, text(t.value)) for t in e.get_xdata(app)]))
    return out


def dump(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as err:  # the strict reader refuses the file
        print("REFUSED %s" % err)
        return
    lines = []

    def entity(where, e):
        prefix = "E %s %s %s" % (e.dxf.handle, e.dxftype(), where)
        lines.extend(facts(prefix, e))
        if e.dxftype() == "INSERT":
            for a in e.attribs:
                lines.extend(facts(prefix + " ATTRIB " + a.dxf.handle, a))
                if a.has_embedded_mtext_entity:
                    lines.append("%s ATTRIB %s mtext=%s" % (prefix, a.dxf.handle, a.virtual_mtext_entity().text))
        if e.dxftype() == "POLYLINE":
            for v in e.vertices:
                lines.extend(facts(prefix + " VERTEX " + v.dxf.handle, v))
        if e.dxftype() == "MTEXT":
            lines.append("%s text=%s" % (prefix, e.text))
        if e.dxftype() == "LWPOLYLINE":
            lines.append("%s points=%s" % (prefix, [text(tuple(p)) for p in e.get_points()]))
        if e.dxftype() == "LEADER":
            lines.append("%s vertices=%s" % (prefix, [text(v) for v in e.vertices]))

    for layout in doc.layouts:
        for e in layout:
            entity(layout.name, e)
    for block in doc.blocks:
        if block.name.lower().startswith(("*model_space", "*paper_space")):
            continue
        for e in block:
            entity("block " + block.name, e)
    for obj in doc.objects:
        if obj.dxftype() in ("LAYOUT", "PLOTSETTINGS"):
            lines.extend(facts("O %s %s" % (obj.dxf.handle, obj.dxftype()), obj))
    for line in sorted(lines):
        print(line)


def handles(path):
    """Prints "DUPLICATE <handle> <kind> <kind>" for a handle two records of the sections of
    objects give, "OWNER <handle> <kind> <owner>" for a VERTEX, ATTRIB or SEQEND whose owner
    group names neither the POLYLINE or INSERT it follows nor that one's owner, "SEED <seed>
    <highest>" when $HANDSEED is not above every handle, then "REFUSED <why>" when the strict
    reader refuses the file, "LAYOUT <block>" for a paper space block whose block record names
    no LAYOUT that names it, and "AUDIT <message>" for each error its audit finds."""
    seen, seed, highest = {}, 0, 0
    kind = handle = owner = section = None
    leader = ()  # the handle and owner of the POLYLINE or INSERT the records follow
    variable = None
    with open(path, "rt", encoding="utf-8", errors="replace") as fp:
        for tag in ascii_tags_loader(fp, skip_comments=True):
            if tag.code == 0:
                kind, handle, owner = tag.value, None, None
                if kind == "SECTION":
                    section = None
                if kind not in ("VERTEX", "ATTRIB", "SEQEND"):
                    leader = ()
            elif kind == "SECTION" and section is None and tag.code == 2:
                section = tag.value
            elif section == "HEADER":
                if tag.code == 9:
                    variable = tag.value
                elif variable == "$HANDSEED" and tag.code == 5:
                    seed = int(tag.value, 16)
            elif handle is None and kind != "SECTION" and tag.code in (5, 105):
                # a section's own groups (before its first record) are no record's handle
                handle = tag.value.upper()
                highest = max(highest, int(handle, 16))
                # a section of another name is kept as groups, by ezdxf too: its records name
                # no object, whatever handle they repeat
                if section not in ("TABLES", "BLOCKS", "ENTITIES", "OBJECTS"):
                    continue
                if handle in seen:
                    print("DUPLICATE %s %s %s" % (handle, seen[handle], kind))
                seen[handle] = kind
                if kind in ("POLYLINE", "INSERT"):
                    leader = (handle,)
            elif tag.code == 330 and handle is not None and owner is None:
                owner = tag.value.upper()  # the record's owner: its first 330
                if kind in ("POLYLINE", "INSERT") and leader:
                    leader = (handle, owner)
                elif kind in ("VERTEX", "ATTRIB", "SEQEND") and leader and owner not in leader:
                    print("OWNER %s %s %s" % (handle, kind, owner))
    if seed <= highest:
        print("SEED %X %X" % (seed, highest))
    try:
        doc = ezdxf.readfile(path)
    except Exception as err:  # the strict reader refuses the file
        print("REFUSED %s" % err)
        return
    for record in doc.block_records:
        name = record.dxf.name
        if name.lower().startswith("*paper_space"):
            layout = doc.entitydb.get(record.dxf.get("layout", "0"))
            if layout is None or layout.dxftype() != "LAYOUT" or layout.dxf.block_record_handle != record.dxf.handle:
                print("LAYOUT %s" % name)
    for error in doc.audit().errors:
        print("AUDIT %s" % error.message)


NAMING = ("layer", "linetype", "style", "name", "dimstyle", "geometry")


def names_of(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as err:  # the strict reader refuses the file
        print("REFUSED %s" % err)
        return
    lines = []

    def named(e):
        for key in NAMING:
            if (key != "name" or e.dxftype() == "INSERT") and e.dxf.hasattr(key):
                lines.append("%s %s=%s" % (e.dxftype(), key, e.dxf.get(key)))
        for sub in list(e.attribs if e.dxftype() == "INSERT" else ()) + list(e.vertices if e.dxftype() == "POLYLINE" else ()):
            named(sub)

    for layout in doc.layouts:
        for e in layout:
            named(e)
    for block in doc.blocks:
        if not block.name.lower().startswith(("*model_space", "*paper_space")):
            for e in block:
                named(e)
    for layer in doc.layers:
        lines.append("LAYER linetype=%s" % layer.dxf.linetype)
    for variable in ("$CLAYER", "$CELTYPE", "$TEXTSTYLE", "$DIMSTYLE"):
        lines.append("HEADER %s=%s" % (variable, doc.header.get(variable, "")))
    for line in sorted(lines):
        print(line)
    auditor = doc.audit()
    for error in auditor.errors:
        print("AUDIT %s" % error.message)
    for fix in auditor.fixes:
        print("FIX %s" % fix.message)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "names":
        names_of(sys.argv[2])
    elif sys.argv[1] == "handles":
        handles(sys.argv[2])
    else:
        dump(sys.argv[2])
