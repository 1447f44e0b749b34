#!/usr/bin/python3
"""check_drawing.py: checks the facts of the road in a drawing the CAD host wrote, read with an
independent reader (ezdxf): the audit finds no error; the drawing is attached (its named data
"QRV_DICTIONARY" holds "QrvDwgDBID"); each door block reference carries the plug-in's extended
data "Tessaplan" with tag 101 (posted). With --labels: each keynote label's MTEXT carries tags 1
to 4, its frame carries tag 0 naming the label, and "ARXDBG_PERSISTENT_REACTORS" lists the
frame and the frame encloses the label's insertion point (with --label-at X,Y one label sits
there; with --keynote KEY, which may be given more than once, a label names the keynote KEY in
its tag 1). With --typed-cliptext: an MTEXT typed with the text "QRVCLIPTEXT|..." is still there.
With --chart KEY: a table (the keynote chart) lists the keynote KEY with its text. With
--attribute HANDLE:TAG=VALUE (repeatable): the block reference of that handle has the attribute
TAG with that text. With --schedule: a "Sched_" key in the named data. With --table TITLE
--rows A|B|...: a table titled TITLE whose first column, after the title and the headings, holds
A, B, ... in that order (a worksheet's schedule).
Prints each fact it checked; exits 1 at the first wrong fact, 2 when the drawing cannot be read.

usage: check_drawing.py [--doors BLOCK] [--attribute HANDLE:TAG=VALUE]...
                        [--labels N [--label-at X,Y] [--keynote KEY]] [--typed-cliptext]
                        [--chart KEY] [--schedule] [--table TITLE --rows A|B|...] [--not-attached]
                        DRAWING
"""
import argparse
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("check_drawing: the python3 module ezdxf is missing (Debian package python3-ezdxf)")
    sys.exit(2)

APP = "Tessaplan"


def fail(message):
    print("WRONG: " + message)
    sys.exit(1)


def ok(message):
    print("ok: " + message)


def tags(entity):
    """The plug-in's extended data of an entity as {tag: value}; None when it has none."""
    if not entity.has_xdata(APP):
        return None
    pairs = {}
    tag = None
    for code, value in entity.get_xdata(APP):
        if code == 1070 and tag is None:
            tag = value
        elif tag is not None:
            pairs[tag] = value
            tag = None
    return pairs


def table_rows(table):
    """The cells of an ACAD_TABLE as a list of rows of texts."""
    tags = table.xtags.get_subclass("AcDbTable")
    cols = tags.get_first_value(92, 0)
    cells = []
    for tag in tags:
        if tag.code == 171:
            cells.append("")
        elif tag.code == 1 and cells:
            cells[-1] = tag.value
    return [cells[i:i + cols] for i in range(0, len(cells), cols)] if cols else []


def referenced_handles(obj):
    """The handles an object of the drawing refers to (group 330 of its data)."""
    found = set()
    for sub in getattr(getattr(obj, "xtags", None), "subclasses", []):
        for tag in sub:
            if tag.code == 330:
                found.add(str(tag.value).upper())
    return found


def named_data(doc):
    """The entries of "QRV_DICTIONARY" in the named objects dictionary, or None."""
    root = doc.rootdict
    if "QRV_DICTIONARY" not in root:
        return None
    return root["QRV_DICTIONARY"]


def main():
    parser = argparse.ArgumentParser(description="Checks the road's facts in a drawing.")
    parser.add_argument("drawing")
    parser.add_argument("--doors", help="the door block's name: every reference must be posted")
    parser.add_argument("--attribute", action="append", default=[],
                        help="HANDLE:TAG=VALUE: an attribute text a block reference must have")
    parser.add_argument("--labels", type=int, default=0, help="the number of framed keynote labels")
    parser.add_argument("--label-at", help="X,Y where one label's insertion point must be")
    parser.add_argument("--keynote", action="append", default=[], help="a keynote a label must name (its tag 1)")
    parser.add_argument("--typed-cliptext", action="store_true", help="a typed QRVCLIPTEXT| text stays")
    parser.add_argument("--chart", help="a keynote the keynote chart must list")
    parser.add_argument("--schedule", action="store_true", help="a worksheet schedule is recorded")
    parser.add_argument("--table", help="the title of a schedule table the drawing holds")
    parser.add_argument("--rows", default="", help="the schedule's rows by their first cell, | between them")
    parser.add_argument("--not-attached", action="store_true", help="the drawing must not be attached")
    a = parser.parse_args()

    try:
        doc, auditor = recover.readfile(a.drawing)
    except (IOError, ezdxf.DXFStructureError) as e:
        print("check_drawing: %s cannot be read: %s" % (a.drawing, e))
        sys.exit(2)
    print("Drawing %s" % a.drawing)
    audit = doc.audit()
    if auditor.has_errors or audit.has_errors:
        for e in list(auditor.errors) + list(audit.errors):
            print("  audit: %s" % (e.message,))
        fail("the audit found %d error(s)" % (len(auditor.errors) + len(audit.errors)))
    ok("the audit found no error")

    data = named_data(doc)
    if a.not_attached:
        if data is not None and "QrvDwgDBID" in data:
            fail("the drawing is attached (QRV_DICTIONARY holds QrvDwgDBID)")
        ok("the drawing is not attached")
    elif a.doors or a.schedule or a.labels:
        if data is None:
            fail("no QRV_DICTIONARY in the named objects dictionary")
        if "QrvDwgDBID" not in data:
            fail("QRV_DICTIONARY holds no QrvDwgDBID")
        ok("QRV_DICTIONARY holds QrvDwgDBID")
    if a.schedule:
        keys = [k for k in data.keys() if k.startswith("Sched_")]
        if not keys:
            fail("QRV_DICTIONARY holds no Sched_ key")
        ok("QRV_DICTIONARY holds %s" % ", ".join(sorted(keys)))

    msp = doc.modelspace()
    if a.doors:
        doors = [e for e in msp.query("INSERT") if e.dxf.name == a.doors]
        if not doors:
            fail("no reference of the block %s in model space" % a.doors)
        for door in doors:
            t = tags(door)
            mark = ",".join("%s=%s" % (x.dxf.tag, x.dxf.text) for x in door.attribs)
            if not t or t.get(101) != 1:
                fail("the door %s (%s) is not posted (no Tessaplan tag 101 = 1)" % (door.dxf.handle, mark))
            ok("door %s (%s) posted (tag 101 = 1)" % (door.dxf.handle, mark))

    for wanted in a.attribute:
        handle, _, pair = wanted.partition(":")
        tag, equals, value = pair.partition("=")
        if not handle or not tag or not equals:
            print("check_drawing: --attribute %r is not HANDLE:TAG=VALUE" % wanted)
            sys.exit(2)
        ref = doc.entitydb.get(handle.upper())
        if ref is None or ref.dxftype() != "INSERT":
            fail("no block reference %s in the drawing" % handle)
        texts = [x.dxf.text for x in ref.attribs if x.dxf.tag == tag]
        if texts != [value]:
            fail("the block reference %s has %s = %s, expected %r" % (handle, tag, texts[0] if texts else "(none)", value))
        ok("block reference %s has %s = %s" % (handle, tag, value))

    if a.labels:
        labels = [e for e in msp.query("MTEXT") if tags(e) and all(k in tags(e) for k in (1, 2, 3, 4))]
        if len(labels) != a.labels:
            fail("%d keynote label(s) with tags 1 to 4, expected %d" % (len(labels), a.labels))
        reactors = doc.rootdict.get("ARXDBG_PERSISTENT_REACTORS")
        for label in labels:
            t = tags(label)
            frame = doc.entitydb.get(str(t[3]).upper())
            if frame is None:
                fail("the label %s names the frame %s, which is not in the drawing" % (label.dxf.handle, t[3]))
            ft = tags(frame) or {}
            if str(ft.get(0, "")).upper() != label.dxf.handle.upper():
                fail("the frame %s does not name the label %s (tag 0 = %r)" % (frame.dxf.handle, label.dxf.handle, ft.get(0)))
            ok("label %s keynote %r text %r, frame %s %s naming it" % (label.dxf.handle, t[1], t[2], frame.dxftype(),
                                                                     frame.dxf.handle))
            if reactors is None:
                fail("no ARXDBG_PERSISTENT_REACTORS in the named objects dictionary")
            listed = any(frame.dxf.handle.upper() in referenced_handles(r) for _, r in reactors.items())
            if not listed:
                fail("ARXDBG_PERSISTENT_REACTORS does not list the frame %s" % frame.dxf.handle)
            ok("ARXDBG_PERSISTENT_REACTORS lists the frame %s" % frame.dxf.handle)
            if frame.dxftype() == "CIRCLE":
                at = label.dxf.insert
                c = frame.dxf.center
                d = ((at[0] - c[0]) ** 2 + (at[1] - c[1]) ** 2) ** 0.5
                if d > frame.dxf.radius:
                    fail("the frame %s (centre %.2f,%.2f radius %.2f) does not enclose the label %s at %.2f,%.2f"
                         % (frame.dxf.handle, c[0], c[1], frame.dxf.radius, label.dxf.handle, at[0], at[1]))
                ok("the frame %s (centre %.2f,%.2f) encloses the label at %.2f,%.2f" % (frame.dxf.handle, c[0], c[1],
                                                                                       at[0], at[1]))
        for key in a.keynote:
            named = [l.dxf.handle for l in labels if tags(l)[1] == key]
            if not named:
                fail("no label names the keynote %r" % key)
            ok("the keynote %r is named by the label(s) %s" % (key, ", ".join(named)))
        if a.label_at:
            x, y = (float(v) for v in a.label_at.split(","))
            if not any(abs(l.dxf.insert[0] - x) < 1e-6 and abs(l.dxf.insert[1] - y) < 1e-6 for l in labels):
                fail("no label at %s" % a.label_at)
            ok("a label sits at %s" % a.label_at)

    if a.typed_cliptext:
        typed = [e for e in msp.query("MTEXT") if e.text.startswith("QRVCLIPTEXT|") and not tags(e)]
        if not typed:
            fail("no typed MTEXT beginning with QRVCLIPTEXT| is left in the drawing")
        ok("the typed MTEXT %r stays" % typed[0].text)

    if a.chart:
        charts = [rows for rows in (table_rows(t) for t in msp.query("ACAD_TABLE"))
                  if any(row and row[0] == a.chart for row in rows)]
        if not charts:
            fail("no table lists the keynote %s" % a.chart)
        row = [r for r in charts[0] if r and r[0] == a.chart][0]
        ok("the keynote chart lists %s" % " | ".join(row))
    if a.table:
        tables = [rows for rows in (table_rows(t) for t in msp.query("ACAD_TABLE")) if rows and rows[0][0] == a.table]
        if len(tables) != 1:
            fail("%d table(s) titled %r, expected one" % (len(tables), a.table))
        rows = tables[0]
        ok("one table titled %r, headings %s" % (a.table, " | ".join(rows[1]) if len(rows) > 1 else "(none)"))
        expected = a.rows.split("|") if a.rows else []
        found = [r[0] for r in rows[2:]]
        if found != expected:
            fail("the table's rows are %s, the worksheet's pages %s" % (found, expected))
        for r in rows[2:]:
            ok("row %s" % " | ".join(r))
    print("All facts hold in %s" % a.drawing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
