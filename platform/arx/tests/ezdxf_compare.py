# ezdxf_compare.py: compares a drawing another program wrote with the drawing this system saved
# from it, by an independent reader (ezdxf), for the faithful-container tests.
#   ezdxf_compare.py <original> <saved> <scope> <known-list> [<kind>@<place>=<count>
#                    | xdata+<application> | !<kind>:<attribute>=<detail> ...]
# Every object the original file holds (found by the handle the file gives it) must be in the
# saved file under the same handle, of the same kind, in the same layout or block, with every
# attribute ezdxf reads unchanged: a value the original did not state may come back as its
# default, nothing else. Entities the saved file holds in addition are counted by kind and
# place (LINE@layout:Model=1: one line drawn in model space); the kinds named must be there
# that many times; xdata+<application> names an application whose extended data the system
# adds to objects of the original; !<kind>:<attribute>=<detail> is a difference the caller
# found itself (the doors the plug-in could post), listed and matched like the others. The
# saved file must be read by ezdxf's strict reader, and ezdxf's
# audit and recover must report no errors where the original had none.
#
# Each difference is a line "<path> <version> <kind> <attribute>  <handle>: <detail>"; <scope>
# is "<path>/<version>" (host/R2000). The known-list names the differences the system is known
# to make, one pattern a line: "<fault> <path> <version> <kind> <attribute>", each field a glob
# or a comma-separated list of globs (# starts a comment). The script prints every difference,
# "NEW <difference>" for one no pattern covers, "FIXED <pattern>" for a pattern of this scope
# that covered nothing (so that the list stays exact), "FAULT <name> <count>" for each listed
# fault seen, and ends with status 0 only when there is neither NEW nor FIXED.
import fnmatch
import io
import math
import sys

import ezdxf
from ezdxf import recover
from ezdxf.lldxf.tagger import ascii_tags_loader

POINTER_CODES = set(range(320, 370)) | set(range(390, 400)) | {480, 481, 1005}
# The sections whose records are objects with handles.
OBJECT_SECTIONS = {"TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}
# Applications whose extended data the system may add (its own; named on the command line).
OWN_APPS = set()
# Attributes that name where an object lives rather than what it is: compared as places.
PLACE = {"handle", "owner"}


# ----- reading -----------------------------------------------------------------------------

def stated_handles(path):
    """The handles the file itself gives its objects (group 5, 105 for a DIMSTYLE), and the
    set of those whose record names an owner (group 330; R12 names none)."""
    handles, owned = {}, set()
    kind = current = section = None
    with open(path, "rt", encoding="utf-8", errors="replace") as fp:
        for tag in ascii_tags_loader(fp, skip_comments=True):
            if tag.code == 0:
                kind, current = tag.value, None
                if kind == "SECTION":
                    section = None
            elif tag.code == 2 and kind == "SECTION" and section is None:
                section = tag.value  # the header's variables ($HANDSEED) name no object
            elif kind and section in OBJECT_SECTIONS and current is None and (tag.code == 5 or (tag.code == 105 and kind == "DIMSTYLE")):
                current = tag.value.strip().upper()
                if current:  # an empty handle states none
                    handles[current] = kind
            elif tag.code == 330 and current is not None:
                owned.add(current)
    return handles, owned


def with_seqends(path):
    """The file's text with a SEQEND closing every POLYLINE and INSERT sequence left open, so
    that the rest of a file the strict reader refuses can still be compared."""
    with open(path, "rt", encoding="utf-8", errors="replace") as fp:
        lines = fp.read().split("\n")
    out = []
    open_seq = None  # the layer of an open POLYLINE/INSERT-with-attributes sequence
    i = 0
    while i + 1 < len(lines):
        code, value = lines[i].strip(), lines[i + 1]
        if code == "0":
            name = value.strip()
            if open_seq is not None and name not in ("VERTEX", "ATTRIB", "SEQEND"):
                out += ["  0", "SEQEND", "  8", open_seq]
            if open_seq is not None and name == "SEQEND":
                open_seq = None
            if name in ("POLYLINE", "INSERT"):
                j, layer, follows = i + 2, "0", name == "POLYLINE"
                while j + 1 < len(lines) and lines[j].strip() != "0":
                    if lines[j].strip() == "8":
                        layer = lines[j + 1]
                    if lines[j].strip() == "66" and lines[j + 1].strip() == "1":
                        follows = True
                    j += 2
                open_seq = layer if follows else None
            elif name not in ("VERTEX", "ATTRIB", "SEQEND"):
                open_seq = None
        out += [lines[i], lines[i + 1]]
        i += 2
    return "\n".join(out + lines[i:])


def read_saved(path, faults):
    """The saved drawing as ezdxf reads it; the reader's complaints go to faults."""
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # noqa: BLE001 - any refusal is the fault reported
        faults.append(("FILE", "strict-read", "-", "%s: %s" % (type(e).__name__, e)))
        doc = None
    try:
        rdoc, auditor = recover.readfile(path)
        if auditor.errors:
            faults.append(("FILE", "recover-errors", "-", "; ".join(e.message for e in auditor.errors[:3])))
    except Exception as e:  # noqa: BLE001
        faults.append(("FILE", "recover-read", "-", "%s: %s" % (type(e).__name__, e)))
        rdoc = None
    strict = doc is not None
    if doc is None:
        doc = rdoc
    if doc is None:
        doc, _ = recover.read(io.BytesIO(with_seqends(path).encode("utf-8")))
    return doc, strict


def audit_saved(doc, faults):
    """The strict reader's audit of the saved drawing (it mends what it finds: run it after the
    comparison)."""
    errors = doc.audit().errors
    if errors:
        faults.append(("FILE", "audit-errors", "-", "; ".join(e.message for e in errors[:3])))


def original_errors(path):
    doc = ezdxf.readfile(path)
    _, auditor = recover.readfile(path)
    return len(doc.audit().errors), len(auditor.errors)


# ----- values ------------------------------------------------------------------------------

def snapshot(value, depth=0):
    """A comparable copy of a value: numbers, strings, tuples, lists and dicts of them."""
    if depth > 8:
        return "..."
    if value is None or isinstance(value, (bool, int, float, str, bytes)):
        return value
    if hasattr(value, "__iter__") and type(value).__name__ in ("Vec2", "Vec3", "Vertex"):
        return tuple(float(v) for v in value)
    if isinstance(value, dict):
        return {k: snapshot(v, depth + 1) for k, v in value.items()}
    if isinstance(value, (list, tuple)) or type(value).__name__ in ("VertexArray", "Tags", "array"):
        return [snapshot(v, depth + 1) for v in value]
    fields = {}
    names = getattr(value, "__slots__", None) or list(getattr(value, "__dict__", {}).keys())
    for name in names:
        if name.startswith("_") or name in ("doc", "entity", "dxf"):
            continue
        try:
            fields[name] = snapshot(getattr(value, name), depth + 1)
        except Exception:  # noqa: BLE001 - a property ezdxf cannot answer is left out
            continue
    if not fields and hasattr(value, "__iter__"):
        try:
            return [snapshot(v, depth + 1) for v in value]
        except TypeError:
            pass
    return (type(value).__name__, fields)


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        try:
            return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-9)
        except (TypeError, ValueError):
            return False
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if hasattr(a, "__iter__") and type(a).__name__ in ("Vec2", "Vec3"):
        return same(tuple(a), tuple(b) if hasattr(b, "__iter__") else b)
    return a == b


def short(value):
    text = repr(value)
    return text if len(text) <= 80 else text[:77] + "..."


class Places:
    """Names objects by what they are rather than by handles the reader made up: a layout's
    block by its layout's name, any other block by its name, an object the file did not state
    by its kind."""

    def __init__(self, doc, stated, owned=()):
        self.doc, self.stated, self.owned = doc, stated, owned

    def of(self, handle):
        if not handle or handle == "0":
            return None
        entity = self.doc.entitydb.get(handle)
        if entity is None:
            return "gone:" + handle
        kind = entity.dxftype()
        if kind == "BLOCK_RECORD":
            layout = entity.dxf.get("layout")
            target = self.doc.entitydb.get(layout) if layout else None
            if target is not None and target.dxftype() == "LAYOUT":
                return "layout:" + target.dxf.name
            return "block:" + entity.dxf.name.upper()
        if handle.upper() in self.stated:
            return handle.upper()
        return "made:" + kind


# ----- the comparison ----------------------------------------------------------------------

EXTRAS = {
    "LWPOLYLINE": lambda e: list(e.get_points("xyseb")),
    "POLYLINE": lambda e: [v.dxf.handle for v in e.vertices] + [e.seqend.dxf.handle if e.seqend else None],
    "INSERT": lambda e: [a.dxf.handle for a in e.attribs] + [e.seqend.dxf.handle if e.seqend and e.attribs else None],
    "SPLINE": lambda e: [list(e.control_points), list(e.fit_points), list(e.knots), list(e.weights)],
    "HATCH": lambda e: [e.paths.paths, e.pattern, e.gradient, e.seeds],
    "MPOLYGON": lambda e: [e.paths.paths, e.pattern, e.gradient],
    "MTEXT": lambda e: [e.text, getattr(e, "_columns", None)],
    "LEADER": lambda e: list(e.vertices),
    "MESH": lambda e: [list(e.vertices), list(e.faces), list(e.edges), list(e.creases)],
    "IMAGE": lambda e: list(e.boundary_path),
    "WIPEOUT": lambda e: list(e.boundary_path),
    "PDFUNDERLAY": lambda e: list(e.boundary_path),
    "MLINE": lambda e: e.vertices,
    "MULTILEADER": lambda e: e.context,
    "ATTRIB": lambda e: e.virtual_mtext_entity().text if e.has_embedded_mtext_entity else None,
    "ATTDEF": lambda e: e.virtual_mtext_entity().text if e.has_embedded_mtext_entity else None,
    "VIEWPORT": lambda e: list(e.frozen_layers),
    "GROUP": lambda e: [x.dxf.handle for x in e],
    "XRECORD": lambda e: list(e.tags),
    "3DSOLID": lambda e: e.acis_data or None,
    "REGION": lambda e: e.acis_data or None,
    "BODY": lambda e: e.acis_data or None,
}


def compare_entity(eo, es, places_o, places_s, out):
    kind = eo.dxftype()
    handle = eo.dxf.handle

    def diff(attr, detail):
        out.append((kind, attr, handle, detail))

    if es.dxftype() != kind:
        diff("kind", "%s became %s" % (kind, es.dxftype()))
        return
    attribs_o = eo.dxf.all_existing_dxf_attribs()
    attribs_s = es.dxf.all_existing_dxf_attribs()
    for name in sorted(set(attribs_o) | set(attribs_s)):
        if name == "handle":
            continue
        definition = eo.DXFATTRIBS.get(name)
        pointer = name == "owner" or (definition is not None and definition.code in POINTER_CODES)
        if name in attribs_o:
            vo = attribs_o[name]
            if name in attribs_s:
                vs = attribs_s[name]
            else:
                vs = es.dxf.get_default(name)
        else:
            vs = attribs_s[name]
            vo = eo.dxf.get_default(name)
            if vo is None and not pointer:
                diff(name, "not in the original, saved as %s" % short(vs))
                continue
        if pointer:
            if name == "owner" and handle.upper() not in places_o.owned:
                continue  # the file named no owner: the reader made one up
            if name in attribs_o and (places_o.of(vo) or "").startswith(("gone:", "made:")):
                continue  # a pointer the reader made up where the file had none (an R12 owner)
            if places_o.of(vo) != places_s.of(vs):
                if name not in attribs_o and places_o.stated and vs and not vs.upper() in places_o.stated:
                    continue  # a pointer to an object the saver made where the original had none
                diff(name, "%s -> %s" % (places_o.of(vo), places_s.of(vs)))
        elif not same(vo, vs):
            diff(name, "%s -> %s" % (short(vo), short(vs)))
    if eo.xdata or es.xdata:
        data_o = eo.xdata.data if eo.xdata else {}
        data_s = es.xdata.data if es.xdata else {}
        for app in sorted(set(data_o) | set(data_s)):
            if app not in data_s:
                diff("xdata", "application %s lost" % app)
            elif app not in data_o:
                if app not in OWN_APPS:
                    diff("xdata", "application %s added" % app)
            elif not same(snapshot(list(data_o[app])), snapshot(list(data_s[app]))):
                diff("xdata", "application %s: %s -> %s" % (app, short(list(data_o[app])), short(list(data_s[app]))))
    if eo.appdata:
        for app, tags in eo.appdata.data.items():
            if not es.appdata or app not in es.appdata.data:
                diff("appdata", "%s lost" % app)
            elif not same(snapshot(list(tags)), snapshot(list(es.appdata.data[app]))):
                diff("appdata", "%s changed" % app)
    if eo.has_extension_dict and not es.has_extension_dict:
        diff("xdict", "extension dictionary lost")
    if eo.reactors:
        ro = sorted(places_o.of(h) or "" for h in eo.reactors.get())
        rs = sorted(places_s.of(h) or "" for h in (es.reactors.get() if es.reactors else []))
        if ro != rs:
            diff("reactors", "%s -> %s" % (ro, rs))
    if kind == "DICTIONARY":
        keys_o = {k: places_o.of(v.dxf.handle if hasattr(v, "dxf") else v) for k, v in eo.items()}
        keys_s = {k: places_s.of(v.dxf.handle if hasattr(v, "dxf") else v) for k, v in es.items()}
        for key in sorted(keys_o):
            if key not in keys_s:
                diff("entries", "entry %s lost" % key)
            elif keys_o[key] != keys_s[key]:
                diff("entries", "entry %s: %s -> %s" % (key, keys_o[key], keys_s[key]))
    extra = EXTRAS.get(kind)
    if extra:
        try:
            xo = snapshot(extra(eo))
        except Exception as e:  # noqa: BLE001 - the original always answers
            xo = "error %s" % e
        try:
            xs = snapshot(extra(es))
        except Exception as e:  # noqa: BLE001
            xs = "error %s" % e
        if kind in ("POLYLINE", "INSERT"):
            # A closing SEQEND the original file did not state has a handle its reader made up.
            xo = [h if h is None or h.upper() in places_o.stated else "made" for h in xo]
            xs = [h if h is None or h.upper() in places_o.stated else "made" for h in xs]
        if not same(xo, xs):
            diff("data", "%s -> %s" % (short(xo), short(xs)))


def added_entities(sdoc, stated):
    """{(kind, place): count} of the saved file's entities in a layout that the original had not."""
    places = Places(sdoc, stated)
    counts = {}
    for layout in sdoc.layouts:
        for e in layout:
            if e.dxf.handle.upper() not in stated:
                key = (e.dxftype(), places.of(e.dxf.owner) or "-")
                counts[key] = counts.get(key, 0) + 1
    return counts


def compare(original, saved, expected_added=None, odoc=None):
    """The differences: (kind, attribute, handle, detail) tuples; expected_added maps
    (kind, place) to the number of such entities the saved file should hold in addition. odoc
    is the original as ezdxf read it, where the caller has it (it is only looked at)."""
    out = []
    stated, owned = stated_handles(original)
    if odoc is None:
        odoc = ezdxf.readfile(original)
    faults = []
    sdoc, strict = read_saved(saved, faults)
    places_o = Places(odoc, stated, owned)
    places_s = Places(sdoc, stated)
    for handle, kind in sorted(stated.items(), key=lambda item: int(item[0], 16)):
        eo = odoc.entitydb.get(handle)
        if eo is None or not eo.is_alive:
            continue  # a table head or other structure ezdxf does not keep as an object
        es = sdoc.entitydb.get(handle)
        if es is None or not es.is_alive:
            # Named with the place it had (missing:layout:Sheet-2), so that a list can tell
            # a lost sheet from a lost kind of object.
            place = places_o.of(eo.dxf.get("owner")) if handle in owned else None
            where = ":" + place.replace(" ", "_") if place and ":" in place else ""
            out.append((eo.dxftype(), "missing" + where, handle, "not in the saved file"))
            continue
        compare_entity(eo, es, places_o, places_s, out)
    added = added_entities(sdoc, stated)
    for (kind, place), count in sorted(added.items()):
        print("ADDED %s %s %d" % (kind, place, count))
    for (kind, place), count in sorted((expected_added or {}).items()):
        if added.get((kind, place), 0) != count:
            out.append((kind, "added", "-", "%d in %s, want %d" % (added.get((kind, place), 0), place, count)))
    if strict:
        audit_saved(sdoc, faults)
    if any(attr in ("audit-errors", "recover-errors") for _, attr, _, _ in faults):
        audit_o, recover_o = original_errors(original)  # read only when needed: it takes time
        faults = [f for f in faults if not (f[1] == "audit-errors" and audit_o or f[1] == "recover-errors" and recover_o)]
    return faults + out


# ----- the known differences ----------------------------------------------------------------

def read_known(path):
    patterns = []
    with open(path, "rt", encoding="utf-8") as fp:
        for number, line in enumerate(fp, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 5:
                raise SystemExit("%s:%d: want <fault> <path> <version> <kind> <attribute>" % (path, number))
            patterns.append((number, fields))
    return patterns


def matches(globs, value):
    return any(fnmatch.fnmatchcase(value, g) for g in globs.split(","))


def main(argv):
    original, saved, scope, known = argv[1:5]
    expected, findings = {}, []
    for item in argv[5:]:
        if item.startswith("xdata+"):
            OWN_APPS.add(item[len("xdata+"):])
            continue
        what, detail = item.split("=", 1)
        if item.startswith("!"):
            kind, attr = what[1:].split(":", 1)
            findings.append((kind, attr, "-", detail))
            continue
        kind, place = what.split("@", 1)
        expected[(kind, place)] = int(detail)
    path, version = scope.split("/", 1)
    differences = findings + compare(original, saved, expected)
    patterns = read_known(known)
    used = {number: 0 for number, _ in patterns}
    faults = {}
    new = 0
    for kind, attr, handle, detail in differences:
        line = "%s %s %s %s  %s: %s" % (path, version, kind, attr, handle, detail)
        hit = None
        for number, (fault, p, v, k, a) in patterns:
            if matches(p, path) and matches(v, version) and matches(k, kind) and matches(a, attr):
                hit = (number, fault)
                break
        if hit:
            used[hit[0]] += 1
            faults[hit[1]] = faults.get(hit[1], 0) + 1
            print("KNOWN %s %s" % (hit[1], line))
        else:
            new += 1
            print("NEW %s" % line)
    fixed = 0
    for number, (fault, p, v, k, a) in patterns:
        if matches(p, path) and matches(v, version) and not used[number]:
            fixed += 1
            print("FIXED line %d: %s %s %s %s %s" % (number, fault, p, v, k, a))
    for fault in sorted(faults):
        print("FAULT %s %d" % (fault, faults[fault]))
    print("DIFFERENCES %d NEW %d FIXED %d" % (len(differences), new, fixed))
    return 1 if new or fixed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
