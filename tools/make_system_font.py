#!/usr/bin/env python3
"""Writes winsys/src/system_font.inc, the system font's 256 glyphs, from the X11
bitmap fonts of Debian's xfonts-base (see winsys/src/system_font.NOTICE).

Each byte is taken through code page 1252 to its Unicode character.  The glyphs
come from the 8x16 font, which holds Latin-1 but for the no-break space; the
others (the code page's 0x80-0x9F and 0xA0) from the public-domain misc-fixed
8x13, set on the same baseline.
Bytes that name no printable character get the default glyph, a hollow box.
Run once when the font changes; the output is committed, so builds need none
of this.

    tools/make_system_font.py [/usr/share/fonts/X11/misc] > winsys/src/system_font.inc
"""
import gzip
import struct
import sys
import unicodedata

PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1, 2, 4, 8
PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 0x20, 0x100
CELL_W, CELL_H = 8, 16
DEFAULT_CHAR = 0x7F


class Pcf:
    def __init__(self, path):
        self.data = gzip.open(path).read()
        if self.data[:4] != b"\x01fcp":
            sys.exit(f"{path}: not a PCF font")
        count = struct.unpack("<I", self.data[4:8])[0]
        self.tables = {}
        for i in range(count):
            kind, fmt, _, offset = struct.unpack("<IIII", self.data[8 + 16 * i : 24 + 16 * i])
            self.tables[kind] = offset
        self._read_accelerators()
        self._read_metrics()
        self._read_bitmaps()
        self._read_encodings()

    def _table(self, kind):
        offset = self.tables[kind]
        fmt = struct.unpack("<I", self.data[offset : offset + 4])[0]
        return fmt, ">" if fmt & 4 else "<", offset + 4

    def _read_accelerators(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        _, e, p = self._table(kind)
        self.ascent, self.descent = struct.unpack(e + "ii", self.data[p + 8 : p + 16])

    def _read_metrics(self):
        fmt, e, p = self._table(PCF_METRICS)
        self.metrics = []
        if fmt & 0x100:  # compressed: unsigned bytes biased by 0x80
            n = struct.unpack(e + "H", self.data[p : p + 2])[0]
            p += 2
            for i in range(n):
                v = [b - 0x80 for b in self.data[p + 5 * i : p + 5 * i + 5]]
                self.metrics.append(tuple(v))
        else:
            n = struct.unpack(e + "I", self.data[p : p + 4])[0]
            p += 4
            for i in range(n):
                v = struct.unpack(e + "hhhhhH", self.data[p + 12 * i : p + 12 * i + 12])
                self.metrics.append(v[:5])

    def _read_bitmaps(self):
        fmt, e, p = self._table(PCF_BITMAPS)
        n = struct.unpack(e + "I", self.data[p : p + 4])[0]
        p += 4
        self.offsets = struct.unpack(e + "%dI" % n, self.data[p : p + 4 * n])
        p += 4 * n
        sizes = struct.unpack(e + "4I", self.data[p : p + 16])
        p += 16
        self.pad = 1 << (fmt & 3)
        self.msbit = bool(fmt & 8)
        self.bits = self.data[p : p + sizes[fmt & 3]]

    def _read_encodings(self):
        _, e, p = self._table(PCF_BDF_ENCODINGS)
        min_col, max_col, min_row, max_row, _ = struct.unpack(e + "5H", self.data[p : p + 10])
        p += 10
        cols = max_col - min_col + 1
        count = cols * (max_row - min_row + 1)
        glyphs = struct.unpack(e + "%dH" % count, self.data[p : p + 2 * count])
        self.encoding = {}
        for i, g in enumerate(glyphs):
            if g != 0xFFFF:
                self.encoding[((min_row + i // cols) << 8) | (min_col + i % cols)] = g

    def rows(self, code):
        """The glyph of code as CELL_H rows of CELL_W bits (bit 7 the left column),
        on this font's baseline moved to the 16-pixel cell's; None if absent."""
        g = self.encoding.get(code)
        if g is None:
            return None
        left, right, width, ascent, descent = self.metrics[g]
        if width != CELL_W:
            sys.exit(f"U+{code:04X} is {width} pixels wide")
        stride = ((right - left + 7) // 8 + self.pad - 1) // self.pad * self.pad
        out = [0] * CELL_H
        top = CELL_ASCENT - ascent
        for y in range(ascent + descent):
            row = self.bits[self.offsets[g] + y * stride : self.offsets[g] + (y + 1) * stride]
            for x in range(right - left):
                byte = row[x // 8]
                bit = (byte >> (7 - x % 8)) if self.msbit else (byte >> (x % 8))
                if bit & 1:
                    col = left + x
                    cy = top + y
                    if not (0 <= col < CELL_W and 0 <= cy < CELL_H):
                        sys.exit(f"U+{code:04X} leaves the cell")
                    out[cy] |= 0x80 >> col
        return out


def box():
    return [0] * 2 + [0x7E] + [0x42] * 10 + [0x7E] + [0] * 2


def main(folder):
    global CELL_ASCENT
    tall = Pcf(f"{folder}/8x16.pcf.gz")
    if tall.ascent + tall.descent != CELL_H:
        sys.exit("8x16 is not 16 pixels high")
    CELL_ASCENT = tall.ascent
    small = Pcf(f"{folder}/8x13.pcf.gz")
    print("// Generated by tools/make_system_font.py from the X11 fonts 8x16 and 8x13")
    print("// (notices in system_font.NOTICE); do not edit.  One glyph a byte of code")
    print("// page 1252, 16 rows top down, bit 7 the left column.")
    print(f"constexpr int kSystemFontAscent = {tall.ascent};")
    print(f"constexpr int kSystemFontDescent = {tall.descent};")
    print(f"constexpr unsigned char kSystemFontDefaultChar = 0x{DEFAULT_CHAR:02X};")
    print("constexpr unsigned char kSystemFontGlyphs[256][16] = {")
    for byte in range(256):
        try:
            ch = bytes([byte]).decode("cp1252")
        except UnicodeDecodeError:
            ch = None
        rows = None
        name = "no character"
        if ch is not None and unicodedata.category(ch) != "Cc":
            code = ord(ch)
            name = f"U+{code:04X} {unicodedata.name(ch, '')}".rstrip()
            rows = tall.rows(code) if code in tall.encoding else small.rows(code)
            if rows is None:
                sys.exit(f"no glyph for {name}")
        if rows is None:
            rows = box()
        hexrows = ", ".join(f"0x{r:02X}" for r in rows)
        print(f"    {{{hexrows}}}, // 0x{byte:02X} {name}")
    print("};")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/X11/misc")
