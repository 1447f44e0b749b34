# ezdxf_codepage.py: drawings of an older format in a code page, written and read by an
# independent reader for the code page tests of the CAD database.
#   ezdxf_codepage.py make <file> <encoding>   writes an R2000 drawing in that code page (cp1252,
#                                              cp1251 or cp1250) whose layer names, texts,
#                                              attributes, group, application and extended data
#                                              hold accented letters, some of them outside the
#                                              code page (written as \U+XXXX; none of those is
#                                              below U+0100, which this writer would write in a
#                                              form of its own)
#   ezdxf_codepage.py strings <file>...        lists every such string of each file, one a line,
#                                              escapes of an older drawing decoded as its reader
#                                              must; a line "END" after each file
import re
import sys

import ezdxf

ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")

WORDS = {
    "cp1252": ["Façade-Öffnungen", "Łódź-Plan", "Größe 1½ m² à 20 €", "Türe", "Fenêtre ñ",
               "Tür-Ä1", "Gruppe Übersicht", "Büro-Æøå", "Ärger € Ł ß"],
    "cp1251": ["Стены-Этаж", "Łazienka-Ж", "Дверь № 5 ё", "Окно", "Őrző ъ", "Д-101 Ő",
               "Группа двери", "Бюро", "Ёлка € Ž"],
    "cp1250": ["Ściany-Żółć", "Façade-ř", "Drzwi łódź ő", "Okno ß", "Ďábel € œ", "Ž-101",
               "Skupina Č", "Biuro-Ą", "Źdźbło Ö"],
}


def make(path, encoding):
    layer1, layer2, text, mtext1, mtext2, attrib, group, app, xdata = WORDS[encoding]
    doc = ezdxf.new("R2000")
    doc.encoding = encoding
    doc.layers.new(layer1)
    doc.layers.new(layer2)
    doc.appids.new(app)
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": layer1})
    line.set_xdata(app, [(1000, xdata), (1070, 7)])
    msp.add_text(text, dxfattribs={"height": 2.5, "insert": (1, 2), "layer": layer2})
    msp.add_mtext(mtext1 + "\\P" + mtext2, dxfattribs={"layer": layer1})
    block = doc.blocks.new("TAG")
    block.add_attdef("MARK", (0, 0), dxfattribs={"height": 0.5, "prompt": mtext2})
    insert = msp.add_blockref("TAG", (20, 20), dxfattribs={"layer": layer1})
    insert.add_auto_attribs({"MARK": attrib})
    doc.groups.new(group).extend([line])
    doc.saveas(path)


def strings(path):
    doc = ezdxf.readfile(path)
    if doc.dxfversion < "AC1021":
        def dec(s):
            return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), s)
    else:
        def dec(s):
            return s
    for layer in doc.layers:
        print("LAYER %s" % dec(layer.dxf.name))
    apps = [dec(a.dxf.name) for a in doc.appids]
    for name in apps:
        print("APPID %s" % name)
    for e in doc.modelspace():
        kind = e.dxftype()
        print("ENTITY %s on %s" % (kind, dec(e.dxf.layer)))
        if kind == "TEXT":
            print("TEXT %s" % dec(e.dxf.text))
        if kind == "MTEXT":
            print("MTEXT %s" % dec(e.text))
        if kind == "INSERT":
            for a in e.attribs:
                print("ATTRIB %s=%s" % (dec(a.dxf.tag), dec(a.dxf.text)))
        if e.xdata:
            for app in e.xdata.data:
                for code, value in e.get_xdata(app):
                    print("XDATA %s %d %s" % (dec(app), code, dec(value) if isinstance(value, str) else value))
    for name, group in doc.groups:
        print("GROUP %s %d" % (dec(name), len(group)))
    for block in doc.blocks:
        for a in block.attdefs():
            print("ATTDEF %s %s" % (dec(a.dxf.tag), dec(a.dxf.prompt)))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        for name in sys.argv[2:]:
            strings(name)
            print("END")
