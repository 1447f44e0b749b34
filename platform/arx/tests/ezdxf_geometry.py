# ezdxf_geometry.py: the independent reference for moving and measuring every entity kind.
#   ezdxf_geometry.py make <folder> [VERSION...]
#       writes <folder>/<VERSION>.dwg for R12, R2000 and R2018 (or the versions named): the
#       drawings of ezdxf_drawings.py, each model-space entity also as a copy turned upside down
#       about the x axis (extrusion 0,0,-1 for the kinds in their own coordinates)
#   ezdxf_geometry.py samples <drawing>
#       prints points on each model-space entity's geometry (see samples)
#   ezdxf_geometry.py check <folder> <VERSION>:<TRANSFORM>:<HOW>[:<KIND>,...] ...
#       compares what the host made of <VERSION>.dwg (<VERSION>-<TRANSFORM>-<HOW>.dwg) with
#       ezdxf's own transform of each entity of the original: the same points, vectors and angles
#       in world coordinates within 1e-9 of the drawing's size. HOW is "api" (every model-space
#       entity moved through transformBy; <...>.txt holds per handle the kind, the status and the
#       extents the host gave after the move, compared with ezdxf's bbox), "move" (the MOVE
#       command) or "copy" (the COPY command: the originals stay, each copy is the moved original).
#       Kinds the host refuses stay as they were (and have no copy). Where kinds are named, only
#       the entities of those kinds are compared.
# Prints one line per fault; exit status 1 when there is one.
import math
import os
import sys

import ezdxf
from ezdxf import bbox, path
from ezdxf.math import Matrix44, Vec2, Vec3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ezdxf_drawings  # noqa: E402

VERSIONS = ["R12", "R2000", "R2018"]
# The same matrices as the tests' (KindGeometry_test.cpp, BuiltinCommands_test.cpp).
TRANSFORMS = {
    "move": Matrix44.translate(3, -2, 0),
    "turn": Matrix44.translate(-1, -2, 0) @ Matrix44.z_rotate(math.radians(30)) @ Matrix44.translate(1, 2, 0),
    "scale": Matrix44.scale(2.5),
    "mirror": Matrix44.scale(-1, 1, 1) @ Matrix44.translate(2, 0, 0),
    "turnx": Matrix44.translate(0, -2, 0) @ Matrix44.x_rotate(math.radians(90)) @ Matrix44.translate(0, 2, 0),
    "stretch": Matrix44.scale(2, 0.75, 1.5),
}
# What ezdxf raises for a matrix an entity cannot follow exactly (else it cannot move the kind).
INEXACT = (ezdxf.math.transformtools.NonUniformScalingError, ezdxf.math.transformtools.InsertTransformationError)
# Kinds whose geometry a matrix cannot carry here: they are refused and stay as they were.
REFUSED = {"3DSOLID", "REGION", "BODY", "ACAD_PROXY_ENTITY"}
# Kinds measured with their texts, which the host measures by its own model of text (no fonts):
# their extents need only hold the reference's geometry other than text.
WITH_TEXT = {"TEXT", "ATTDEF", "MTEXT", "INSERT", "DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "TOLERANCE", "SHAPE",
             "ACAD_TABLE"}
# Kinds with curves: extents within the reference's flattening distance.
CURVED = {"ARC", "CIRCLE", "ELLIPSE", "SPLINE", "HELIX", "HATCH", "LWPOLYLINE", "POLYLINE", "DIMENSION", "ARC_DIMENSION",
          "MPOLYGON"}
FLATTENING = 0.01
# Multi-line texts of the original in a turned-over plane without a direction of their own
# (columns give theirs in the columns' record, which ezdxf takes for the text's): ezdxf measures
# their rotation from the world's x axis, the host from their plane's (as for every kind in its
# own coordinates), so their directions are not compared.
AMBIGUOUS = set()
# The matrices that do not keep shapes, and the (version, matrix, kind) the host refused under one.
NON_UNIFORM = {"stretch"}
REFUSALS = set()
# The matrices the reference moved each table (by id) by: see table_picture.
TABLE_MOVES = {}


def further_kinds(doc, msp):
    """The dimension types and kinds the shared drawings do not hold: a diameter, an ordinate
    and a three-point angular dimension in every version; an arc length dimension and a
    multi-polygon in those that have them."""
    dims = [
        msp.add_diameter_dim(center=(42, 80), radius=2, angle=30),
        msp.add_ordinate_x_dim(feature_location=(48, 82), offset=(1, 2), origin=(46, 80)),
        msp.add_angular_dim_3p(base=(54, 84), center=(52, 80), p1=(55, 80), p2=(52, 83)),
    ]
    if doc.dxfversion >= "AC1015":
        dims.append(msp.add_arc_dim_3p(base=(64, 84), center=(60, 80), p1=(63, 80), p2=(60, 83)))
        mp = msp.add_mpolygon(color=4)
        mp.paths.add_polyline_path([(70, 80), (75, 80), (75, 84, 0.4), (70, 84)], is_closed=True)
    for dim in dims:
        dim.render()
    # A slanted turned text; straight and wide light-weight polylines; a tolerance that gives no
    # extrusion of its own.
    msp.add_text("Slanted", dxfattribs={"insert": (80, 80), "height": 0.5, "rotation": 20, "oblique": 15, "width": 0.8})
    if doc.dxfversion >= "AC1015":
        msp.add_lwpolyline([(80, 84), (84, 84), (84, 86)], dxfattribs={"elevation": 0.5})
        msp.add_lwpolyline([(80, 88, 0.2, 0.4), (84, 88, 0.4, 0.1), (84, 90, 0, 0)], format="xyse",
                           dxfattribs={"const_width": 0.0})
        msp.add_lwpolyline([(86, 88), (90, 88), (90, 90)], dxfattribs={"const_width": 0.25})
        msp.new_entity("TOLERANCE", dxfattribs={"dimstyle": "Standard", "insert": (86, 80, 0), "content": "{\\Fgdt;j}%%v0.1",
                                                "x_axis_vector": (0.6, 0.8, 0)})


def make(folder, versions):
    os.makedirs(folder, exist_ok=True)
    upside_down = Matrix44.x_rotate(math.pi) @ Matrix44.translate(0, -300, 0)
    for version in versions or VERSIONS:
        name = os.path.join(folder, version + ".dwg")
        ezdxf_drawings.make(name, version)
        doc = ezdxf.readfile(name)
        msp = doc.modelspace()
        further_kinds(doc, msp)
        for e in list(msp):
            try:
                c = e.copy()
            except ezdxf.DXFError:
                continue
            msp.add_entity(c)
            try:
                c.transform(upside_down)
            except (NotImplementedError, ezdxf.DXFError):
                msp.delete_entity(c)
        doc.saveas(name)


def wcs(e, p):
    return e.ocs().to_wcs(Vec3(p))


def thickness(e):
    d = e.dxf
    if not d.hasattr("thickness"):
        return Vec3()
    return Vec3(d.get("extrusion", (0, 0, 1))).normalize() * d.thickness


def boundary_points(e, hp):
    """The points of a hatch's boundary path in the order it runs: its vertices, and the middle of
    each arc (the same for the same curve, whatever numbers give it; a path's Bezier control
    points are not: ezdxf makes a quarter circle of one or two curves as its span rounds)."""
    from ezdxf.entities.boundary_paths import EdgeType, PolylinePath
    ocs, z = e.ocs(), Vec3(e.dxf.elevation).z

    def w(v):
        return ocs.to_wcs(Vec3(v[0], v[1], z))

    points = []
    if isinstance(hp, PolylinePath):
        vs = [tuple(v) for v in hp.vertices]
        segments = len(vs) if hp.is_closed else len(vs) - 1
        for k, (x, y, bulge) in enumerate(vs):
            points.append(w((x, y)))
            if k < segments and bulge:
                x1, y1 = vs[(k + 1) % len(vs)][:2]
                center, start, end, radius = ezdxf.math.bulge_to_arc((x, y), (x1, y1), bulge)
                middle = start + ((end - start) % math.tau) / 2
                points.append(w(center + Vec2.from_angle(middle, radius)))
        return points
    for edge in hp.edges:
        if edge.type == EdgeType.LINE:
            run = [edge.start, edge.end]
        elif edge.type == EdgeType.ARC:
            span = (edge.end_angle - edge.start_angle) % 360 or 360
            run = [Vec2(edge.center) + Vec2.from_deg_angle(edge.start_angle + k * span / 2, edge.radius) for k in range(3)]
        elif edge.type == EdgeType.ELLIPSE:
            tool = edge.construction_tool()
            span = (tool.end_param - tool.start_param) % math.tau or math.tau
            run = list(tool.vertices([tool.start_param + k * span / 2 for k in range(3)]))
        else:
            run = list(edge.control_points)
        if edge.type in (EdgeType.ARC, EdgeType.ELLIPSE) and not edge.ccw:
            run.reverse()  # (a clockwise edge's angles are read counter-clockwise: it runs end to start)
        for q in run:
            v = w(q)
            if not points or not close(points[-1], v, 1e-12):
                points.append(v)
    return points


def features(e):
    """The geometry of an entity in world coordinates: (label, how, value) with how "p" a point
    or vector, "s" a number, "set" points in any order, "seq" points in order or reversed,
    "axis" a direction of either sense; "pt" a point and "v" a vector of a frame the matrix
    moves as it is (see image)."""
    f = []
    t = e.dxftype()
    d = e.dxf

    def p(label, v):
        f.append((label, "p", Vec3(v)))

    def s(label, x):
        f.append((label, "s", float(x)))

    if t == "LINE":
        p("start", d.start), p("end", d.end), p("thickness", thickness(e))
    elif t == "POINT":
        p("location", d.location), p("thickness", thickness(e))
    elif t in ("CIRCLE", "ARC"):
        p("center", wcs(e, d.center)), s("radius", d.radius), p("thickness", thickness(e))
        f.append(("normal", "axis", Vec3(d.extrusion).normalize()))
        if t == "ARC":
            f.append(("ends", "set", [e.start_point, e.end_point]))
            span = (d.end_angle - d.start_angle) % 360 or 360
            mid = Vec3.from_deg_angle(d.start_angle + span / 2, d.radius) + Vec3(d.center)
            p("middle", wcs(e, mid))
    elif t == "ELLIPSE":
        tool = e.construction_tool()
        p("center", d.center)
        f.append(("ends", "set", [tool.start_point, tool.end_point]))
        span = (tool.end_param - tool.start_param) % math.tau or math.tau
        p("middle", list(tool.vertices([tool.start_param + span / 2]))[0])
        # An ellipse written with a ratio above 1 (its minor axis the longer) is the same curve as
        # its axes swapped, which ezdxf's recovering reader makes of it: the semi-axes compare by
        # their lengths, the longer as the major.
        a, b = tool.major_axis.magnitude, tool.minor_axis.magnitude
        s("major", max(a, b)), s("minor", min(a, b))
    elif t in ("SOLID", "TRACE"):
        for name in ("vtx0", "vtx1", "vtx2", "vtx3"):
            if d.hasattr(name):
                p(name, wcs(e, d.get(name)))
        p("thickness", thickness(e))
    elif t == "3DFACE":
        for name in ("vtx0", "vtx1", "vtx2", "vtx3"):
            p(name, d.get(name))
    elif t in ("XLINE", "RAY"):
        p("start", d.start), p("direction", Vec3(d.unit_vector).normalize())
    elif t in ("SPLINE", "HELIX"):
        for i, v in enumerate(e.control_points):
            p("control %d" % i, v)
        for i, v in enumerate(e.fit_points):
            p("fit %d" % i, v)
        for i, k in enumerate(e.knots):
            s("knot %d" % i, k)
        for name in ("start_tangent", "end_tangent"):
            if d.hasattr(name):
                p(name, d.get(name))
        if t == "HELIX":
            # (ezdxf's transform leaves the turn height as it was under a scale: the curve's
            # control points say where the helix stands.)
            p("axis base", d.axis_base_point), p("start", d.start_point), p("axis", d.axis_vector)
            s("radius", d.radius)
    elif t == "LWPOLYLINE" or (t == "POLYLINE" and (e.is_2d_polyline or e.is_3d_polyline)):
        f.append(("path", "seq", list(path.make_path(e).control_vertices())))
        p("thickness", thickness(e))
        if t == "LWPOLYLINE":
            s("constant width", d.const_width)
            for i, (start, end) in enumerate(e.get_points("se")):
                s("width %d" % i, start), s("end width %d" % i, end)
    elif t == "POLYLINE":
        for i, v in enumerate(e.vertices):
            if not v.is_face_record:
                p("vertex %d" % i, v.dxf.location)
    elif t in ("HATCH", "MPOLYGON"):
        for i, hp in enumerate(e.paths):
            f.append(("boundary %d" % i, "seq", boundary_points(e, hp)))
        for i, seed in enumerate(getattr(e, "seeds", None) or []):
            p("seed %d" % i, wcs(e, Vec3(seed).replace(z=d.elevation.z)))
    elif t in ("DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"):
        for name in ("defpoint", "defpoint2", "defpoint3", "defpoint4"):
            if d.hasattr(name):
                p(name, d.get(name))
        for name in ("text_midpoint", "defpoint5", "insert"):
            if d.hasattr(name):
                p(name, wcs(e, d.get(name)))
        block = e.get_geometry_block()
        for i, part in enumerate(block or []):
            for label, how, value in features(part):
                f.append(("block part %d %s %s" % (i, part.dxftype(), label), how, value))
    elif t in ("IMAGE", "WIPEOUT"):
        p("insert", d.insert), p("u", d.u_pixel), p("v", d.v_pixel)
    elif t == "MLINE":
        # Each element's line passes at its offset along the miter of each vertex (the miter's
        # sense and the offsets' signs are each writer's choice).
        for i, v in enumerate(e.vertices):
            p("vertex %d" % i, v.location)
            p("direction %d" % i, Vec3(v.line_direction).normalize())
            points = [Vec3(v.location) + Vec3(v.miter_direction) * params[0] for params in v.line_params if params]
            f.append(("elements %d" % i, "set", points))
        s("scale", d.scale_factor)
    elif t in ("TEXT", "ATTDEF", "ATTRIB"):
        # Where it stands, and its characters' frame: the baseline as long as a character is wide
        # and the upright, slanted, as high as a character (ezdxf's transform keeps the frame but
        # for the height of a slanted text: the reference is the frame moved by the matrix).
        f.append(("insert", "pt", wcs(e, d.insert)))
        if d.get("halign", 0) or d.get("valign", 0):
            f.append(("align point", "pt", wcs(e, d.get("align_point", d.insert))))
        rotation, height = d.get("rotation", 0), d.height
        along, up = Vec3.from_deg_angle(rotation), Vec3.from_deg_angle(rotation + 90)
        slant = along * math.tan(math.radians(d.get("oblique", 0))) + up
        f.append(("glyph x", "v", e.ocs().to_wcs(along * height * d.get("width", 1))))
        f.append(("glyph up", "v", e.ocs().to_wcs(slant * height)))
    elif t == "MTEXT":
        p("insert", d.insert), s("height", d.char_height)
        if d.handle not in AMBIGUOUS:
            p("direction", e.ucs().ux.normalize())
    elif t == "INSERT":
        # The block's frame (ezdxf's transform of a turned reference under a non-uniform scale
        # gives it other axes: the reference is the frame moved by the matrix).
        m = e.matrix44()
        f.append(("block origin", "pt", m.transform((0, 0, 0))))
        for name, v in (("x", (1, 0, 0)), ("y", (0, 1, 0)), ("z", (0, 0, 1))):
            f.append(("block " + name, "v", m.transform_direction(v)))
        for i, a in enumerate(e.attribs):
            for label, how, value in features(a):
                f.append(("attribute %d %s" % (i, label), how, value))
    elif t == "LEADER":
        for i, v in enumerate(e.vertices):
            p("vertex %d" % i, v)
        p("horizontal direction", Vec3(d.get("horizontal_direction", (1, 0, 0))).normalize())
    elif t == "TOLERANCE":
        p("insert", d.insert), p("x axis", Vec3(d.x_axis_vector).normalize())
        p("extrusion", Vec3(d.get("extrusion", (0, 0, 1))).normalize())
    elif t == "SHAPE":
        p("insert", d.insert), s("size", d.size)
        p("direction", e.ocs().to_wcs(Vec3.from_deg_angle(d.get("rotation", 0))))
    elif t == "MESH":
        for i, v in enumerate(e.vertices):
            p("vertex %d" % i, v)
    elif t in ("MULTILEADER", "MLEADER"):
        c = e.context
        p("base", c.base_point), s("scale", c.scale), s("text height", c.char_height)
        p("plane origin", c.plane_origin)
        if c.mtext is not None:
            p("text", c.mtext.insert), p("text direction", c.mtext.text_direction)
        for i, leader in enumerate(c.leaders):
            p("leader %d end" % i, leader.last_leader_point)
            p("leader %d dogleg" % i, Vec3(leader.dogleg_vector).normalize(leader.dogleg_length))
            for k, line in enumerate(leader.lines):
                for j, v in enumerate(line.vertices):
                    p("leader %d line %d vertex %d" % (i, k, j), v)
    elif t == "PDFUNDERLAY":
        p("insert", d.insert)
    elif t == "ACAD_TABLE":
        # Its frame (its corner and direction) and its block's entities where the frame shows
        # them (ezdxf cannot move a table: the reference moves the frame and each block entity by
        # ezdxf's transform, see moved).
        insert, direction, parts = table_picture(e)
        f.append(("insert", "pt", insert))
        f.append(("direction", "v", direction))
        for i, part in enumerate(parts):
            for label, how, value in features(part):
                f.append(("block part %d %s %s" % (i, part.dxftype(), label), how, value))
    return f


def table_picture(e):
    """A table's corner, direction and its block's entities in world coordinates (the block is in
    the table's own: its corner at the origin, its direction the x axis), moved by what moved()
    gave the table."""
    insert = Vec3(e._block_reference_tags().get_first_value(10, (0, 0, 0)))
    table = e.xtags.get_subclass("AcDbTable")
    direction = Vec3(table.get_first_value(11, (1, 0, 0))).normalize()
    name = e._block_reference_tags().get_first_value(2, None)
    frame = Matrix44.ucs(ux=direction, uy=Vec3(0, 0, 1).cross(direction), uz=Vec3(0, 0, 1), origin=insert)
    moved_by = TABLE_MOVES.get(id(e))
    parts = []
    for part in (e.doc.blocks.get(name) if name and e.doc else None) or []:
        c = part.copy()
        c.transform(frame if moved_by is None else frame @ moved_by)
        parts.append(c)
    if moved_by is not None:
        insert, direction = moved_by.transform(insert), moved_by.transform_direction(direction).normalize()
    return insert, direction, parts


def close(a, b, tol):
    return (a - b).magnitude <= tol


def seq_close(a, b, tol):
    if len(a) != len(b):
        return False
    return all(close(x, y, tol) for x, y in zip(a, b)) or all(close(x, y, tol) for x, y in zip(a, reversed(b)))


def set_close(a, b, tol):
    rest = list(b)
    for x in a:
        hit = next((i for i, y in enumerate(rest) if close(x, y, tol)), None)
        if hit is None:
            return False
        rest.pop(hit)
    return not rest


def differences(got, want, tol):
    """The features that differ, as text."""
    out = []
    if [g[0] for g in got] != [w[0] for w in want]:
        return ["features %s, expected %s" % ([g[0] for g in got], [w[0] for w in want])]
    for (label, how, a), (_, _, b) in zip(got, want):
        if how in ("p", "pt", "v"):
            ok = close(a, b, tol)
        elif how == "s":
            ok = abs(a - b) <= tol
        elif how == "axis":
            ok = close(a, b, 1e-9) or close(a, -b, 1e-9)
        elif how == "set":
            ok = set_close(a, b, tol)
        else:
            ok = seq_close(a, b, tol)
        if not ok:
            out.append("%s: %s, expected %s" % (label, a, b))
    return out


def image(before, m):
    """The features moved by the matrix, where every one is a point ("pt") or a vector ("v") of
    the entity's frame; None for the kinds described otherwise."""
    if not before or any(how not in ("pt", "v") for _, how, _ in before):
        return None
    return [(label, how, m.transform(v) if how == "pt" else m.transform_direction(v)) for label, how, v in before]


def moved(entity, m):
    """Moves the entity by ezdxf (a dimension's block too): True, False when ezdxf cannot move the
    kind, "inexact" when it refuses the matrix as one the entity cannot follow exactly."""
    if entity.dxftype() == "ACAD_TABLE":
        TABLE_MOVES[id(entity)] = TABLE_MOVES[id(entity)] @ m if id(entity) in TABLE_MOVES else m
        return True
    try:
        seeds = []
        if entity.dxftype() == "HATCH":
            elevation = Vec3(entity.dxf.elevation).z
            seeds = [entity.ocs().to_wcs(Vec3(seed).replace(z=elevation)) for seed in entity.seeds or []]
        entity.transform(m)
        if seeds:
            # ezdxf's transform leaves a hatch's seed points where they were: they go with it.
            ocs = entity.ocs()
            entity.seeds = [tuple(ocs.from_wcs(m.transform(p)))[:2] for p in seeds]
        return True
    except INEXACT:
        return "inexact"
    except Exception:  # ezdxf's own refusals: kinds it cannot move
        return False


def has_width(e):
    if e.dxftype() == "LWPOLYLINE":
        return e.has_width
    if e.dxftype() == "POLYLINE" and e.is_2d_polyline:
        return any(e.dxf.get(n, 0) for n in ("default_start_width", "default_end_width")) or any(
            v.dxf.get("start_width", 0) or v.dxf.get("end_width", 0) for v in e.vertices)
    return False


def cells_box(entity, m):
    """A multiple insert's box: each cell of the original moved on its own (ezdxf's transform of
    a mirrored multiple insert lays its array out the other way)."""
    parts = []
    for cell in entity.multi_insert():
        for v in cell.virtual_entities():
            try:
                v.transform(m)
            except Exception:
                continue
            parts.append(v)
    return bbox.extents(x for x in parts if x.dxftype() not in ("TEXT", "MTEXT", "ATTRIB", "ATTDEF"))


def arc_points(center, a, b, start, span):
    """The ends of the elliptic arc center + a cos t + b sin t (t from start over span radians)
    and its points furthest along each axis: what its exact box holds."""
    ts = [start, start + span]
    for i in range(3):
        base = math.atan2(b[i], a[i])
        ts += [base + k * math.pi for k in range(-6, 7) if 0 < base + k * math.pi - start < span]
    return [center + a * math.cos(t) + b * math.sin(t) for t in ts]


def bulge_points(ocs, elevation, vertices, closed):
    """A polyline's vertices (x, y, bulge) with its arcs' exact box points, in world coordinates."""
    points = [ocs.to_wcs(Vec3(x, y, elevation)) for x, y, _ in vertices]
    count = len(vertices) if closed else len(vertices) - 1
    for i in range(max(count, 0)):
        (x0, y0, bulge), (x1, y1, _) = vertices[i], vertices[(i + 1) % len(vertices)]
        if not bulge or (x0, y0) == (x1, y1):
            continue
        center, start, end, radius = ezdxf.math.bulge_to_arc((x0, y0), (x1, y1), bulge)
        span = (end - start) % math.tau
        c = ocs.to_wcs(Vec3(center.x, center.y, elevation))
        points += arc_points(c, ocs.to_wcs(Vec3(radius, 0, 0)), ocs.to_wcs(Vec3(0, radius, 0)), start, span)
    return points


def exact_points(e):
    """Points whose box is the exact box of a curve (circle, arc, ellipse, polyline with bulges),
    where ezdxf's bbox measures its approximation by Bezier curves (off by up to 3e-4 of a radius);
    None for the other kinds."""
    t, d = e.dxftype(), e.dxf
    if t in ("CIRCLE", "ARC"):
        ocs = e.ocs()
        start = math.radians(d.start_angle) if t == "ARC" else 0.0
        span = math.radians((d.end_angle - d.start_angle) % 360 or 360) if t == "ARC" else math.tau
        return arc_points(ocs.to_wcs(d.center), ocs.to_wcs(Vec3(d.radius, 0, 0)), ocs.to_wcs(Vec3(0, d.radius, 0)),
                          start, span)
    if t == "ELLIPSE":
        span = (d.end_param - d.start_param) % math.tau or math.tau
        return arc_points(Vec3(d.center), Vec3(d.major_axis), Vec3(e.minor_axis), d.start_param, span)
    if t == "LWPOLYLINE":
        return bulge_points(e.ocs(), d.get("elevation", 0), [(x, y, b) for x, y, b in e.get_points("xyb")], e.closed)
    if t == "POLYLINE" and e.is_2d_polyline:
        vs = [(v.dxf.location.x, v.dxf.location.y, v.dxf.get("bulge", 0)) for v in e.vertices]
        return bulge_points(e.ocs(), Vec3(d.get("elevation", (0, 0, 0))).z, vs, e.is_closed) if vs else None
    return None


def parts_box(parts):
    """The box of the parts: curves exact, the rest as ezdxf measures them."""
    box = ezdxf.math.BoundingBox()
    for x in parts:
        points = exact_points(x)
        if points:
            box.extend(points)
            continue
        measured = bbox.extents([x])
        if measured.has_data:
            box.extend([measured.extmin, measured.extmax])
    return box


def reference_box(entity):
    t = entity.dxftype()
    # The host measures a leader by its vertices (ezdxf adds its arrowhead and hook line) and a
    # polyline by its centre line (ezdxf adds its widths).
    if t == "LEADER":
        return ezdxf.math.BoundingBox(entity.vertices)
    if t in ("MULTILEADER", "MLEADER"):  # its lines and dogleg, and where its content stands
        c = entity.context
        points = [c.mtext.insert] if c.mtext is not None else []
        for leader in c.leaders:
            end = Vec3(leader.last_leader_point)
            points += [end, end + Vec3(leader.dogleg_vector).normalize(leader.dogleg_length)]
            points += [v for line in leader.lines for v in line.vertices]
        return ezdxf.math.BoundingBox(points)
    if t == "ACAD_TABLE":  # its block's entities where its frame shows them
        parts = table_picture(entity)[2]
    else:
        parts = list(ezdxf.disassemble.recursive_decompose([entity]))
    if entity.dxftype() in WITH_TEXT:
        parts = [x for x in parts if x.dxftype() not in ("TEXT", "MTEXT", "ATTRIB", "ATTDEF")]
    return parts_box(parts)


def drawing_size(doc):
    # (The kinds the host refuses are left out: ezdxf cannot measure some of them either.)
    box = bbox.extents(e for e in doc.modelspace() if e.dxftype() not in {"XLINE", "RAY"} | REFUSED)
    return box.size.magnitude if box.has_data else 1.0


def check(folder, case, faults):
    version, name, how, *only = case.split(":")
    kinds = set(only[0].split(",")) if only else None
    m = TRANSFORMS[name]
    original = ezdxf.readfile(os.path.join(folder, version + ".dwg"))
    AMBIGUOUS.clear()
    TABLE_MOVES.clear()
    for t in original.entitydb.values():
        if t.dxftype() == "MTEXT" and Vec3(t.dxf.extrusion).z < 0 and (not t.dxf.hasattr("text_direction") or t.has_columns):
            AMBIGUOUS.add(t.dxf.handle)
    stem = os.path.join(folder, "%s-%s-%s" % (version, name, how))
    host = ezdxf.readfile(stem + ".dwg")
    tol = 1e-9 * max(drawing_size(original), drawing_size(host))
    statuses = {}
    if how == "api":
        with open(stem + ".txt") as f:
            for line in f:
                parts = line.split()
                statuses[parts[0].upper()] = (parts[1], parts[2], [float(x) for x in parts[3:]])
    # (Handles are compared without their case: a writer may give them in small letters.)
    hosted = {e.dxf.handle.upper(): e for e in host.modelspace()}
    originals = set()
    # (Handles ezdxf gives records a file left without one, when it reads the original, may be
    # the ones the host gave its copies: the copies are the entities not in the original's
    # model space.)
    handles = {e.dxf.handle.upper() for e in original.modelspace()}
    copies = [e for e in host.modelspace() if e.dxf.handle.upper() not in handles]
    checked = 0
    if kinds:
        copies = [c for c in copies if c.dxftype() in kinds]
    for e in original.modelspace():
        kind, handle = e.dxftype(), e.dxf.handle.upper()
        if kinds and kind not in kinds:
            continue
        originals.add(handle)
        where = "%s %s %s: %s %s" % (version, name, how, kind, handle)
        h = hosted.get(handle)
        if h is None:
            faults.append(where + ": missing from the host's drawing")
            continue
        status = statuses.get(handle, ("", "eOk", []))[1] if how == "api" else None
        if kind in REFUSED:
            if how == "api" and status == "eOk":
                faults.append(where + ": moved, but its geometry is not known")
            continue
        before = features(e)
        exact = image(before, m)
        cells = cells_box(e, m) if kind == "INSERT" and e.mcount > 1 else None
        how_moved = moved(e, m)
        if how == "api" and status == "eCannotScaleNonUniformly" and name in NON_UNIFORM:
            # Refused whole: it stays as it was.
            for text in differences(features(h), before, tol):
                faults.append(where + ": refused, but changed: " + text)
            REFUSALS.add((version, name, kind))
            continue
        if how_moved == "inexact" and exact is None:
            if how == "api":
                faults.append(where + ": moved, but ezdxf finds it cannot follow the matrix exactly")
            continue
        if not how_moved and exact is None:
            # The reference cannot move it (ezdxf refuses a shape of R12, an underlay): the
            # host's copy of it is not compared.
            twin = next((c for c in copies if c.dxftype() == kind), None)
            if how == "copy" and twin is not None:
                copies.remove(twin)
            continue
        ref = e
        if how == "api" and status != "eOk":
            faults.append(where + ": refused (%s)" % status)
            continue
        if how == "copy":
            # The original stays; one copy of its kind stands where ezdxf moves it.
            for text in differences(features(h), before, tol):
                faults.append(where + ": the original changed: " + text)
            want = exact or features(ref)
            labels = {w[0] for w in want}

            def alike(c):
                # (A copy's texts are not among the ambiguous ones by handle: only what the
                # reference compares is compared.)
                return not differences([x for x in features(c) if x[0] in labels], want, tol)

            match = next((c for c in copies if c.dxftype() == kind and alike(c)), None)
            if match is None:
                faults.append(where + ": no copy stands where the reference moves it")
            else:
                copies.remove(match)
            checked += 1
            continue
        want = exact or features(ref)
        if kind == "MLINE":
            # ezdxf lays a moved multi-line's elements out anew from its style, on the side its
            # justification says: a mirror image is the original's elements mirrored.
            want = [(label, how, [m.transform(v) for v in b[2]] if how == "set" else value)
                    for (label, how, value), b in zip(want, before)]
        for text in differences(features(h), want, tol):
            faults.append(where + ": " + text)
        checked += 1
        if how == "api" and how_moved is True:
            box = cells or reference_box(ref)
            if kind == "MLINE":
                box = ezdxf.math.BoundingBox([v for label, how, value in want if how == "set" for v in value])
            got = statuses.get(handle, ("", "", []))[2]
            if not box.has_data:
                continue
            if len(got) != 6:
                faults.append(where + ": no extents")
                continue
            lo, hi = Vec3(got[:3]), Vec3(got[3:])
            slack = tol + (FLATTENING if kind in CURVED else 0)
            if kind in WITH_TEXT:
                inside = all(lo[i] <= box.extmin[i] + slack and hi[i] >= box.extmax[i] - slack for i in range(3))
                if not inside:
                    faults.append(where + ": extents %s %s do not hold %s %s" % (lo, hi, box.extmin, box.extmax))
            elif not (close(lo, box.extmin, slack) and close(hi, box.extmax, slack)):
                faults.append(where + ": extents %s %s, expected %s %s" % (lo, hi, box.extmin, box.extmax))
    if how == "copy":
        for c in copies:
            faults.append("%s %s copy: %s %s has no original" % (version, name, c.dxftype(), c.dxf.handle))
    return checked


def samples(name):
    """Points on each model-space entity's geometry as ezdxf sees it (texts and the kinds the
    host refuses left out): "<handle> <kind> x y x y ..." a line."""
    doc = ezdxf.readfile(name)
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind in REFUSED or kind in ("TEXT", "MTEXT", "ATTDEF", "INSERT", "PDFUNDERLAY", "TOLERANCE", "SHAPE"):
            continue
        if kind == "MULTILEADER":
            # Its leader lines and dogleg (arrowheads and text are not drawn).
            c = e.context
            points = []
            for leader in c.leaders:
                end = Vec3(leader.last_leader_point)
                points += [end, end + Vec3(leader.dogleg_vector).normalize(leader.dogleg_length)]
                points += [v for line in leader.lines for v in line.vertices]
        elif kind == "LEADER":
            # The host draws a leader through its vertices (a curved one too; no arrowhead).
            vs = [Vec3(v) for v in e.vertices]
            points = vs + [a.lerp(b) for a, b in zip(vs, vs[1:])]
        elif kind in ("XLINE", "RAY"):
            start, unit = Vec3(e.dxf.start), Vec3(e.dxf.unit_vector).normalize()
            points = [start + unit * k for k in (0.5, 2, 4)] + ([start - unit * 2] if kind == "XLINE" else [])
        else:
            points = []
            for part in ezdxf.disassemble.recursive_decompose([e]):
                if part.dxftype() in ("TEXT", "MTEXT", "ATTRIB"):
                    continue
                if has_width(part):  # the host draws a polyline's centre line, not its widths
                    points.extend(path.make_path(part).flattening(0.001))
                    continue
                for prim in ezdxf.disassemble.to_primitives([part]):
                    points.extend(prim.vertices())
        if not points:
            continue
        step = max(1, len(points) // 16)
        print(e.dxf.handle, kind, " ".join("%.9g %.9g" % (v.x, v.y) for v in points[::step]))


def main(argv):
    if argv[1] == "make":
        make(argv[2], argv[3:])
        return 0
    if argv[1] == "samples":
        samples(argv[2])
        return 0
    faults = []
    checked = 0
    for case in argv[3:]:
        checked += check(argv[2], case, faults)
    for version, name, kind in sorted(REFUSALS):
        print("REFUSED %s %s %s" % (version, name, kind))
    for fault in faults:
        print("FAULT " + fault)
    print("%d entities compared, %d faults" % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
