# ezdxf_select_all.py: the reference for what ALL selects (SelectAll_test.cpp).
#   ezdxf_select_all.py make <path>
#       writes a drawing (R2000) with a line on layer 0, one on a frozen and one on a locked
#       layer in model space (the current space)
#   ezdxf_select_all.py check <original> <moved> <copied> DX DY
#       compares what MOVE ALL and COPY ALL (by DX,DY) made of the original's current space:
#       what stands on a frozen or locked layer and a layout's own viewport (id 1) stay where they
#       were and have no copy; everything else is moved (MOVE) or has a moved copy beside it (COPY).
# Prints one line per fault and "N faults".
import sys

import ezdxf
from ezdxf.math import Vec3


def make(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("FROZEN").freeze()
    doc.layers.add("LOCKED").lock()
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 0))
    msp.add_line((0, 1), (1, 1), dxfattribs={"layer": "FROZEN"})
    msp.add_line((0, 2), (1, 2), dxfattribs={"layer": "LOCKED"})
    doc.saveas(path)


def current_space(doc):
    if doc.header.get("$TILEMODE", 1) == 0:
        return doc.layouts.active_layout()
    return doc.modelspace()


def left_out(doc, e):
    if e.dxftype() == "VIEWPORT" and e.dxf.get("id", 0) == 1:
        return True
    layer = doc.layers.get(e.dxf.get("layer", "0"))
    return layer is not None and (layer.is_frozen() or layer.is_locked())


def where(e):
    """The points of an entity that a move moves (lines and viewports are enough here)."""
    if e.dxftype() == "LINE":
        return [Vec3(e.dxf.start), Vec3(e.dxf.end)]
    if e.dxftype() == "VIEWPORT":
        return [Vec3(e.dxf.center)]
    return []


def check(original, moved, copied, dx, dy):
    faults = []
    odoc = ezdxf.readfile(original)
    shift = Vec3(dx, dy, 0)
    for how, path in (("MOVE", moved), ("COPY", copied)):
        doc = ezdxf.readfile(path)
        space = current_space(doc)
        entities = list(space)
        for e in current_space(odoc):
            now = doc.entitydb.get(e.dxf.handle)
            if now is None:
                faults.append("%s: %s %s is gone" % (how, e.dxftype(), e.dxf.handle))
                continue
            stays = left_out(odoc, e) or how == "COPY"
            want = [p if stays else p + shift for p in where(e)]
            if not all(a.isclose(b, abs_tol=1e-9) for a, b in zip(where(now), want)):
                faults.append("%s: %s %s on %s stands at %s, not %s" % (how, e.dxftype(), e.dxf.handle, e.dxf.layer,
                                                                       where(now), want))
            if how == "COPY":
                copies = [c for c in entities if c.dxftype() == e.dxftype() and c.dxf.handle != e.dxf.handle and
                          all(a.isclose(b + shift, abs_tol=1e-9) for a, b in zip(where(c), where(e))) and where(e)]
                if left_out(odoc, e) and copies:
                    faults.append("COPY: %s %s on %s was copied" % (e.dxftype(), e.dxf.handle, e.dxf.layer))
                if not left_out(odoc, e) and where(e) and not copies:
                    faults.append("COPY: %s %s on %s has no copy" % (e.dxftype(), e.dxf.handle, e.dxf.layer))
        overall = [e for e in entities if e.dxftype() == "VIEWPORT" and e.dxf.get("id", 0) == 1]
        if any(e.dxftype() == "VIEWPORT" for e in current_space(odoc)) and len(overall) != 1:
            faults.append("%s: %d viewports of id 1 in the layout" % (how, len(overall)))
    for f in faults:
        print(f)
    print("%d faults" % len(faults))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), float(sys.argv[6]))
