# ezdxf_links.py: drawings whose objects name one another, and what an independent reader finds
# of those links after a save.
#   ezdxf_links.py make <kind> <file>   writes a drawing (R2013) of one kind:
#       columns   a text of three linked columns (ACAD_MTEXT_COLUMNS_BEGIN ... 1005 ...)
#       group     two lines in a group named PAIR, each naming the group as a reactor
#       hatch     a closed polyline and a hatch associative to it
#       handles   the hatch of "hatch", a leader naming its text (340), and a line whose extended
#                 data names the polyline, the leader's text and a circle (1005)
#       erase     what names an entity without owning it, as CAD programs write it: two
#                 references of a block whose record lists them (102 {BLKREFS 331 ...}), two
#                 images of one image definition (its reactors name each image's IMAGEDEF_REACTOR,
#                 which the image owns), an underlay named as a reactor by its definition, a
#                 dimension by its style, a leader by its text, and the draw order of model space
#                 (SORTENTSTABLE) naming a reference, an image, the leader and a line
#   ezdxf_links.py read <file>          audits the drawing and lists, one fact a line:
#       ERRORS n / ERROR message / FIXES n / FIX message
#       ENTITY <type> <handle>             each entity of model space
#       REACTORS <handle> <h,h...>         an entity's reactors
#       XLINK <handle> <h,h...>            the 1005 handles of an entity's extended data
#       COLUMNS <handle> <h,h...>          a text's linked columns as the reader linked them
#       HATCH <handle> <associative> <h,h...>   a hatch's flag and its boundary objects
#       LEADER <handle> <annotation>
#       GROUP <name> <h,h...>               a group's entries, sorted
#       BLKREFS <name> <h,h...>             the references a block record lists (read from the
#                                           file's text: the independent reader drops the list)
#       SORTENTS <h,h...>                   the entities model space's draw order names, sorted
#       IMAGE <handle> <h>                  an image's IMAGEDEF_REACTOR
#       DEFREACTORS <type> <handle> <h,h...>   an image or underlay definition's reactors
#       STYLEREACTORS <name> <h,h...>       a dimension style's reactors
#   ezdxf_links.py dangling <original> <saved>   reads both files' groups as text (no reader of
#       entities between) and lists each link of the save to an object the original held and the
#       save holds no more (pointer groups 330-369, 390-399, 480, 481 and 1005):
#       DANGLING <type> <handle> <code> <target>, then DANGLING <count>
import io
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
    elif kind == "erase":
        erase_fixture(doc, path)
        return
    else:
        raise SystemExit("unknown kind " + kind)
    doc.saveas(path)


def erase_fixture(doc, path):
    msp = doc.modelspace()
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (1, 0))
    refs = [msp.add_blockref("DOOR", (0, 0)), msp.add_blockref("DOOR", (5, 0))]
    picture = doc.add_image_def("plan.png", size_in_pixel=(64, 64))
    images = [msp.add_image(picture, (0, 10), (6.4, 6.4)), msp.add_image(picture, (10, 10), (6.4, 6.4))]
    sheet = doc.add_underlay_def("plan.pdf", "pdf", "1")
    msp.add_underlay(sheet, (0, 20))
    dim = msp.add_linear_dim(base=(0, 35), p1=(0, 30), p2=(10, 30)).render().dimension
    doc.dimstyles.get(dim.dxf.dimstyle).append_reactor_handle(dim.dxf.handle)
    text = msp.add_mtext("note", dxfattribs={"insert": (20, 40)})
    leader = msp.add_leader([(15, 45), (20, 40)], dxfattribs={"annotation_type": 0})
    leader.dxf.annotation_handle = text.dxf.handle
    text.append_reactor_handle(leader.dxf.handle)
    line = msp.add_line((0, 50), (10, 50))
    msp.set_redraw_order({refs[1].dxf.handle: "F0", images[1].dxf.handle: "F1", leader.dxf.handle: "F2",
                          line.dxf.handle: "F3"})
    # The block record lists its references as CAD programs write it (before its 70).
    stream = io.StringIO()
    doc.write(stream)
    lines = stream.getvalue().split("\n")
    pairs = [[lines[i], lines[i + 1]] for i in range(0, len(lines) - 1, 2)]
    at = next(k for k in range(len(pairs)) if pairs[k][0].strip() == "2" and pairs[k][1] == "DOOR" and
              pairs[k - 1][1] == "AcDbBlockTableRecord")
    while pairs[at][0].strip() != "70":
        at += 1
    listed = [["102", "{BLKREFS"]] + [["331", r.dxf.handle] for r in refs] + [["102", "}"]]
    pairs[at:at] = listed
    with open(path, "wt", encoding="utf-8", newline="") as fp:
        fp.write("\n".join(a + "\n" + b for a, b in pairs) + "\n")


def text_records(path):
    """The records of a file as text: (type, section, [(code, value)]), BLOCK and ENDBLK included."""
    with open(path, "rb") as fp:
        data = fp.read().decode("utf-8", errors="surrogateescape")
    lines = data.replace("\r\n", "\n").split("\n")
    out, section, record, opening = [], None, None, False
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].strip()
        if code == "0":
            opening = value == "SECTION"
            record = None if value in ("SECTION", "ENDSEC", "EOF") else (value, section, [])
            if record:
                out.append(record)
            continue
        if opening and code == "2":
            section, opening = value, False
            continue
        if record is not None and code.lstrip("-").isdigit():
            record[2].append((int(code), value))
    return out


def handle_of(groups):
    for code, value in groups:
        if code in (5, 105):
            return value.upper()
    return None


def is_pointer(code):
    return 330 <= code <= 369 or 390 <= code <= 399 or code in (480, 481, 1005)


def dangling_links(original, saved):
    """(type, handle, code, target) of each link of the save to an object the original held and
    the save holds no more."""
    held = {handle_of(g) for t, s, g in text_records(original)} - {None}
    records = text_records(saved)
    now = {handle_of(g) for t, s, g in records} - {None}
    out = []
    for t, s, g in records:
        for code, value in g:
            target = value.upper()
            if is_pointer(code) and target in held and target not in now:
                out.append((t, handle_of(g), code, target))
    return out


def dangling(original, saved):
    links = dangling_links(original, saved)
    for link in links:
        print("DANGLING %s %s %d %s" % link)
    print("DANGLING %d" % len(links))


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
        if e.dxftype() == "IMAGE":
            print("IMAGE %s %s" % (h, e.dxf.get("image_def_reactor_handle", "-")))
    for name, group in doc.groups:
        print("GROUP %s %s" % (name, joined(sorted(e.dxf.handle for e in group))))
    for t, s, g in text_records(path):
        if t == "BLOCK_RECORD":
            refs, listing = [], False
            for code, value in g:
                if code == 102:
                    listing = value == "{BLKREFS"
                elif listing and code == 331:
                    refs.append(value)
            name = next((v for c, v in g if c == 2), "")
            if refs or any(c == 102 and v == "{BLKREFS" for c, v in g):
                print("BLKREFS %s %s" % (name, joined(sorted(refs))))
    order = doc.modelspace().get_redraw_order()
    if order:
        print("SORTENTS %s" % joined(sorted(h for h, _ in order)))
    for o in doc.objects:
        if o.dxftype() in ("IMAGEDEF", "PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"):
            print("DEFREACTORS %s %s %s" % (o.dxftype(), o.dxf.handle, joined(sorted(o.get_reactors()))))
    for style in doc.dimstyles:
        if style.has_reactors():
            print("STYLEREACTORS %s %s" % (style.dxf.name, joined(sorted(style.get_reactors()))))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "dangling":
        dangling(sys.argv[2], sys.argv[3])
    else:
        read(sys.argv[2])
