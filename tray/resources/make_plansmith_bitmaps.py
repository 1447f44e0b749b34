#!/usr/bin/env python3
# make_plansmith_bitmaps.py: draws the tray program's small bitmaps with nothing but the
# standard library: the keynote tree's five 16 x 16 images (white is their mask colour, so
# the background stays pure white and no drawn pixel is white) and the main panel's five
# 19 x 19 pictures above its buttons (on the dialog's button-face grey).
# Run from anywhere: python3 tray/resources/make_plansmith_bitmaps.py
import os
import struct
import zlib

WHITE = (255, 255, 255)
FACE = (240, 240, 240)
INK = (40, 40, 40)
PAPER = (250, 250, 236)
NOTE = (255, 226, 120)
NOTE_EDGE = (176, 132, 24)
BLUE = (32, 88, 200)
BLUE_DARK = (16, 48, 128)
GREEN = (40, 150, 70)
GREEN_DARK = (20, 90, 40)
RED = (208, 32, 32)
GREY = (150, 150, 150)
GREY_DARK = (96, 96, 96)
SELECT = (0, 120, 215)
FOLDER = (232, 184, 64)
FOLDER_DARK = (150, 110, 20)


class Canvas:
    def __init__(self, size, background):
        self.size = size
        self.px = [[background] * size for _ in range(size)]

    def box(self, left, top, right, bottom, colour):
        """Fills the pixels with left <= x < right and top <= y < bottom."""
        for y in range(max(top, 0), min(bottom, self.size)):
            for x in range(max(left, 0), min(right, self.size)):
                self.px[y][x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.box(left, top, right, top + 1, colour)
        self.box(left, bottom - 1, right, bottom, colour)
        self.box(left, top, left + 1, bottom, colour)
        self.box(right - 1, top, right, bottom, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.box(x, y, x + 1, y + 1, colour)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for x in range(self.size) for v in self.px[y][x]) for y in range(self.size))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        out = b"\x89PNG\r\n\x1a\n"
        out += chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 2, 0, 0, 0))
        out += chunk(b"IDAT", zlib.compress(raw, 9))
        out += chunk(b"IEND", b"")
        return out


# The tree's images: a closed book for a division, an open folder for a section, a note for a
# keynote (framed in the highlight colour when selected, crossed out when not mapped).
def book(colour, dark):
    c = Canvas(16, WHITE)
    c.box(3, 2, 13, 14, colour)
    c.frame(3, 2, 13, 14, dark)
    c.box(4, 12, 13, 13, PAPER)
    c.box(5, 2, 6, 12, dark)
    c.box(7, 5, 11, 6, PAPER)
    c.box(7, 7, 11, 8, PAPER)
    return c


def folder():
    c = Canvas(16, WHITE)
    c.box(1, 4, 7, 6, FOLDER_DARK)
    c.box(1, 5, 15, 14, FOLDER)
    c.frame(1, 5, 15, 14, FOLDER_DARK)
    c.box(2, 7, 14, 8, FOLDER_DARK)
    return c


def note(edge):
    c = Canvas(16, WHITE)
    c.box(2, 2, 14, 14, NOTE)
    c.frame(2, 2, 14, 14, edge)
    for y in (5, 8, 11):
        c.box(4, y, 12, y + 1, NOTE_EDGE)
    return c


def selected_note():
    c = note(SELECT)
    c.frame(1, 1, 15, 15, SELECT)
    return c


def unmapped_note():
    c = Canvas(16, WHITE)
    c.box(2, 2, 14, 14, (236, 236, 236))
    c.frame(2, 2, 14, 14, GREY_DARK)
    for y in (5, 8, 11):
        c.box(4, y, 12, y + 1, GREY)
    c.line(3, 3, 12, 12, RED)
    c.line(4, 3, 13, 12, RED)
    c.line(12, 3, 3, 12, RED)
    c.line(13, 3, 4, 12, RED)
    return c


# The panel's pictures: a folder (project), a stack of pages (specifications), a table
# (schedule), a ruled sheet with a pencil (worksheets), an open book (catalogue).
def project():
    c = Canvas(19, FACE)
    c.box(2, 4, 9, 7, FOLDER_DARK)
    c.box(2, 6, 17, 16, FOLDER)
    c.frame(2, 6, 17, 16, FOLDER_DARK)
    c.box(3, 8, 16, 9, FOLDER_DARK)
    return c


def specifications():
    c = Canvas(19, FACE)
    for off in (4, 2, 0):
        c.box(3 + off, 1 + off, 13 + off, 15 + off, PAPER)
        c.frame(3 + off, 1 + off, 13 + off, 15 + off, GREY_DARK)
    for y in (4, 6, 8, 10, 12):
        c.box(5, y, 11, y + 1, BLUE)
    return c


def schedule():
    c = Canvas(19, FACE)
    c.box(2, 3, 17, 16, PAPER)
    c.box(2, 3, 17, 6, GREEN)
    c.frame(2, 3, 17, 16, GREEN_DARK)
    for y in (9, 12):
        c.box(2, y, 17, y + 1, GREEN_DARK)
    for x in (7, 12):
        c.box(x, 3, x + 1, 16, GREEN_DARK)
    return c


def worksheets():
    c = Canvas(19, FACE)
    c.box(2, 2, 14, 17, PAPER)
    c.frame(2, 2, 14, 17, GREY_DARK)
    for y in (5, 8, 11, 14):
        c.box(4, y, 12, y + 1, BLUE)
    c.line(16, 4, 9, 15, FOLDER_DARK)
    c.line(17, 5, 10, 16, FOLDER)
    c.box(9, 15, 10, 17, INK)
    return c


def catalogue():
    c = Canvas(19, FACE)
    c.box(1, 4, 9, 15, PAPER)
    c.box(10, 4, 18, 15, PAPER)
    c.frame(1, 4, 9, 15, BLUE_DARK)
    c.frame(10, 4, 18, 15, BLUE_DARK)
    c.box(9, 4, 10, 16, BLUE_DARK)
    c.box(1, 15, 18, 16, BLUE)
    for y in (7, 9, 11):
        c.box(3, y, 8, y + 1, GREY)
        c.box(11, y, 16, y + 1, GREY)
    return c


FILES = {
    "KeynoteDivision.png": book(BLUE, BLUE_DARK),
    "KeynoteSection.png": folder(),
    "Keynote.png": note(NOTE_EDGE),
    "KeynoteSelected.png": selected_note(),
    "KeynoteNotMapped.png": unmapped_note(),
    "PanelProject.png": project(),
    "PanelSpecifications.png": specifications(),
    "PanelSchedule.png": schedule(),
    "PanelWorkSheets.png": worksheets(),
    "PanelCatalogue.png": catalogue(),
}


def main():
    folder_path = os.path.dirname(os.path.abspath(__file__))
    for name, canvas in FILES.items():
        with open(os.path.join(folder_path, name), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
