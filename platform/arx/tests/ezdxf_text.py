# ezdxf_text.py: drawings whose strings hold any bytes, written through an independent DXF
# writer, and the strings of a drawing as an independent reader shows them; for the text tests
# of the CAD database.
#   ezdxf_text.py make (<file> <encoding> <layer-hex> <text-hex>)...
#       writes for each an R2000 drawing in that code page (a Python codec name: cp1252, cp932
#       ...) with a layer and a text on it whose bytes in the file are the given ones
#       (hexadecimal), even bytes the code page lacks
#   ezdxf_text.py strings (<file> <encoding>)...
#       prints for each file the layer names and texts of the drawing (read in <encoding>, or in
#       the one its header names where that is "-"), one a line, then "END"; strings are shown as a
#       reader must show them: a byte the code page lacks as the character of the same number,
#       in a drawing of an older version "\U+XXXX" and "\M+NXXXX" decoded, "^@".."^_" as control
#       characters and "^ " as a caret; every character beyond ASCII as \uXXXX
import re
import sys

import ezdxf

MBCS_CODEC = {"1": "cp932", "2": "cp950", "3": "cp949", "4": "johab", "5": "cp936"}


def make(path, encoding, layer_hex, text_hex):
    doc = ezdxf.new("R2000")
    doc.encoding = encoding
    doc.layers.new("LAYERPLACEHOLDER")
    doc.modelspace().add_text("TEXTPLACEHOLDER", dxfattribs={"layer": "LAYERPLACEHOLDER", "height": 1})
    doc.saveas(path)
    with open(path, "rb") as f:
        data = f.read()
    data = data.replace(b"LAYERPLACEHOLDER", bytes.fromhex(layer_hex))
    data = data.replace(b"TEXTPLACEHOLDER", bytes.fromhex(text_hex))
    with open(path, "wb") as f:
        f.write(data)


def shown(s, older):
    # surrogateescape keeps a byte the code page lacks as U+DC80..U+DCFF
    s = "".join(chr(ord(c) - 0xDC00) if 0xDC80 <= ord(c) <= 0xDCFF else c for c in s)

    def one(m):
        if m.group(0).startswith("^"):
            c = m.group(1)
            return "^" if c == " " else chr(ord(c) - 0x40)
        if older and m.group(0)[1] in "Uu":
            v = int(m.group(2), 16)
            if v == 0 or 0xD800 <= v <= 0xDFFF:
                return m.group(0)
            return chr(v)
        if older and m.group(0)[1] in "Mm":
            try:
                return bytes.fromhex(m.group(4)).decode(MBCS_CODEC[m.group(3)])
            except (UnicodeDecodeError, LookupError):
                return m.group(0)
        return m.group(0)

    pattern = r"\^([@-_ ])|\\[Uu]\+([0-9A-Fa-f]{4})|\\[Mm]\+([1-5])([0-9A-Fa-f]{4})"
    s = re.sub(pattern, one, s)
    s = "".join("\\x%02x" % ord(c) if ord(c) < 0x20 else c for c in s)
    return s.encode("ascii", "backslashreplace").decode("ascii")


def strings(path, encoding=None):
    doc = ezdxf.readfile(path, encoding=encoding) if encoding else ezdxf.readfile(path)
    older = doc.dxfversion < "AC1021"
    for layer in doc.layers:
        print("LAYER %s" % shown(layer.dxf.name, older))
    for e in doc.modelspace():
        if e.dxftype() == "TEXT":
            print("TEXT %s on %s" % (shown(e.dxf.text, older), shown(e.dxf.layer, older)))
    print("END")


if __name__ == "__main__":
    args = sys.argv[2:]
    if sys.argv[1] == "make":
        for at in range(0, len(args), 4):
            make(*args[at:at + 4])
    else:
        for at in range(0, len(args), 2):
            strings(args[at], None if args[at + 1] == "-" else args[at + 1])
