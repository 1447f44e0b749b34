# ezdxf_owned.py: the reference for what a copy owns (OwnedCopies_test.cpp): COPY of objects that
# own others (an image its definition's reactor, a text its extension dictionary of fields, a
# field its child fields), then ERASE of the originals.
#   ezdxf_owned.py make <path>
#       writes a drawing (R2000) of two images of one image definition and prints the handle of
#       the first image
#   ezdxf_owned.py owners <path>
#       prints the handles of the model-space entities that own objects (an extension dictionary,
#       or objects their hard-owner groups 360-369 name), one a line
#   ezdxf_owned.py check <original> <copied> <erased>
#       <copied> is the original after a COPY, saved; <erased> that after an ERASE of originals,
#       saved. For each save: ezdxf's audit finds nothing the original did not have; no object is
#       owned by two objects, and each object a hard-owner group names has that object as its
#       owner (read from the file's text, not through ezdxf); every object a copy owns, at any
#       depth, is one of its own (none of the original drawing's); each image's reactor names it
#       as its owner and is listed by the image's definition, whose reactors are all in the
#       drawing (what the original already had otherwise is not counted). In <erased>, the copies and what they own name no object that the erasure took
#       away.
# Prints one line per fault and "N faults".
import sys

import ezdxf

POINTER_CODES = set(range(330, 370)) | set(range(390, 400)) | {480, 481}
HARD_OWNER_CODES = set(range(360, 370))


def make(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    definition = doc.add_image_def(filename="plan.png", size_in_pixel=(64, 32))
    first = msp.add_image(definition, insert=(0, 0), size_in_units=(6.4, 3.2))
    msp.add_image(definition, insert=(10, 0), size_in_units=(6.4, 3.2))
    msp.add_line((0, -2), (10, -2))
    doc.saveas(path)
    print(first.dxf.handle)


class Record:
    def __init__(self, kind):
        self.kind = kind
        self.handle = None
        self.owner = None
        self.reactors = []
        self.xdict = None
        self.body = []  # (code, value) after the header


def records(path):
    """The records of a drawing's text by handle: each with its owner, reactors, extension
    dictionary and the groups after its header, as the file writes them."""
    with open(path, "rb") as fp:
        lines = fp.read().decode("utf-8", errors="surrogateescape").splitlines()
    pairs = []
    for i in range(0, len(lines) - 1, 2):
        pairs.append((int(lines[i].strip()), lines[i + 1].strip()))
    out = {}
    record = None
    header = False
    brace = None
    for code, value in pairs:
        if code == 0:
            # The header's variables are no record (its $HANDSEED is no handle).
            record = None if value == "SECTION" else Record(value)
            header = True
            brace = None
            continue
        if record is None:
            continue
        if code in (5, 105) and record.handle is None:
            record.handle = value.upper()
            out[record.handle] = record
            continue
        if header and code == 102:
            brace = None if value == "}" else value
            continue
        if header and brace == "{ACAD_REACTORS" and code == 330:
            record.reactors.append(value.upper())
            continue
        if header and brace == "{ACAD_XDICTIONARY" and code == 360:
            record.xdict = value.upper()
            continue
        if header and brace is None and code == 330 and record.owner is None:
            record.owner = value.upper()
            continue
        if brace is None:
            header = False
        record.body.append((code, value.upper() if code in POINTER_CODES else value))
    return out


def owned(record):
    """The handles a record owns: its extension dictionary and its hard-owner groups."""
    out = [record.xdict] if record.xdict else []
    out += [v for c, v in record.body if c in HARD_OWNER_CODES and v not in ("0", "")]
    return out


def tree(recs, handle):
    """The handles an object owns, at any depth (each once)."""
    seen, todo = [], list(owned(recs[handle])) if handle in recs else []
    while todo:
        h = todo.pop()
        if h in seen:
            continue
        seen.append(h)
        if h in recs:
            todo.extend(owned(recs[h]))
    return seen


def ownership_faults(recs):
    faults = []
    holders = {}
    for h, r in recs.items():
        for t in owned(r):
            holders.setdefault(t, []).append(h)
    for t, hs in sorted(holders.items()):
        if len(set(hs)) > 1:
            faults.append("%s is owned by %s" % (t, " and ".join(sorted(set(hs)))))
        elif t in recs and recs[t].owner != hs[0]:
            faults.append("%s %s, owned by %s, names %s as its owner" % (recs[t].kind, t, hs[0], recs[t].owner))
    return faults


def audit_count(doc):
    """What ezdxf's audit finds. A group whose entities were all erased stays as an empty group
    (a drawing may hold one), which the audit removes: that is not counted."""
    auditor = doc.audit()
    found = [e.message for e in auditor.errors] + [f.message for f in auditor.fixes]
    found = [m for m in found if not m.startswith("Removed empty group")]
    return len(found), found


def entity_handles(recs, doc):
    return {e.dxf.handle.upper() for e in doc.entitydb.values() if e.is_alive and hasattr(e, "get_layout")}


def image_faults(doc, recs):
    faults = []
    for image in doc.entitydb.query("IMAGE"):
        h = image.dxf.handle.upper()
        reactor = image.dxf.get("image_def_reactor_handle", "0").upper()
        r = recs.get(reactor)
        if r is None or r.kind != "IMAGEDEF_REACTOR":
            faults.append("IMAGE %s names the reactor %s, which is no image definition's reactor" % (h, reactor))
            continue
        if r.owner != h:
            faults.append("IMAGE %s: its reactor %s names %s as its owner" % (h, reactor, r.owner))
        definition = recs.get(image.dxf.get("image_def_handle", "0").upper())
        if definition is None:
            faults.append("IMAGE %s names no image definition" % h)
        elif reactor not in definition.reactors:
            faults.append("IMAGE %s: its definition %s does not list its reactor %s" % (h, definition.handle, reactor))
    for definition in [r for r in recs.values() if r.kind == "IMAGEDEF"]:
        for reactor in definition.reactors:
            if reactor not in recs:
                faults.append("IMAGEDEF %s lists the reactor %s, which is not in the drawing" % (definition.handle, reactor))
    return faults


def names(record):
    out = list(record.reactors) + ([record.owner] if record.owner else [])
    out += [v for c, v in record.body if c in POINTER_CODES and v not in ("0", "")]
    return out


def check(original, copied, erased):
    faults = []
    first = ezdxf.readfile(original)
    before, _ = audit_count(first)
    orig = records(original)
    was = set(orig)
    known = set(ownership_faults(orig)) | set(image_faults(first, orig))
    copies = []
    for label, path in (("COPY", copied), ("ERASE", erased)):
        doc = ezdxf.readfile(path)
        n, messages = audit_count(doc)
        if n > before:
            faults.append("%s: the audit finds %d, the original's %d: %s" % (label, n, before, "; ".join(messages)))
        recs = records(path)
        faults += ["%s: %s" % (label, f) for f in ownership_faults(recs) if f not in known]
        faults += ["%s: %s" % (label, f) for f in image_faults(doc, recs) if f not in known]
        new = sorted(h for h in entity_handles(recs, doc) if h not in was and h in recs)
        if label == "COPY":
            copies = [h for h in new if owned(recs[h])]
            copied_recs = recs
        for h in new:
            for t in tree(recs, h):
                if t in was:
                    faults.append("%s: the copy %s %s owns %s %s of the original" %
                                  (label, recs[h].kind, h, orig[t].kind, t))
        if label == "ERASE":
            for h in copies:
                if h not in recs:
                    faults.append("ERASE: the copy %s is gone" % h)
                    continue
                for o in [h] + tree(recs, h):
                    if o not in recs:
                        faults.append("ERASE: %s, which the copy %s owns, is gone" % (o, h))
                        continue
                    for t in names(recs[o]):
                        if t in copied_recs and t not in recs:
                            faults.append("ERASE: %s %s (of the copy %s) names %s %s, which is no more" %
                                          (recs[o].kind, o, h, copied_recs[t].kind, t))
    print("COPIES THAT OWN %d" % len(copies))
    for f in faults:
        print(f)
    print("%d faults" % len(faults))


def owners(path):
    doc = ezdxf.readfile(path)
    recs = records(path)
    for e in doc.modelspace():
        h = e.dxf.handle.upper()
        if h in recs and owned(recs[h]):
            print(h)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "owners":
        owners(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4])
