# ezdxf_links.py: drawings whose objects name one another, and what an independent reader finds
# of those links after a save.
#   ezdxf_links.py make <kind> <file>   writes a drawing (R2013) of one kind:
#       columns   a text of three linked columns (ACAD_MTEXT_COLUMNS_BEGIN ... 1005 ...)
#       group     two lines in a group named PAIR, each naming the group as a reactor
#       hatch     a closed polyline and a hatch associative to it
#       handles   the hatch of "hatch", a leader naming its text (340), and a line whose extended
#                 data names the polyline, the leader's text and a circle (1005)
#   ezdxf_links.py read <file>          audits the drawing and lists, one fact a line:
#       ERRORS n / ERROR message / FIXES n / FIX message
#       ENTITY <type> <handle>             each entity of model space
#       REACTORS <handle> <h,h...>         an entity's reactors
#       XLINK <handle> <h,h...>            the 1005 handles of an entity's extended data
#       COLUMNS <handle> <h,h...>          a text's linked columns as the reader linked them
#       HATCH <handle> <associative> <h,h...>   a hatch's flag and its boundary objects
#       LEADER <handle> <annotation>
#       GROUP <name> <h,h...>               a group's entries, sorted
import sys

import ezdxf


def make(kind, path):
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    if kind == "columns":
        msp.add_mtext_static_columns(["first column", "second column", "third column"], width=10,
                                     gutter_width=2, height=20, dxfattribs={"insert": (0, 0)})
    elif kind == "group":
        a = msp.add_line((0, 0), (10, 0))
        b = msp.add_line((0, 5), (10, 5))
        group = doc.groups.new("PAIR")
        group.set_data([a, b])
        for e in (a, b):
            e.append_reactor_handle(group.dxf.handle)
    elif kind in ("hatch", "handles"):
        square = msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)
        hatch = msp.add_hatch(color=3)
        boundary = hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
        hatch.associate(boundary, [square])
        if kind == "handles":
            text = msp.add_mtext("note", dxfattribs={"insert": (20, 0)})
            leader = msp.add_leader([(15, 5), (20, 0)], dxfattribs={"annotation_type": 0})
            leader.dxf.annotation_handle = text.dxf.handle
            text.append_reactor_handle(leader.dxf.handle)
            circle = msp.add_circle((30, 0), 2)
            doc.appids.new("VTLINK")
            line = msp.add_line((0, -5), (10, -5))
            line.set_xdata("VTLINK", [(1000, "links"), (1005, square.dxf.handle), (1005, text.dxf.handle),
                                      (1005, circle.dxf.handle)])
    else:
        raise SystemExit("unknown kind " + kind)
    doc.saveas(path)


def joined(handles):
    return ",".join(handles) if handles else "-"


def read(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("ERRORS %d" % len(auditor.errors))
    for e in auditor.errors:
        print("ERROR %s" % e.message)
    print("FIXES %d" % len(auditor.fixes))
    for f in auditor.fixes:
        print("FIX %s" % f.message)
    for e in doc.modelspace():
        h = e.dxf.handle
        print("ENTITY %s %s" % (e.dxftype(), h))
        if e.has_reactors():
            print("REACTORS %s %s" % (h, joined(sorted(e.get_reactors()))))
        if e.xdata:
            links = [value for app in e.xdata.data.values() for code, value in app if code == 1005]
            if links:
                print("XLINK %s %s" % (h, joined(links)))
        if e.dxftype() == "MTEXT" and e.has_columns:
            print("COLUMNS %s %s" % (h, joined([c.dxf.handle for c in e.columns.linked_columns])))
        if e.dxftype() == "HATCH":
            sources = [s for p in e.paths for s in p.source_boundary_objects]
            print("HATCH %s %d %s" % (h, e.dxf.associative, joined(sources)))
        if e.dxftype() == "LEADER":
            print("LEADER %s %s" % (h, e.dxf.get("annotation_handle", "-")))
    for name, group in doc.groups:
        print("GROUP %s %s" % (name, joined(sorted(e.dxf.handle for e in group))))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        read(sys.argv[2])
