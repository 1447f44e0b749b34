# ezdxf_drawings.py: writes the drawings other CAD programs make, for the tests that take them
# through the host and the plug-in and compare what comes back (ezdxf_compare.py).
#   ezdxf_drawings.py <folder> [VERSION...]   writes <folder>/<VERSION>.dwg for each version
#                                             (all of R12 R2000 R2004 R2007 R2010 R2013 R2018)
# Each drawing holds every entity and object kind ezdxf writes for its version, with attributes
# set away from their defaults: several sheets with page setups, viewports, frames, title blocks
# with attributes and notes; mirrored (extrusion 0,0,-1) and thick objects; a MINSERT of 4 x 3;
# old-style POLYLINEs; texts of every alignment; lines with weight, true colour, transparency
# and line-type scale; leaders with and without arrowheads; hatches, splines, dimensions, an
# image; another program's extended data. The drawings are small and the same on every run
# (the header's time stamps and GUIDs are fixed).
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render.mleader import ConnectionSide
from ezdxf.enums import TextEntityAlignment

VERSIONS = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]
APP = "OTHERCAD"
MIRRORED = (0, 0, -1)


def at_least(doc, version):
    return doc.dxfversion >= ezdxf.const.acad_release_to_dxf_version[version]


def xdata(entity, label):
    entity.set_xdata(APP, [(1000, label), (1040, 2.5), (1070, 7), (1071, 123456),
                           (1002, "{"), (1000, "nested"), (1002, "}"), (1010, (1, 2, 3))])


def tables(doc):
    doc.appids.new(APP)
    doc.layers.add("WALLS", color=3, linetype="DASHED")
    doc.layers.add("NOTES", color=2)
    doc.layers.add("FRAME", color=7)
    if at_least(doc, "R2000"):
        doc.layers.get("WALLS").dxf.lineweight = 50
        doc.layers.get("NOTES").transparency = 0.3
    doc.styles.add("NOTES", font="arial.ttf")
    if "DASHED" not in doc.linetypes:
        doc.linetypes.add("DASHED", pattern=[0.6, 0.5, -0.1], description="Dashed __ __")


def blocks(doc):
    door = doc.blocks.new("DOOR", base_point=(0, 0))
    door.add_line((0, 0), (0.9, 0))
    door.add_arc((0, 0), 0.9, 0, 90)
    door.add_attdef("MARK", (0, -0.3), dxfattribs={"height": 0.2, "prompt": "Door mark"})
    title = doc.blocks.new("TITLE", base_point=(0, 0))
    title.add_line((0, 0), (18, 0))
    title.add_line((0, 0), (0, 4))
    for i, (tag, prompt) in enumerate([("PROJECT", "Project"), ("SHEET", "Sheet no"), ("DRAWN", "Drawn by")]):
        title.add_attdef(tag, (0.5, 3 - i), dxfattribs={"height": 0.35, "prompt": prompt, "style": "NOTES"})
    grid = doc.blocks.new("GRIDMARK", base_point=(0.5, 0.5))
    grid.add_circle((0.5, 0.5), 0.4)
    grid.add_point((0.5, 0.5))
    return door, title


def texts(doc, msp):
    # Every alignment, each with oblique, rotation and width factor away from their defaults.
    for i, align in enumerate(TextEntityAlignment):
        t = msp.add_text("Text %s" % align.name, dxfattribs={
            "height": 0.5, "rotation": 5 + i, "oblique": 12, "width": 0.8, "style": "NOTES",
            "layer": "NOTES", "text_generation_flag": 2 if i % 3 == 0 else 0})
        p1, p2 = (40, i * 1.5), (46, i * 1.5 + 0.2)
        if align in (TextEntityAlignment.ALIGNED, TextEntityAlignment.FIT):
            t.set_placement(p1, p2, align=align)
        else:
            t.set_placement(p1, align=align)
    msp.add_text("Mirrored text", dxfattribs={"insert": (-8, 2), "height": 0.7, "extrusion": MIRRORED})


def mirrored_and_thick(doc, msp):
    c = msp.add_circle((8, 2), 1.5, dxfattribs={"extrusion": MIRRORED})
    xdata(c, "mirrored circle")
    msp.add_arc((8, 6), 1, 10, 120, dxfattribs={"extrusion": MIRRORED, "thickness": 0.5})
    msp.add_circle((12, 2), 1, dxfattribs={"thickness": 3})
    msp.add_line((0, 10), (5, 10), dxfattribs={"thickness": 2.5})
    msp.add_blockref("DOOR", (8, 12), dxfattribs={"extrusion": MIRRORED, "rotation": 30})
    msp.add_solid([(0, 20), (1, 20), (0, 21), (1, 21)], dxfattribs={"thickness": 1.25})
    msp.add_trace([(2, 20), (3, 20), (2, 21), (3, 21)], dxfattribs={"extrusion": MIRRORED})
    p = msp.add_polyline2d([(0, 0), (2, 0), (2, 1)], dxfattribs={"extrusion": MIRRORED, "elevation": (0, 0, 1.5)})
    p.dxf.thickness = 0.75
    if at_least(doc, "R2000"):
        lw = msp.add_lwpolyline([(20, 0, 0, 0, 0.5), (24, 0, 0, 0, 0), (24, 3, 0, 0, 0)],
                                format="xyseb", dxfattribs={"extrusion": MIRRORED, "elevation": 1.5, "thickness": 0.4})
        xdata(lw, "mirrored lwpolyline")


def minsert(msp):
    m = msp.add_blockref("GRIDMARK", (60, 0), dxfattribs={"rotation": 15, "xscale": 1.5, "yscale": 1.5})
    m.grid(size=(3, 4), spacing=(2.5, 3.5))  # 3 rows, 4 columns
    xdata(m, "minsert")


def old_polylines(msp):
    p2 = msp.add_polyline2d([(30, 0), (34, 0), (34, 4), (30, 4)], format="xy", close=True,
                            dxfattribs={"default_start_width": 0.1, "default_end_width": 0.2, "layer": "WALLS"})
    for i, v in enumerate(p2.vertices):
        v.dxf.bulge = 0.25 * (i + 1)
        v.dxf.start_width = 0.05 * i
    xdata(p2, "polyline 2d")
    msp.add_polyline3d([(30, 10, 0), (32, 11, 1), (34, 10, 2.5)], dxfattribs={"color": 5})
    face = msp.add_polyface()
    face.append_face([(30, 20, 0), (32, 20, 0), (32, 22, 1), (30, 22, 1)])
    face.append_face([(32, 20, 0), (34, 20, 0), (34, 22, 1)])
    mesh = msp.add_polymesh((3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (36 + m, 20 + n, (m * n) / 4))


def lines(doc, msp):
    ln = msp.add_line((0, -5), (10, -3), dxfattribs={
        "layer": "WALLS", "color": 1, "linetype": "DASHED", "ltscale": 2.5})
    if at_least(doc, "R2000"):
        ln.dxf.lineweight = 35
    if at_least(doc, "R2004"):
        ln.rgb = (200, 120, 40)
        ln.transparency = 0.4
    xdata(ln, "weighted line")
    msp.add_point((1, 1, 1), dxfattribs={"angle": 30, "thickness": 1})
    msp.add_3dface([(0, 30, 0), (1, 30, 0), (1, 31, 1), (0, 31, 1)], dxfattribs={"invisible": 5})
    if at_least(doc, "R2000"):
        msp.add_ellipse((50, 50), (4, 1), 0.5, 0.2, 5.5, dxfattribs={"extrusion": MIRRORED})
        msp.add_xline((0, 0), (1, 1))
        msp.add_ray((1, 0), (0, 1))
        msp.add_lwpolyline([(50, 0, 0.1, 0.2, 0.3), (55, 0, 0.2, 0.1, 0), (55, 5, 0, 0, -0.4)], format="xyseb",
                           close=True, dxfattribs={"elevation": 2.0, "thickness": 1.5, "const_width": 0.05,
                                                   "lineweight": 25})


def mtexts(doc, msp):
    mt = msp.add_mtext("First line\\PSecond {\\C1;red} line", dxfattribs={
        "insert": (0, 40), "char_height": 0.6, "width": 12, "attachment_point": 5, "style": "NOTES",
        "rotation": 10, "line_spacing_factor": 1.5, "line_spacing_style": 2, "flow_direction": 5, "layer": "NOTES"})
    mt.set_bg_color(3, scale=1.8)
    xdata(mt, "note")
    bg = msp.add_mtext("Canvas background", dxfattribs={"insert": (0, 45), "char_height": 0.4})
    bg.set_bg_color("canvas", scale=1.2)
    if at_least(doc, "R2018"):
        msp.add_mtext_static_columns(["column one", "column two"], 5, 1, 4,
                                     dxfattribs={"insert": (20, 40), "char_height": 0.3})


def leaders(doc, msp):
    style = doc.dimstyles.get("Standard")
    a = msp.add_leader([(0, 50), (3, 53), (6, 53)], dimstyle=style.dxf.name, dxfattribs={
        "has_arrowhead": 1, "path_type": 1, "has_hookline": 1, "text_height": 0.8, "text_width": 4.5,
        "annotation_type": 3, "hookline_direction": 1})
    b = msp.add_leader([(10, 50), (13, 54), (16, 54)], dxfattribs={
        "has_arrowhead": 0, "path_type": 0, "has_hookline": 0, "text_height": 1.2, "text_width": 2.5,
        "annotation_type": 3, "color": 4})
    xdata(b, "leader without arrow")
    return a, b


def hatches(doc, msp):
    solid = msp.add_hatch(color=2, dxfattribs={"hatch_style": 1})
    solid.paths.add_polyline_path([(0, 60), (5, 60), (5, 65, 0.5), (0, 65)], is_closed=True)
    pat = msp.add_hatch(dxfattribs={"layer": "WALLS"})
    pat.set_pattern_fill("ANSI31", scale=0.5, angle=30)
    edge = pat.paths.add_edge_path()
    edge.add_line((10, 60), (15, 60))
    edge.add_arc((15, 62.5), 2.5, -90, 90)
    edge.add_line((15, 65), (10, 65))
    edge.add_line((10, 65), (10, 60))
    if not at_least(doc, "R2004"):
        return
    grad = msp.add_hatch()
    grad.set_gradient((10, 20, 200), (250, 250, 0), rotation=45, name="CYLINDER")
    grad.paths.add_polyline_path([(20, 60), (25, 60), (25, 65)], is_closed=True)
    xdata(grad, "gradient")


def splines(msp):
    fit = msp.add_spline([(0, 70), (2, 72), (4, 69), (6, 71)], dxfattribs={"color": 6})
    fit.dxf.start_tangent = (1, 1, 0)
    fit.dxf.end_tangent = (1, -1, 0)
    msp.add_rational_spline([(10, 70), (12, 74), (14, 70), (16, 73)], [1, 2, 0.5, 1], degree=3)
    closed = msp.add_spline(dxfattribs={"flags": 1 | 8})
    closed.control_points = [(20, 70), (22, 72), (24, 70), (22, 68)]
    closed.knots = [0, 0, 0, 0, 1, 1, 1, 1]


def dimensions(doc, msp):
    lin = msp.add_linear_dim(base=(0, 83), p1=(0, 80), p2=(6, 80), override={"dimtxt": 0.4, "dimclrt": 3})
    lin.render()
    rad = msp.add_radius_dim(center=(12, 80), radius=2, angle=45)
    rad.render()
    if at_least(doc, "R2000"):
        ali = msp.add_aligned_dim(p1=(20, 80), p2=(24, 83), distance=1)
        ali.render()
        ang = msp.add_angular_dim_2l(base=(32, 84), line1=((30, 80), (34, 80)), line2=((30, 80), (33, 83)))
        ang.render()
        xdata(ang.dimension, "angle")


def others(doc, msp):
    if not at_least(doc, "R2000"):
        msp.add_shape("SHAPE1", (0, 90), size=2)
        return
    msp.add_mesh(dxfattribs={"color": 3}).vertices = [(0, 90, 0), (1, 90, 0), (1, 91, 1)]
    with msp.add_mesh().edit_data() as md:
        md.vertices = [(0, 92, 0), (1, 92, 0), (1, 93, 0), (0, 93, 0)]
        md.faces = [(0, 1, 2, 3)]
    msp.add_wipeout([(5, 90), (8, 90), (8, 93)])
    image_def = doc.add_image_def(filename="photos/site.png", size_in_pixel=(640, 480))
    image = msp.add_image(image_def, insert=(10, 90), size_in_units=(6.4, 4.8), rotation=5)
    image.dxf.brightness = 70
    image.dxf.contrast = 40
    image.dxf.fade = 10
    image.set_boundary_path([(0, 0), (320, 0), (320, 240), (0, 240)])
    underlay_def = doc.add_underlay_def(filename="plans/site.pdf", fmt="pdf", name="1")
    msp.add_underlay(underlay_def, insert=(20, 90), scale=0.5, rotation=3)
    msp.new_entity("TOLERANCE", {"dimstyle": "Standard", "insert": (30, 90), "content": "{\\Fgdt;j}%%v0.1"})
    msp.add_helix(radius=1.5, pitch=0.5, turns=3, dxfattribs={"color": 5}).translate(40, 90, 0)
    if "Standard" in doc.mline_styles:
        msp.add_mline([(50, 90), (55, 90), (55, 95)], dxfattribs={"scale_factor": 0.5})
    msp.add_3dsolid(dxfattribs={"color": 2})
    msp.add_region()
    msp.add_body()
    ml = msp.add_multileader_mtext("Standard")
    ml.set_content("Multileader note", char_height=0.5)
    ml.add_leader_line(ConnectionSide.left, [Vec2(60, 90), Vec2(62, 92)])
    ml.build(insert=Vec2(64, 93))
    group = doc.groups.new("DOORS", description="doors of the west wing")
    group.extend([e for e in msp.query("LINE")][:2])
    xrec = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
    xrec.extend([(1, "kept by another program"), (40, 3.25), (70, 9)])
    doc.rootdict[APP + "_DATA"] = xrec
    doc.objects.add_dictionary_var(doc.rootdict.dxf.handle, "for the other program")
    line = msp.query("LINE").first
    xd = line.new_extension_dict()
    xd.add_dictionary_var("NOTE", "extension value")


def title_block_sheet(doc, layout, index, door, title):
    if at_least(doc, "R2000"):
        layout.page_setup(size=(594, 420) if index % 2 else (841, 594), margins=(10, 12, 15, 20),
                          units="mm", offset=(1.5, 2.5), rotation=index % 4, scale=(1, 50 + index),
                          name="ISO A%d" % (index + 1), device="Other Plotter.pc3")
        layout.dxf.plot_layout_flags = 16 + 32
        layout.dxf.current_style_sheet = "monochrome.ctb"
    frame = layout.add_lwpolyline([(5, 5), (585, 5), (585, 410), (5, 410)], close=True,
                                  dxfattribs={"layer": "FRAME", "const_width": 0.5}) if at_least(doc, "R2000") \
        else layout.add_polyline2d([(5, 5), (585, 5), (585, 410), (5, 410)], close=True, dxfattribs={"layer": "FRAME"})
    xdata(frame, "frame %d" % index)
    ref = layout.add_blockref("TITLE", (560, 10), dxfattribs={"xscale": 1.2, "yscale": 1.2, "layer": "FRAME"})
    ref.add_auto_attribs({"PROJECT": "Harbour House", "SHEET": "A-10%d" % index, "DRAWN": "K. R."})
    layout.add_text("Sheet note %d" % index, dxfattribs={"insert": (20, 380), "height": 3.5, "layer": "NOTES"})
    if at_least(doc, "R2000"):
        layout.add_mtext("General notes\\P1. Do not scale.\\P2. Check on site.",
                         dxfattribs={"insert": (20, 370), "char_height": 2.5, "width": 120, "layer": "NOTES"})
    vp = layout.add_viewport(center=(200 + 20 * index, 200), size=(300, 200), view_center_point=(30 + index, 40),
                             view_height=100 + 10 * index)
    vp.dxf.status = 2 + index
    if at_least(doc, "R2000"):
        vp.dxf.view_twist_angle = 2.5 * index
        vp.dxf.flags = 32768 | 16384
    layout.add_viewport(center=(480, 300), size=(120, 80), view_center_point=(60, 0), view_height=20)


def multiline_attribute(doc, msp):
    ref = msp.add_blockref("DOOR", (70, 40))
    attrib = ref.add_attrib("MARK", "D-101", (70, 39.7), dxfattribs={"height": 0.2})
    if at_least(doc, "R2018"):
        mt = msp.add_mtext("First line\\Psecond line", dxfattribs={"char_height": 0.2, "width": 3})
        attrib.embed_mtext(mt)
    xdata(ref, "door reference")
    ref2 = msp.add_blockref("DOOR", (75, 40), dxfattribs={"xscale": -1})
    ref2.add_auto_attribs({"MARK": "D-102"})


def make(path, version):
    doc = ezdxf.new(version, setup=True)
    tables(doc)
    door, title = blocks(doc)
    msp = doc.modelspace()
    lines(doc, msp)
    mirrored_and_thick(doc, msp)
    minsert(msp)
    old_polylines(msp)
    texts(doc, msp)
    multiline_attribute(doc, msp)
    dimensions(doc, msp)
    if at_least(doc, "R2000"):
        mtexts(doc, msp)
        leaders(doc, msp)
        hatches(doc, msp)
        splines(msp)
    others(doc, msp)
    sheets = [doc.layouts.get("Layout1")]
    if at_least(doc, "R2000"):
        sheets.append(doc.layouts.new("Sheet-2"))
        sheets.append(doc.layouts.new("Sheet-3"))
    for i, layout in enumerate(sheets):
        title_block_sheet(doc, layout, i + 1, door, title)
    # Fixed time stamps and ids: the file is the same on every run.
    for name, value in [("$TDCREATE", 2459000.5), ("$TDUPDATE", 2459000.75), ("$TDUCREATE", 2459000.5),
                        ("$TDUUPDATE", 2459000.75)]:
        doc.header[name] = value
    if at_least(doc, "R2000"):
        doc.header["$FINGERPRINTGUID"] = "{11111111-2222-3333-4444-555555555555}"
        doc.header["$VERSIONGUID"] = "{66666666-7777-8888-9999-AAAAAAAAAAAA}"
    doc.saveas(path)


def main(argv):
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for version in argv[2:] or VERSIONS:
        make(os.path.join(folder, version + ".dwg"), version)


if __name__ == "__main__":
    main(sys.argv)
