# drawing_check.py: reads a drawing written by the host with an independent DXF reader (ezdxf),
# audits it and lists what the drawing layer keeps in it, one fact a line:
#   ERRORS <n>, CLASS <dxf name> <class name> <application>, OBJECT <dxf type> <n>,
#   ENTRY <dictionary> <key>, XDATA <handle> <code> <value>, XDICT <handle> <key>
import collections
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("ERRORS %d" % len(auditor.errors))
    for e in auditor.errors:
        print("ERROR %s" % e.message)
    for c in doc.classes.classes.values():
        print("CLASS %s %s %s" % (c.dxf.name, c.dxf.cpp_class_name, c.dxf.app_name))
    counts = collections.Counter(o.dxftype() for o in doc.objects)
    for name in sorted(counts):
        print("OBJECT %s %d" % (name, counts[name]))
    root = doc.rootdict
    for key in root.keys():
        value = root[key]
        if hasattr(value, "keys"):
            for sub in value.keys():
                print("ENTRY %s %s" % (key, sub))
    for e in doc.modelspace():
        if e.has_xdata("Tessaplan"):
            for code, value in e.get_xdata("Tessaplan"):
                print("XDATA %s %d %s" % (e.dxf.handle, code, value))
        if e.has_extension_dict:
            for key in e.get_extension_dict().keys():
                print("XDICT %s %s" % (e.dxf.handle, key))


if __name__ == "__main__":
    main(sys.argv[1])
