#!/usr/bin/python3
"""Writes the tiny seed fonts of the font program fuzz harnesses into fuzz/seeds/.

TrueType and OpenType-CFF seeds are built with fontTools; the Type 1 seeds are written here byte by byte
(eexec and charstring encryption included) so that they exercise flex, hint replacement, seac and div,
with lenIV 4, 0 (binary eexec part, as in .t1 files) and -1 (charstrings not encrypted).
fontprograms_cff/seed-cid.cff is not made here: it is the CID-keyed subset that the library's own CFF subset
writer makes of seed.cff (glyphs 1 and 2), kept so the fuzzer starts from a CID-keyed font.
"""
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "seeds")


def write(name, folder, data):
    path = os.path.join(SEEDS, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as out:
        out.write(data)


def draw_triangle(pen):
    pen.moveTo((50, 0))
    pen.lineTo((300, 700))
    pen.lineTo((550, 0))
    pen.closePath()


def draw_bar(pen):
    pen.moveTo((100, 600))
    pen.lineTo((200, 700))
    pen.qCurveTo((250, 750), (300, 600)) if isinstance(pen, TTGlyphPen) else pen.curveTo((220, 720), (260, 720), (300, 600))
    pen.closePath()


def fixed_dates(fb):
    # Fixed dates keep the seeds byte-identical from one run of this script to the next.
    fb.font["head"].created = fb.font["head"].modified = 0x7C259DC0
    fb.font.recalcTimestamp = False


def truetype_seed():
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "acute", "Aacute"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0xB4: "acute", 0xC1: "Aacute"})
    glyphs = {}
    for name, draw in ((".notdef", None), ("A", draw_triangle), ("acute", draw_bar)):
        pen = TTGlyphPen(None)
        if draw:
            draw(pen)
        glyphs[name] = pen.glyph()
    composite = Glyph()
    composite.numberOfContours = -1
    composite.components = []
    for base, dx, dy in (("A", 0, 0), ("acute", 0, 100)):
        component = GlyphComponent()
        component.glyphName, component.x, component.y, component.flags = base, dx, dy, 0x4
        composite.components.append(component)
    glyphs["Aacute"] = composite
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (600, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.font["OS/2"].fsType = 4
    fixed_dates(fb)
    path = os.path.join(SEEDS, "tmp-seed.ttf")
    fb.save(path)
    with open(path, "rb") as data:
        write("seed.ttf", "fontprograms_truetype", data.read())
    os.remove(path)


def cff_seed():
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "A", "acute"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0xB4: "acute"})
    charstrings = {}
    for name, draw in ((".notdef", None), ("A", draw_triangle), ("acute", draw_bar)):
        pen = T2CharStringPen(600, None)
        if draw:
            draw(pen)
        charstrings[name] = pen.getCharString()
    fb.setupCFF("SeedCff", {"FullName": "Seed Cff"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (600, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "SeedCff", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fixed_dates(fb)
    path = os.path.join(SEEDS, "tmp-seed.otf")
    fb.save(path)
    with open(path, "rb") as data:
        otf = data.read()
    os.remove(path)
    write("seed.otf", "fontprograms_cff", otf)
    count, = struct.unpack(">H", otf[4:6])
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", otf[12 + 16 * i:28 + 16 * i])
        if tag == b"CFF ":
            write("seed.cff", "fontprograms_cff", otf[offset:offset + length])


def t1_number(value):
    if -107 <= value <= 107:
        return bytes([value + 139])
    if 108 <= value <= 1131:
        value -= 108
        return bytes([(value >> 8) + 247, value & 255])
    if -1131 <= value <= -108:
        value = -value - 108
        return bytes([(value >> 8) + 251, value & 255])
    return b"\xff" + struct.pack(">i", value)


OPS = {"hstem": b"\x01", "vstem": b"\x03", "rlineto": b"\x05", "closepath": b"\x09", "callsubr": b"\x0a",
       "return": b"\x0b", "hsbw": b"\x0d", "endchar": b"\x0e", "rmoveto": b"\x15", "seac": b"\x0c\x06",
       "div": b"\x0c\x0c", "callothersubr": b"\x0c\x10", "pop": b"\x0c\x11", "setcurrentpoint": b"\x0c\x21"}


def charstring(text):
    out = b""
    for word in text.split():
        out += OPS[word] if word in OPS else t1_number(int(word))
    return out


def encrypt_charstring(plain, len_iv):
    return plain if len_iv < 0 else encrypt(plain, 4330, len_iv)


def encrypt(plain, key, lead=4):
    r = key
    out = bytearray()
    for byte in b"\0" * lead + plain:
        cipher = byte ^ (r >> 8)
        r = ((cipher + r) * 52845 + 22719) & 0xFFFF
        out.append(cipher)
    return bytes(out)


SUBRS = ["3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
         "0 2 callothersubr return", "return", "1 3 callothersubr pop callsubr return"]
FLEX = " ".join("%d %d rmoveto 2 callsubr" % move for move in
                ((200, 0), (-150, 10), (100, 10), (50, 0), (50, 0), (100, -10), (50, -10)))
GLYPHS = [
    (".notdef", "0 500 hsbw endchar"),
    ("A", "20 600 hsbw 0 50 hstem 3 4 callsubr 30 0 rmoveto 300 700 rlineto 300 -700 rlineto closepath endchar"),
    ("a", "50 500 hsbw 0 100 rmoveto 1 callsubr " + FLEX + " 50 450 100 0 callsubr "
          "0 -100 rlineto -800 2 div 0 rlineto closepath endchar"),
    ("acute", "0 300 hsbw 100 80 vstem 100 600 rmoveto 100 100 rlineto 50 -50 rlineto closepath endchar"),
    ("Aacute", "20 600 hsbw 20 150 50 65 194 seac"),
]


def type1_seed(len_iv, file_name, binary):
    clear = (b"%!PS-AdobeFont-1.0: KestrelSeed 001.000\n11 dict begin\n/FontInfo 4 dict dup begin\n"
             b"/version (001.000) readonly def\n/FullName (Kestrel Seed) readonly def\n"
             b"/FamilyName (Kestrel Seed) readonly def\n/ItalicAngle 0 def\nend readonly def\n"
             b"/FontName /KestrelSeed def\n/PaintType 0 def\n/FontType 1 def\n"
             b"/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/Encoding 256 array\n"
             b"0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 97 /a put\n"
             b"dup 180 /acute put\ndup 193 /Aacute put\nreadonly def\n/FontBBox {0 -200 1000 900} readonly def\n"
             b"currentdict end\ncurrentfile eexec\n")
    private = (b"dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
               b"/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
               b"/BlueValues [-15 0 700 715] def\n/BlueScale 0.039625 def\n/StdHW [50] def\n/StdVW [80] def\n"
               b"/lenIV %d def\n/password 5839 def\n/MinFeature {16 16} def\n" % len_iv)
    private += b"/Subrs %d array\n" % len(SUBRS)
    for index, text in enumerate(SUBRS):
        data = encrypt_charstring(charstring(text), len_iv)
        private += b"dup %d %d RD " % (index, len(data)) + data + b" NP\n"
    private += b"ND\n2 index /CharStrings %d dict dup begin\n" % len(GLYPHS)
    for name, text in GLYPHS:
        data = encrypt_charstring(charstring(text), len_iv)
        private += b"/%s %d RD " % (name.encode(), len(data)) + data + b" ND\n"
    private += b"end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
    private += b"mount currentfile closefile\n"
    cipher = encrypt(private, 55665)
    trailer = (b"0" * 64 + b"\n") * 8 + b"cleartomark\n"
    hexed = b"\n".join(cipher[i:i + 32].hex().encode() for i in range(0, len(cipher), 32))
    if binary:
        write(file_name + ".t1", "fontprograms_type1", clear + cipher + b"\n" + trailer)
        return
    write(file_name + ".pfa", "fontprograms_type1", clear + hexed + b"\n" + trailer)
    pfb = b""
    for kind, data in ((1, clear), (2, cipher), (1, trailer)):
        pfb += bytes([0x80, kind]) + struct.pack("<I", len(data)) + data
    write(file_name + ".pfb", "fontprograms_type1", pfb + b"\x80\x03")


if __name__ == "__main__":
    truetype_seed()
    cff_seed()
    type1_seed(4, "seed", False)
    type1_seed(-1, "seed-plain-charstrings", False)
    type1_seed(0, "seed-leniv0", True)
    sys.exit(0)
