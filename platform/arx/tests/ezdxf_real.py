# ezdxf_real.py: checks what the host made of drawings other programs wrote (the real drawings
# of shared/drawings/real, copied by the test into a scratch folder) with an independent reader
# (ezdxf), many drawings in one process.
#   ezdxf_real.py <folder> <allowed-list> <name>...
# For each name the folder holds <name>.dwg (the original) and either <name>.refused (the
# host's reason for refusing it) or what the host made of it:
#   <name>-save1.dwg, <name>-save2.dwg   the drawing saved with no change, and saved again;
#   <name>-move-move.dwg, <name>-move-copy.dwg   MOVE ALL and COPY ALL (by 3,-2), saved;
#   <name>-erase.dwg   ERASE ALL, saved;
#   <name>-<move|turn|scale|mirror>-api.dwg (.txt)   every model-space entity transformed
#       through the entity's transform (see ezdxf_geometry.py), saved.
# Checks, each a name in the allowed list:
#   keep    every save is read by ezdxf's strict reader, its audit finds nothing (for a drawing
#           older than R2000 whatever the original's audit found), and every object of the
#           original is found by handle with its attributes unchanged (ezdxf_compare.py);
#   exact   for a drawing of R2000 or later, the first save compared with the original record
#           by record, group by group, as text (line ends, header variables, record order);
#   second  the second save compared with the first the same way;
#   move, copy, translate, turn, scale, mirror   each entity stands where ezdxf's own transform
#           puts it (ezdxf_geometry.py): MOVE ALL, COPY ALL, and the entity's transform by each
#           matrix; an entity the host's transform refused is skipped and named, and so is one
#           ALL leaves out (on a frozen or a locked layer) for MOVE ALL and COPY ALL;
#   erase   after ERASE ALL no group of the save links to an object the original held and the
#           save holds no more (read from the files' text: ezdxf_links.py dangling; a draw
#           order, a block record's references, reactors), no model-space entity ALL selects
#           is left, and the save is read as for keep (strict reader, audit);
#   refused the host refused the drawing.
# A drawing whose handles ezdxf does not read (an R12 drawing without them, or with them after
# the layer) or that ezdxf cannot read is compared in order instead of by handle, and its
# transforms against ezdxf's transform of the host's save with no change (which has the handles
# the host gave).
# Each difference has a key: "<check> <name> <what>" (what: KIND:attribute for keep,
# class:TYPE for exact and second, KIND:feature for the geometry). The allowed list holds the
# differences known today, one line each:
#   <names> <check> <what>  # <reason>
# <names> and <what> are globs or comma-separated lists of globs; every line needs its reason.
# A difference no line allows is NEW; a line that names a drawing of this run and allowed
# nothing of it is FIXED (so that the list stays exact: take the drawing off the line). Prints a
# summary line per drawing (DRAWING ...) and ends with status 0 only without NEW and FIXED.
import fnmatch
import os
import re
import sys

import ezdxf
from ezdxf import recover

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ezdxf_compare  # noqa: E402
import ezdxf_geometry  # noqa: E402
import ezdxf_links  # noqa: E402

# (check, transform, how): MOVE ALL and COPY ALL, and the entity's transform of each matrix.
GEOMETRY = [("move", "move", "move"), ("copy", "move", "copy"), ("translate", "move", "api"),
            ("turn", "turn", "api"), ("scale", "scale", "api"), ("mirror", "mirror", "api")]
CHECKS = ["refused", "keep", "exact", "second"] + [g[0] for g in GEOMETRY] + ["erase"]


# ----- text records ------------------------------------------------------------------------

class Text:
    """A drawing as written: its line end, header variables, records by handle (the groups as
    (code, value) text pairs) and their order per section, and the other sections' groups."""

    def __init__(self, path):
        with open(path, "rb") as fp:
            data = fp.read()
        self.crlf = b"\r\n" in data[:200]
        lines = data.decode("utf-8", errors="surrogateescape").split("\n")
        lines = [l[:-1] if l.endswith("\r") else l for l in lines]
        self.header, self.records, self.order, self.sections = {}, {}, {}, {}
        section, record, var = None, None, None
        i = 0
        while i + 1 < len(lines):
            code, value = lines[i], lines[i + 1]
            c = code.strip()
            i += 2
            if c == "0" and value.strip() == "SECTION" and i + 1 < len(lines):
                section, record, var = lines[i + 1].strip(), None, None
                i += 2
                continue
            if c == "0" and value.strip() in ("ENDSEC", "EOF"):
                section, record = None, None
                continue
            if section == "HEADER":
                if c == "9":
                    var = value.strip()
                    self.header[var] = []
                elif var:
                    self.header[var].append((code, value))
                continue
            if section in ("TABLES", "BLOCKS", "ENTITIES", "OBJECTS"):
                if c == "0":
                    record = None
                    if i + 1 < len(lines) and lines[i].strip() in ("5", "105"):
                        handle = lines[i + 1].strip().upper()
                        record = self.records[handle] = (value.strip(), [])
                        self.order.setdefault(section, []).append(handle)
                        i += 2
                    continue
                if record is not None:
                    record[1].append((code, value))
                continue
            if section:
                self.sections.setdefault(section, []).append((code, value))

    @staticmethod
    def version(path):
        with open(path, "rt", encoding="utf-8", errors="replace") as fp:
            head = fp.read(4000)
        m = re.search(r"\$ACADVER\s*\r?\n\s*1\s*\r?\n\s*(AC\d{4})", head)
        return m.group(1) if m else ""


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def kind_of_change(a, b):
    """How two lists of groups differ: None (not at all), "padding" (only spaces around values
    or codes), "number-form" (numbers written otherwise, the same numbers), "order" (the same
    groups in another order), or "values"."""
    if a == b:
        return None
    if len(a) == len(b):
        worst = None
        for (ca, va), (cb, vb) in zip(a, b):
            if ca.strip() != cb.strip():
                worst = "values"
                break
            if va == vb:
                continue
            if va.strip() == vb.strip():
                worst = worst or "padding"
                continue
            na, nb = number(va), number(vb)
            if na is not None and nb is not None and na == nb:
                worst = "number-form"
                continue
            worst = "values"
            break
        if worst != "values":
            return worst
    strip = lambda gs: sorted((c.strip(), v.strip()) for c, v in gs)  # noqa: E731
    return "order" if strip(a) == strip(b) else "values"


def text_differences(before, after):
    """(what, detail) of every way `after` (a save) differs from `before` as text."""
    out = []
    if before.crlf != after.crlf:
        out.append(("line-ends", "%s -> %s" % ("CR LF" if before.crlf else "LF", "CR LF" if after.crlf else "LF")))
    for var in sorted(set(before.header) | set(after.header)):
        if var not in after.header:
            out.append(("header-lost:" + var, ""))
        elif var not in before.header:
            out.append(("header-added:" + var, ""))
        else:
            how = kind_of_change(before.header[var], after.header[var])
            if how:
                out.append(("header-%s:%s" % (how, var), "%s -> %s" % (before.header[var], after.header[var])))
    for handle, (kind, groups) in before.records.items():
        if handle not in after.records:
            out.append(("missing:" + kind, handle))
            continue
        skind, sgroups = after.records[handle]
        if skind != kind:
            out.append(("kind:" + kind, "%s %s became %s" % (kind, handle, skind)))
            continue
        how = kind_of_change(groups, sgroups)
        if how:
            out.append(("%s:%s" % (how, kind), "%s %s" % (handle, first_difference(groups, sgroups))))
    for handle, (kind, _) in after.records.items():
        if handle not in before.records:
            out.append(("new:" + kind, handle))
    for section, handles in before.order.items():
        kept = set(after.records)
        mine = [h for h in handles if h in kept]
        theirs = [h for h in after.order.get(section, []) if h in before.records]
        if mine != theirs:
            out.append(("record-order:" + section, ""))
    for section in sorted(set(before.sections) | set(after.sections)):
        how = kind_of_change(before.sections.get(section, []), after.sections.get(section, []))
        if how:
            out.append(("section-%s:%s" % (how, section), ""))
    return out


def first_difference(a, b):
    i = 0
    while i < len(a) and i < len(b) and a[i] == b[i]:
        i += 1
    ga = "%s=%r" % (a[i][0].strip(), a[i][1]) if i < len(a) else "end"
    gb = "%s=%r" % (b[i][0].strip(), b[i][1]) if i < len(b) else "end"
    return "group %d: %s -> %s" % (i, ga, gb)


# ----- the checks --------------------------------------------------------------------------

def strict_readable(path):
    try:
        ezdxf.readfile(path)
        return True
    except Exception:  # noqa: BLE001 - any refusal
        return False


def handleless(original):
    """Whether the original leaves handles out (an R12 drawing without them): its objects are
    then compared in the order they stand in, not by handle."""
    stated, _ = ezdxf_compare.stated_handles(original)
    return not any(kind not in ("TABLE", "BLOCK", "ENDBLK") for kind in stated.values())


def by_order(original, old):
    """Whether the original's objects are compared in order rather than by handle: it gives
    none, or (older than R2000) ezdxf does not read the ones it gives (handles after the layer)
    or reads the drawing not at all."""
    if handleless(original):
        return True
    if not old:
        return False
    try:
        doc = ezdxf.readfile(original)
    except Exception:  # noqa: BLE001
        return True
    stated, _ = ezdxf_compare.stated_handles(original)
    return any(e.dxf.handle.upper() not in stated for e in doc.modelspace())


def read_any(path):
    try:
        return ezdxf.readfile(path)
    except Exception:  # noqa: BLE001 - a drawing the strict reader refuses: as it recovers it
        return recover.readfile(path)[0]


def keep_by_order(original, saved, faults):
    """keep differences of a drawing without handles: each layout's entities of the original
    and of the save, one for one in order."""
    out = []
    try:
        odoc = read_any(original)
    except Exception as e:  # noqa: BLE001 - neither of ezdxf's readers reads it
        return [("original", "unreadable", "-", "ezdxf cannot read the original: %s: %s" % (type(e).__name__, e))]
    sdoc = ezdxf_compare.read_saved(saved, faults)[0]
    po, ps = ezdxf_compare.Places(odoc, {}), ezdxf_compare.Places(sdoc, {})
    for layout in odoc.layouts:
        mine = list(layout)
        theirs = list(sdoc.layouts.get(layout.name)) if layout.name in sdoc.layouts else []
        if len(mine) != len(theirs):
            out.append(("-", "count", layout.name, "%d entities, saved %d" % (len(mine), len(theirs))))
        for eo, es in zip(mine, theirs):
            ezdxf_compare.compare_entity(eo, es, po, ps, out)
    return out


def keep(folder, name, save, old, ordered, odoc=None):
    """keep differences of one save: (what, detail). odoc: the original as ezdxf's strict reader
    read it, where the caller has it."""
    original, saved = os.path.join(folder, name + ".dwg"), os.path.join(folder, name + save)
    out = []
    if not ordered:
        found = ezdxf_compare.compare(original, saved, odoc=odoc)
    else:
        faults = []
        found = keep_by_order(original, saved, faults)
        doc, strict = ezdxf_compare.read_saved(saved, faults)
        if strict:
            ezdxf_compare.audit_saved(doc, faults)
        found = faults + found
    for kind, attr, handle, detail in found:
        out.append(("%s:%s" % (kind, attr), "%s %s" % (handle, detail)))
    if old and not any(what.startswith("FILE:") for what, _ in out):
        # A converted drawing is one ezdxf's audit finds nothing in, whatever the original held.
        try:
            errors = ezdxf.readfile(saved).audit().errors
        except Exception as e:  # noqa: BLE001
            errors = [e]
        if errors:
            out.append(("FILE:audit-errors-converted", "; ".join(getattr(e, "message", str(e)) for e in errors[:3])))
    return out


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def feature(detail):
    """The feature a geometry fault names ("start", "extents", "block part N LINE end")."""
    label = re.split(r"[:(]", detail, 1)[0].strip()
    return re.sub(r"\d+", "N", label.split(",")[0]).strip()


def left_by_all(folder, reference):
    """The handles of the model-space entities ALL leaves out: those on a frozen or a locked
    layer (as CAD programs' ALL does)."""
    path = os.path.join(folder, reference + ".dwg")
    try:
        doc = ezdxf.readfile(path)
    except Exception:  # noqa: BLE001 - as it recovers it
        try:
            doc, _ = recover.readfile(path)
        except Exception:  # noqa: BLE001 - the reference cannot read it: nothing is left out
            return set()
    out = set()
    for e in doc.modelspace():
        try:
            layer = doc.layers.get(e.dxf.get("layer", "0"))
        except Exception:  # noqa: BLE001 - a kind without a layer attribute here
            continue
        if layer is not None and (layer.is_frozen() or layer.is_locked()):
            out.add(e.dxf.handle.upper())
    return out


def geometry(folder, name, transform, how, statuses, reference, left=frozenset()):
    """Faults of one transform: (what, detail); entities the host refused, and those ALL leaves
    out (`left`, for MOVE ALL and COPY ALL), are skipped. The
    reference is the drawing ezdxf transforms: the original, or (for a drawing without handles)
    the host's save of it with no change, whose handles the host's entities have."""
    faults = []
    if reference != name:
        for ext in (".dwg", ".txt"):
            made = os.path.join(folder, "%s-%s-%s%s" % (name, transform, how, ext))
            link = os.path.join(folder, "%s-%s-%s%s" % (reference, transform, how, ext))
            if os.path.exists(made) and not os.path.exists(link):
                os.link(made, link)
    try:
        ezdxf_geometry.check(folder, "%s:%s:%s" % (reference, transform, how), faults)
    except Exception as e:  # noqa: BLE001 - the reference cannot read or move the drawing
        return [("reference:error", "%s: %s" % (type(e).__name__, e))], []
    out, skipped = [], []
    prefix = "%s %s %s: " % (reference, transform, how)
    for fault in faults:
        text = fault[len(prefix):] if fault.startswith(prefix) else fault
        m = re.match(r"(\S+) (\S+): (.*)", text)
        kind, handle, detail = m.groups() if m else ("-", "-", text)
        if how in ("move", "copy") and handle.upper() in left:
            skipped.append("%s %s: ALL leaves it out (on a frozen or a locked layer)" % (kind, handle))
            continue
        # (A refusal of one matrix skips that matrix's checks alone: MOVE ALL and COPY ALL move by
        # the "move" matrix.)
        refusal = statuses.get((transform, handle.upper()))
        if refusal:
            skipped.append("%s %s: the host's transform refused it (%s)" % (kind, handle, refusal))
            continue
        if detail.startswith("refused ("):
            skipped.append("%s %s: %s" % (kind, handle, detail))
            continue
        out.append(("%s:%s" % (kind, feature(detail)), "%s %s" % (handle, detail)))
    return out, skipped


def erased(folder, name, left):
    """erase differences of the save after ERASE ALL: (what, detail)."""
    original, saved = os.path.join(folder, name + ".dwg"), os.path.join(folder, name + "-erase.dwg")
    out = [("link:%s" % kind, "%s %d names %s" % (handle, code, target))
           for kind, handle, code, target in ezdxf_links.dangling_links(original, saved)]
    faults = []
    doc, strict = ezdxf_compare.read_saved(saved, faults)
    if strict:
        ezdxf_compare.audit_saved(doc, faults)
    out += [("%s:%s" % (kind, attr), "%s %s" % (handle, detail)) for kind, attr, handle, detail in faults]
    for e in doc.modelspace() if doc is not None else []:
        if e.dxf.handle.upper() not in left:
            out.append(("left:" + e.dxftype(), e.dxf.handle))
    return out


def refusals(folder, name):
    """{(transform, handle): status} of the entities the host's transform refused (from the API
    runs), and a line naming each with its kind and the transforms."""
    out, named = {}, {}
    for transform in ("move", "turn", "scale", "mirror"):
        path = os.path.join(folder, "%s-%s-api.txt" % (name, transform))
        if not os.path.exists(path):
            continue
        with open(path) as fp:
            for line in fp:
                parts = line.split()
                if len(parts) >= 3 and parts[2] != "eOk":
                    out[(transform, parts[0].upper())] = parts[2]
                    named.setdefault((parts[1], parts[0].upper(), parts[2]), []).append(transform)
    lines = ["SKIPPED %s %s %s: the host's transform refuses it (%s: %s)" % (name, kind, handle, status, ",".join(t))
             for (kind, handle, status), t in sorted(named.items())]
    return out, lines


def check(folder, name):
    """{check: [(what, detail)]} and notes for one drawing."""
    found, notes = {}, []
    refused = os.path.join(folder, name + ".refused")
    if os.path.exists(refused):
        with open(refused, encoding="utf-8", errors="replace") as fp:
            found["refused"] = [("*", fp.read().strip())]
        return found, notes
    version = Text.version(os.path.join(folder, name + ".dwg"))
    old = not (version >= "AC1015")
    ordered = by_order(os.path.join(folder, name + ".dwg"), old)
    odoc = None if ordered else ezdxf.readfile(os.path.join(folder, name + ".dwg"))
    first = keep(folder, name, "-save1.dwg", old, ordered, odoc)
    # A second save of the same bytes as the first has the same differences: it is read once.
    same = same_bytes(os.path.join(folder, name + "-save1.dwg"), os.path.join(folder, name + "-save2.dwg"))
    found["keep"] = first + (list(first) if same else keep(folder, name, "-save2.dwg", old, ordered, odoc))
    if not old:
        found["exact"] = text_differences(Text(os.path.join(folder, name + ".dwg")), Text(os.path.join(folder, name + "-save1.dwg")))
    found["second"] = text_differences(Text(os.path.join(folder, name + "-save1.dwg")), Text(os.path.join(folder, name + "-save2.dwg")))
    for how in ("move", "copy"):
        said = os.path.join(folder, "%s-move-%s.said" % (name, how))
        if os.path.exists(said):
            with open(said, encoding="utf-8", errors="replace") as fp:
                lines = [l.strip() for l in fp if l.strip() and not l.startswith("Command:")]
            notes.append("HOST %s %s ALL: %s" % (name, how.upper(), " / ".join(lines[-3:])))
    statuses, refused = refusals(folder, name)
    notes += refused
    reference = name + "-save1" if ordered else name
    left = left_by_all(folder, reference)
    for check_name, transform, how in GEOMETRY:
        out, skipped = geometry(folder, name, transform, how, statuses, reference, left)
        found.setdefault(check_name, []).extend(out)
        notes += ["SKIPPED %s %s %s %s" % (name, transform, how, s) for s in skipped]
    if os.path.exists(os.path.join(folder, name + "-erase.dwg")):
        found["erase"] = erased(folder, name, left)
    return found, notes


# ----- the allowed list --------------------------------------------------------------------

def read_allowed(path):
    lines = []
    with open(path, "rt", encoding="utf-8") as fp:
        for number_, line in enumerate(fp, 1):
            text, _, reason = line.partition("#")
            fields = text.split()
            if not fields:
                continue
            if len(fields) != 3 or not reason.strip():
                raise SystemExit("%s:%d: want <names> <check> <what>  # <reason>" % (path, number_))
            lines.append((number_, fields))
    return lines


def matches(globs, value):
    return any(fnmatch.fnmatchcase(value, g) for g in globs.split(","))


def main(argv):
    folder, allowed_path, names = argv[1], argv[2], argv[3:]
    allowed = read_allowed(allowed_path)
    new = fixed = 0
    for name in names:
        try:
            found, notes = check(folder, name)
        except Exception as e:  # noqa: BLE001 - one drawing's fault does not end the others' checks
            found, notes = {"keep": [("script:error", "%s: %s" % (type(e).__name__, e))]}, []
        used = {n: 0 for n, _ in allowed}
        summary = []
        for check_name in CHECKS:
            if check_name not in found:
                continue
            if check_name == "refused":
                summary.append("refused: " + found[check_name][0][1].replace("\n", " / ")[-200:])
            counts = {}
            for what, _ in found[check_name]:
                key = what if check_name in ("keep", "refused") else what.split(":")[0] if check_name in ("exact", "second") else what
                counts[key] = counts.get(key, 0) + 1
            if check_name != "refused":
                summary.append("%s=%s" % (check_name, ",".join("%s(%d)" % kv for kv in sorted(counts.items())) if counts else "ok"))
            shown = {}
            for what, detail in found[check_name]:
                what = what.replace(" ", "_")
                hit = next((n for n, (ns, c, w) in allowed if c == check_name and matches(ns, name) and matches(w, what)), None)
                if hit is None:
                    new += 1
                    shown[what] = shown.get(what, 0) + 1
                    if shown[what] <= 3:  # a few of each kind: the rest are alike
                        print("NEW %s %s %s  %s" % (check_name, name, what, detail))
                else:
                    used[hit] += 1
            for what, count in sorted(shown.items()):
                if count > 3:
                    print("NEW %s %s %s  (%d in all)" % (check_name, name, what, count))
        for n, count in sorted(used.items()):
            if count:
                print("ALLOWED line %d: %s %d" % (n, name, count))
        for n, (ns, c, w) in allowed:
            if matches(ns, name) and c in found and not used[n]:
                fixed += 1
                print("FIXED line %d: %s %s %s (take %s off the line)" % (n, ns, c, w, name))
        for note in notes:
            print(note)
        print("DRAWING %s %s" % (name, " ".join(summary)))
    print("NEW %d FIXED %d" % (new, fixed))
    return 1 if new or fixed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
