# ezdxf_tables.py: table records written and read by an independent DXF reader and writer.
#   ezdxf_tables.py make <file>   writes a drawing with a record of every table kind, each
#                                 with its fields set (line type patterns, layers' line weight,
#                                 true colour and plot flag, dimension style values ...) and a
#                                 leader of a dimension style of its own
#   ezdxf_tables.py dump <file>   lists every field of every table record and the dimension
#                                 style of each leader, one field a line, in an order that does
#                                 not depend on the file
import sys

import ezdxf
from ezdxf.math import Vec3

TABLES = ("layers", "linetypes", "styles", "dimstyles", "ucs", "views", "viewports", "appids",
          "block_records")


def make(path):
    doc = ezdxf.new("R2010", setup=True)
    doc.appids.new("Tessaplan")

    dashed = doc.linetypes.new("DASHED_OFFICE")
    dashed.dxf.description = "Dashed __ __ __"
    dashed.setup_pattern([0.75, 0.5, -0.25])
    doc.linetypes.add("GAS_OFFICE", pattern='A,.5,-.2,["GAS",STANDARD,S=.1,U=0.0,X=-0.1,Y=-.05],-.25',
                      description="Gas ----GAS----GAS----", length=1)

    walls = doc.layers.add("A-WALL", color=3, linetype="DASHED_OFFICE", lineweight=35)
    walls.rgb = (10, 120, 200)
    walls.dxf.plot = 0
    walls.transparency = 0.5
    walls.description = "Walls of the office"
    frozen = doc.layers.add("A-ANNO-NPLT", color=5, lineweight=13)
    frozen.off()
    frozen.freeze()
    frozen.lock()

    style = doc.styles.add("OFFICE_TEXT", font="romans.shx")
    style.dxf.height = 0.25
    style.dxf.width = 0.8
    style.dxf.oblique = 15
    style.dxf.generation_flags = 2
    style.dxf.last_height = 0.3
    style.dxf.bigfont = "bigfont.shx"

    dim = doc.dimstyles.add("OFFICE_DIM")
    for name, value in (("dimtxt", 0.125), ("dimasz", 0.09375), ("dimscale", 48.0), ("dimexe", 0.0625),
                        ("dimexo", 0.03125), ("dimgap", 0.05), ("dimdec", 3), ("dimtad", 1), ("dimclrd", 2),
                        ("dimclre", 3), ("dimclrt", 4), ("dimlunit", 4), ("dimzin", 3), ("dimtih", 0),
                        ("dimtoh", 0), ("dimdle", 0.125), ("dimtsz", 0.0), ("dimlfac", 1.5), ("dimpost", "<> mm"),
                        ("dimrnd", 0.25), ("dimtfac", 0.75), ("dimatfit", 2), ("dimlwd", 25), ("dimlwe", 18)):
        dim.set_dxf_attrib(name, value)
    dim.dxf.dimtxsty = "OFFICE_TEXT"
    dim.set_arrows(blk="ARCHTICK", ldrblk="DOT")

    ucs = doc.ucs.new("OFFICE_UCS")
    ucs.dxf.origin = (10, 20, 0)
    ucs.dxf.xaxis = (0, 1, 0)
    ucs.dxf.yaxis = (-1, 0, 0)

    view = doc.views.new("OFFICE_VIEW")
    for name, value in (("height", 40.0), ("width", 60.0), ("center", (30, 20)), ("direction", (0, 0, 1)),
                        ("target", (1, 2, 0)), ("focal_length", 50.0), ("front_clipping", 1.0),
                        ("back_clipping", -1.0), ("view_twist", 12.5), ("view_mode", 1), ("render_mode", 2),
                        ("ucs", 1), ("ucs_origin", (1, 2, 3)), ("ucs_xaxis", (1, 0, 0)),
                        ("ucs_yaxis", (0, 1, 0)), ("ucs_ortho_type", 0), ("elevation", 4.0),
                        ("ucs_handle", ucs.dxf.handle), ("camera_plottable", 1)):
        view.set_dxf_attrib(name, value)

    vport = doc.viewports.get_config("*Active")[0]
    for name, value in (("lower_left", (0, 0)), ("upper_right", (1, 1)), ("center", (120.5, 80.25)),
                        ("snap_base", (0.5, 0.5)), ("snap_spacing", (2.5, 2.5)), ("grid_spacing", (10, 10)),
                        ("direction", (0, 0, 1)), ("target", (3, 4, 0)), ("height", 240.0),
                        ("aspect_ratio", 1.6180339887), ("focal_length", 35.0), ("view_twist", 0.0),
                        ("circle_sides", 1000), ("snap_on", 1), ("grid_on", 1), ("ucs_icon", 3),
                        ("snap_rotation", 0.0), ("major_grid_lines", 5), ("shade_plot_setting", 2),
                        ("default_lighting_on", 1), ("default_lighting_type", 1), ("brightness", 0.25),
                        ("contrast", 0.5), ("ambient_color_aci", 250), ("ambient_true_color", 0x203040),
                        ("plot_style_sheet", "office.ctb"), ("elevation", 1.5)):
        vport.set_dxf_attrib(name, value)
    second = doc.viewports.new("OFFICE_VPORT")
    second.dxf.center = (5, 6)
    second.dxf.height = 3.0
    second.dxf.aspect_ratio = 0.1  # 3.0 * 0.1 / 3.0 is not 0.1
    second.dxf.grid_spacing = (0.5, 0.5)

    block = doc.blocks.new("OFFICE_BLOCK")
    block.add_line((0, 0), (1, 1))
    block.block_record.dxf.units = 5
    block.block_record.dxf.explode = 0
    block.block_record.dxf.scale = 1

    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "A-WALL", "linetype": "DASHED_OFFICE"})
    msp.add_leader([(0, 0), (5, 5), (8, 5)], dimstyle="OFFICE_DIM")
    doc.saveas(path)


def text(value):
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, (tuple, list, Vec3)):
        return "(" + ", ".join(text(v) for v in value) + ")"
    return str(value)


def dump(path):
    doc = ezdxf.readfile(path)
    lines = []
    for table in TABLES:
        for record in getattr(doc, table):
            where = "%s %s" % (table, record.dxf.name)
            for key, value in record.dxf.all_existing_dxf_attribs().items():
                if key in ("handle", "owner"):
                    continue
                lines.append("%s %s=%s" % (where, key, text(value)))
            if table == "linetypes" and record.pattern_tags.tags:
                pattern = ";".join("%d:%s" % (t.code, text(t.value)) for t in record.pattern_tags.tags)
                lines.append("%s pattern=%s" % (where, pattern))
            if record.xdata:
                for app in sorted(record.xdata.data):
                    tags = ";".join("%d:%s" % (t.code, text(t.value)) for t in record.xdata.get(app))
                    lines.append("%s xdata=%s" % (where, tags))
    for leader in doc.modelspace().query("LEADER"):
        lines.append("LEADER %s dimstyle=%s" % (leader.dxf.handle, leader.dxf.dimstyle))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        dump(sys.argv[2])
