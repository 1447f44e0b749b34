# table_cells.py: reads a drawing with an independent reader (ezdxf) and lists its table
# entities: "ERRORS <n>" of the audit, then per table "TABLE <rows> <columns>" and one line
# "CELL <row> <column> <text>" per cell.
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    print("ERRORS %d" % len(doc.audit().errors))
    for e in doc.modelspace():
        if e.dxftype() != "ACAD_TABLE":
            continue
        tags = e.xtags.get_subclass("AcDbTable")
        rows = tags.get_first_value(91, 0)
        cols = tags.get_first_value(92, 0)
        print("TABLE %d %d" % (rows, cols))
        index = -1
        for tag in tags:
            if tag.code == 171:
                index += 1
            elif tag.code == 1 and index >= 0 and cols:
                print("CELL %d %d %s" % (index // cols, index % cols, tag.value))


if __name__ == "__main__":
    main(sys.argv[1])
