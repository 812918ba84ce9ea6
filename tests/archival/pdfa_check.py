#!/usr/bin/python3
"""Checks a PDF against the ISO 19005-1 (PDF/A-1) and ISO 19005-2 (PDF/A-2) rules that apply to what
kestrelpdf writes. The part and level come from the file's own pdfaid claim unless given.

    pdfa_check.py FILE.pdf [--part 1|2] [--level A|B]

Prints one line per broken rule, "ISO 19005-P clause: what is wrong", and exits with 1 when any rule is
broken, 2 when the file cannot be read at all, 0 otherwise. Not a validator: only the rules a writer of
images, text, paths, watermarks and annotations can break are here, each with the clause it comes from.
"""

import argparse
import datetime
import re
import sys
import xml.etree.ElementTree as ElementTree
from io import BytesIO

import pikepdf
from pikepdf import Array, Dictionary, Name, Stream

NS = {
    "x": "adobe:ns:meta/",
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
    "xmpMM": "http://ns.adobe.com/xap/1.0/mm/",
}
# Schemas predefined by XMP 2004 (PDF/A-1 6.7.8: any other needs an extension schema).
PREDEFINED_SCHEMAS = {
    NS["dc"], NS["xmp"], NS["pdf"], NS["pdfaid"], NS["xmpMM"], NS["rdf"], NS["x"],
    "http://ns.adobe.com/xap/1.0/rights/", "http://ns.adobe.com/xap/1.0/bj/",
    "http://ns.adobe.com/xap/1.0/t/pg/", "http://ns.adobe.com/photoshop/1.0/",
    "http://ns.adobe.com/camera-raw-settings/1.0/", "http://ns.adobe.com/exif/1.0/",
    "http://ns.adobe.com/tiff/1.0/", "http://ns.adobe.com/exif/1.0/aux/",
    "http://ns.adobe.com/xap/1.0/sType/ResourceRef#", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#",
    "http://www.w3.org/XML/1998/namespace",
}

# Annotation types of the PDF Reference each part is based on (1.4 for part 1, ISO 32000-1 for part 2).
ANNOTATIONS_PDF14 = {"Text", "Link", "FreeText", "Line", "Square", "Circle", "Highlight", "Underline",
                     "Squiggly", "StrikeOut", "Stamp", "Ink", "Popup", "FileAttachment", "Sound", "Movie",
                     "Widget", "PrinterMark", "TrapNet"}
ANNOTATIONS_32000 = ANNOTATIONS_PDF14 | {"Polygon", "PolyLine", "Caret", "Screen", "Watermark", "3D"}
FORBIDDEN_ANNOTATIONS = {1: {"FileAttachment", "Sound", "Movie"}, 2: {"3D", "Sound", "Screen", "Movie"}}

# WinAnsiEncoding (ISO 32000-1 Annex D): code -> glyph name; codes absent here have no glyph.
WIN_ANSI = {}


def _win_ansi():
    names = ("space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright "
             "asterisk plus comma hyphen period slash zero one two three four five six seven eight nine "
             "colon semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W "
             "X Y Z bracketleft backslash bracketright asciicircum underscore grave a b c d e f g h i j k l "
             "m n o p q r s t u v w x y z braceleft bar braceright asciitilde").split()
    for i, name in enumerate(names):
        WIN_ANSI[32 + i] = name
    high = {128: "Euro", 130: "quotesinglbase", 131: "florin", 132: "quotedblbase", 133: "ellipsis",
            134: "dagger", 135: "daggerdbl", 136: "circumflex", 137: "perthousand", 138: "Scaron",
            139: "guilsinglleft", 140: "OE", 142: "Zcaron", 145: "quoteleft", 146: "quoteright",
            147: "quotedblleft", 148: "quotedblright", 149: "bullet", 150: "endash", 151: "emdash",
            152: "tilde", 153: "trademark", 154: "scaron", 155: "guilsinglright", 156: "oe", 158: "zcaron",
            159: "Ydieresis", 160: "space", 173: "hyphen"}
    latin = ("exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine "
             "guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior threesuperior "
             "acute mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright onequarter "
             "onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE "
             "Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde "
             "Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis "
             "Yacute Thorn germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave "
             "eacute ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute "
             "ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex udieresis yacute thorn "
             "ydieresis").split()
    for i, name in enumerate(latin):
        WIN_ANSI[161 + i] = name
    WIN_ANSI.update(high)


_win_ansi()


class Checker:
    def __init__(self, path, part, level):
        self.path = path
        self.raw = open(path, "rb").read()
        self.pdf = pikepdf.open(path)
        self.problems = []
        self.part, self.level = part, level
        self.xmp = None
        self.rgb_intent = False
        self.seen_fonts = {}
        self.seen_streams = set()
        self.notdef = set()
        self.mcids = {}  # (page objgen, mcid) -> where
        self.parent_tree = {}

    # ---- reporting ----
    def fail(self, clause1, clause2, message):
        clause = clause1 if self.part == 1 else clause2
        if clause is None:
            return
        line = "ISO 19005-%d %s: %s" % (self.part, clause, message)
        if line not in self.problems:
            self.problems.append(line)

    def run(self):
        self.read_claim()
        self.file_structure()
        self.objects()
        self.output_intent()
        self.metadata()
        self.pages()
        self.annotations()
        if self.level == "A":
            self.structure()
        return self.problems

    # ---- identification (6.7.11 / 6.6.4) ----
    def read_claim(self):
        root = self.pdf.Root
        metadata = root.get("/Metadata")
        packet = b""
        if isinstance(metadata, Stream):
            try:
                packet = metadata.read_bytes()
            except pikepdf.PdfError:
                packet = b""
        try:
            self.xmp = ElementTree.fromstring(packet) if packet else None
        except ElementTree.ParseError as error:
            self.xmp = None
            self.xmp_error = str(error)
        part, level = None, None
        if self.xmp is not None:
            part = self.xmp_text("pdfaid:part")
            level = self.xmp_text("pdfaid:conformance")
        if self.part is None:
            self.part = int(part) if part in ("1", "2") else 1
        if self.level is None:
            self.level = level if level in ("A", "B", "U") else "B"
        if part != str(self.part) or level != self.level:
            self.fail("6.7.11", "6.6.4", "XMP pdfaid:part %s, conformance %s, not %d %s"
                      % (part, level, self.part, self.level))

    def xmp_descriptions(self):
        return self.xmp.iter("{%s}Description" % NS["rdf"]) if self.xmp is not None else []

    def xmp_text(self, qualified):
        prefix, local = qualified.split(":")
        tag = "{%s}%s" % (NS[prefix], local)
        for description in self.xmp_descriptions():
            for attribute, value in description.attrib.items():
                if attribute == tag:
                    return value
            element = description.find(tag)
            if element is not None:
                items = list(element.iter("{%s}li" % NS["rdf"]))
                if items:
                    return [item.text or "" for item in items]
                return element.text or ""
        return None

    # ---- file structure (6.1) ----
    def file_structure(self):
        raw = self.raw
        if not re.match(rb"%PDF-1\.[0-7]\r?\n|%PDF-1\.[0-7]\r", raw):
            self.fail("6.1.2", "6.1.2", "the header %PDF-1.n is not at byte 0")
        second = re.match(rb"%PDF-1\.\d(\r\n|\r|\n)%([^\r\n]*)", raw)
        if not second or sum(1 for b in second.group(2)[:4] if b > 127) < 4:
            self.fail("6.1.2", "6.1.2", "the header is not followed by a comment of four bytes above 127")
        trailer = self.pdf.trailer
        if "/Encrypt" in trailer:
            self.fail("6.1.3", "6.1.3", "the document is encrypted (trailer /Encrypt)")
        ident = trailer.get("/ID")
        if not isinstance(ident, Array) or len(ident) != 2:
            self.fail("6.1.3", "6.1.3", "the trailer has no /ID of two strings")
        end = raw.rfind(b"%%EOF")
        if end < 0 or raw[end + 5:] not in (b"", b"\n", b"\r", b"\r\n"):
            self.fail("6.1.3", "6.1.3", "data follows the last %%EOF")
        if self.part == 1 and not re.search(rb"(\r\n|\r|\n)xref(\r\n|\r|\n)\d+ \d+(\r\n|\r|\n| )", raw):
            self.fail("6.1.4", None, "no classic cross-reference table (xref keyword, EOL, 'first count')")
        if self.part == 1 and re.search(rb"/Type\s*/(XRef|ObjStm)\b", raw):
            self.fail("6.1.4", None, "a cross-reference or object stream")
        for match in re.finditer(rb"(\d+)(\s+)(\d+)(\s+)obj\b", raw):
            if match.group(2) != b" " or match.group(4) != b" ":
                self.fail("6.1.8", "6.1.9", "object %s is not introduced as 'N G obj'" % match.group(1).decode())
        for match in re.finditer(rb"endobj", raw):
            if raw[match.start() - 1:match.start()] not in (b"\n", b"\r"):
                self.fail("6.1.8", "6.1.9", "an endobj keyword without an end of line before it")
                break
        self.raw_streams()

    def raw_streams(self):
        raw = self.raw
        for match in re.finditer(rb"(\d+) (\d+) obj", raw):
            number, generation = int(match.group(1)), int(match.group(2))
            start = raw.find(b"stream", match.end())
            next_object = raw.find(b"endobj", match.end())
            if start < 0 or start > next_object or raw[start - 3:start] == b"end":
                continue
            after = start + len(b"stream")
            if raw[after:after + 2] == b"\r\n":
                data = after + 2
            elif raw[after:after + 1] == b"\n":
                data = after + 1
            else:
                self.fail("6.1.7", "6.1.7.1", "object %d: 'stream' is not followed by CRLF or LF" % number)
                continue
            try:
                stream = self.pdf.get_object((number, generation))
            except (pikepdf.PdfError, ValueError):
                continue
            if not isinstance(stream, Stream):
                continue
            length = stream.stream_dict.get("/Length")
            length = int(length) if length is not None else -1
            tail = raw[data + length:data + length + 12] if length >= 0 else b""
            if not re.match(rb"(\r\n|\r|\n)endstream", tail):
                self.fail("6.1.7", "6.1.7.1", "object %d: /Length %d does not end at EOL endstream" % (number, length))
            for key in ("/F", "/FFilter", "/FDecodeParms"):
                if key in stream.stream_dict:
                    self.fail("6.1.7", "6.1.7.1", "object %d: stream has %s" % (number, key))

    # ---- every object: filters, images, graphic states, fonts, limits ----
    def objects(self):
        for obj in self.pdf.objects:
            if isinstance(obj, Stream):
                self.check_stream(obj)
            if isinstance(obj, (Dictionary, Stream)):
                self.check_dictionary(obj)
            self.limits(obj, 0)

    def filters(self, stream):
        value = stream.stream_dict.get("/Filter")
        if value is None:
            return []
        return [str(f) for f in value] if isinstance(value, Array) else [str(value)]

    def check_stream(self, stream):
        filters = self.filters(stream)
        if "/LZWDecode" in filters:
            self.fail("6.1.10", "6.1.7.2", "an LZWDecode stream (object %d)" % stream.objgen[0])
        if "/JPXDecode" in filters and self.part == 1:
            self.fail("6.1.10", None, "a JPXDecode stream (object %d): JPEG 2000 is not part of PDF 1.4" % stream.objgen[0])
        if "/Crypt" in filters:
            self.fail("6.1.10", "6.1.7.2", "a Crypt filter (object %d)" % stream.objgen[0])
        dictionary = stream.stream_dict
        if dictionary.get("/Subtype") == Name.Image:
            self.check_image(stream)
        if dictionary.get("/Subtype") == Name.Form:
            if "/OPI" in dictionary or dictionary.get("/Subtype2") == Name("/PS") or "/Ref" in dictionary:
                self.fail("6.2.5", "6.2.9", "a form XObject with OPI, PS or Ref (object %d)" % stream.objgen[0])
            self.check_group(dictionary, "form %d" % stream.objgen[0])
        if dictionary.get("/Subtype") == Name("/PS") or dictionary.get("/Type") == Name("/PS"):
            self.fail("6.2.7", "6.2.9", "a PostScript XObject")

    def check_image(self, image):
        d = image.stream_dict
        number = image.objgen[0]
        if "/Alternates" in d or "/OPI" in d:
            self.fail("6.2.4", "6.2.8", "image %d has Alternates or OPI" % number)
        if d.get("/Interpolate") is True or d.get("/Interpolate") == True:  # noqa: E712
            self.fail("6.2.4", "6.2.8", "image %d has /Interpolate true" % number)
        if self.part == 1:
            if "/SMask" in d:
                self.fail("6.4", None, "image %d has a soft mask (/SMask): transparency" % number)
            if "/SMaskInData" in d and int(d.SMaskInData) != 0:
                self.fail("6.4", None, "image %d has /SMaskInData" % number)
            bits = d.get("/BitsPerComponent")
            if bits is not None and int(bits) == 16:
                self.fail("6.2.4", None, "image %d has 16 bits per component" % number)
        if "/Intent" in d and str(d.Intent) not in ("/RelativeColorimetric", "/AbsoluteColorimetric",
                                                     "/Perceptual", "/Saturation"):
            self.fail("6.2.9", "6.2.5", "image %d has an unknown rendering intent" % number)
        space = d.get("/ColorSpace")
        if space is not None:
            self.colour_space(space, "image %d" % number)

    def colour_space(self, space, where):
        name = str(space[0]) if isinstance(space, Array) and len(space) else str(space)
        if name == "/DeviceCMYK" and self.rgb_intent:
            self.fail("6.2.3.3", "6.2.4.3", "%s uses DeviceCMYK with an RGB output intent" % where)
        if name == "/Indexed" and isinstance(space, Array) and len(space) > 1:
            self.colour_space(space[1], where)
        if name == "/ICCBased" and isinstance(space, Array) and len(space) > 1:
            profile = space[1]
            if isinstance(profile, Stream) and int(profile.get("/N", 0)) not in (1, 3, 4):
                self.fail("6.2.3.2", "6.2.4.2", "%s: ICCBased with N not 1, 3 or 4" % where)

    def check_group(self, dictionary, where):
        group = dictionary.get("/Group")
        if isinstance(group, Dictionary) and group.get("/S") == Name.Transparency and self.part == 1:
            self.fail("6.4", None, "%s has a transparency group" % where)

    def check_dictionary(self, d):
        kind = d.get("/Type")
        if kind == Name.ExtGState or ("/CA" in d and "/ca" in d and "/Subtype" not in d):
            self.check_extgstate(d)
        if kind == Name.Font:
            self.check_font(d)
        if kind == Name.Action or "/S" in d and str(d.get("/S")) in ("/Launch", "/Sound", "/Movie",
                                                                    "/ResetForm", "/ImportData", "/JavaScript"):
            if str(d.get("/S")) in ("/Launch", "/Sound", "/Movie", "/ResetForm", "/ImportData", "/JavaScript",
                                    "/Hide", "/SetOCGState", "/Rendition", "/Trans", "/GoTo3DView"):
                self.fail("6.6.1", "6.5.1", "a forbidden action %s" % d.get("/S"))
        if "/EmbeddedFiles" in d or ("/EF" in d and self.part == 1):
            self.fail("6.1.11", "6.8", "an embedded file")
        if "/OCProperties" in d and self.part == 1:
            self.fail("6.1.13", None, "optional content")

    def check_extgstate(self, g):
        if "/TR" in g:
            self.fail("6.2.8", "6.2.5", "an ExtGState with /TR")
        if "/TR2" in g and g.TR2 != Name.Default:
            self.fail("6.2.8", "6.2.5", "an ExtGState with /TR2 other than /Default")
        if "/HTP" in g and self.part == 2:
            self.fail(None, "6.2.5", "an ExtGState with /HTP")
        if self.part != 1:
            return
        smask = g.get("/SMask")
        if smask is not None and smask != Name("/None"):
            self.fail("6.4", None, "an ExtGState with a soft mask")
        for key in ("/CA", "/ca"):
            if key in g and float(g[key]) != 1.0:
                self.fail("6.4", None, "an ExtGState with %s %s: transparency" % (key, g[key]))
        mode = g.get("/BM")
        if mode is not None and str(mode) not in ("/Normal", "/Compatible"):
            self.fail("6.4", None, "an ExtGState with blend mode %s" % mode)

    def limits(self, obj, depth):
        if depth > 40:
            return
        if isinstance(obj, pikepdf.String):
            size = len(bytes(obj))
            if size > (65535 if self.part == 1 else 32767):
                self.fail("6.1.12", "6.1.13", "a string of %d bytes" % size)
        elif isinstance(obj, Name):
            if len(str(obj)) - 1 > 127:
                self.fail("6.1.12", "6.1.13", "a name longer than 127 bytes")
        elif isinstance(obj, Array):
            if self.part == 1 and len(obj) > 8191:
                self.fail("6.1.12", None, "an array of %d elements" % len(obj))
            for item in obj:
                if not (isinstance(item, pikepdf.Object) and item.is_indirect):
                    self.limits(item, depth + 1)
        elif isinstance(obj, (Dictionary, Stream)):
            d = obj.stream_dict if isinstance(obj, Stream) else obj
            if self.part == 1 and len(d.keys()) > 4095:
                self.fail("6.1.12", None, "a dictionary of %d entries" % len(d.keys()))
            for key in d.keys():
                item = d[key]
                if not (isinstance(item, pikepdf.Object) and item.is_indirect):
                    self.limits(item, depth + 1)
        elif isinstance(obj, (int, float)) or type(obj).__name__ == "Decimal":
            value = float(obj)
            if isinstance(obj, int) and not -2 ** 31 <= obj < 2 ** 31:
                self.fail("6.1.12", "6.1.13", "an integer %d beyond 32 bits" % obj)
            if self.part == 1 and not isinstance(obj, int) and abs(value) > 32767:
                self.fail("6.1.12", None, "a real %s beyond 32767" % obj)

    # ---- fonts (6.3 / 6.2.11) ----
    def check_font(self, font):
        key = font.objgen
        if key in self.seen_fonts:
            return
        self.seen_fonts[key] = font
        subtype = str(font.get("/Subtype"))
        # Type 3 fonts are not written; CIDFonts are checked through their Type0 font.
        if subtype in ("/Type3", "/CIDFontType0", "/CIDFontType2"):
            return
        if subtype == "/Type0":
            descendants = font.get("/DescendantFonts")
            if not isinstance(descendants, Array) or len(descendants) != 1:
                self.fail("6.3.2", "6.2.11.2", "Type0 font without one descendant")
                return
            cid_font = descendants[0]
            encoding = font.get("/Encoding")
            if isinstance(encoding, Name) and str(encoding) not in ("/Identity-H", "/Identity-V") and self.part == 1:
                self.fail("6.3.3.3", None, "CMap %s is neither Identity-H nor Identity-V" % encoding)
            info = cid_font.get("/CIDSystemInfo")
            if not isinstance(info, Dictionary):
                self.fail("6.3.3.1", "6.2.11.3.1", "CIDFont without CIDSystemInfo")
            if cid_font.get("/Subtype") == Name.CIDFontType2 and "/CIDToGIDMap" not in cid_font:
                self.fail("6.3.3.2", "6.2.11.3.2", "CIDFontType2 without CIDToGIDMap")
            self.check_font_program(font, cid_font, composite=True)
            if self.level == "A" and "/ToUnicode" not in font:
                self.fail("6.3.8", "6.2.11.7.2", "font %s has no ToUnicode map" % font.get("/BaseFont"))
            return
        for required in ("/BaseFont", "/FirstChar", "/LastChar", "/Widths", "/FontDescriptor"):
            if required not in font:
                self.fail("6.3.2", "6.2.11.2", "font %s has no %s" % (font.get("/BaseFont"), required))
                return
        self.check_font_program(font, font, composite=False)
        if self.level == "A" and "/ToUnicode" not in font:
            self.fail("6.3.8", "6.2.11.7.2", "font %s has no ToUnicode map" % font.get("/BaseFont"))

    def check_font_program(self, font, described, composite):
        descriptor = described.get("/FontDescriptor")
        name = str(font.get("/BaseFont"))
        if not isinstance(descriptor, Dictionary):
            self.fail("6.3.4", "6.2.11.4.1", "font %s has no font descriptor" % name)
            return
        program = None
        for key in ("/FontFile", "/FontFile2", "/FontFile3"):
            if key in descriptor:
                program = (key, descriptor[key])
        if program is None:
            self.fail("6.3.4", "6.2.11.4.1", "font %s is not embedded" % name)
            return
        subset = re.match(r"/[A-Z]{6}\+", name) is not None
        data = None
        try:
            data = program[1].read_bytes()
        except pikepdf.PdfError:
            self.fail("6.3.4", "6.2.11.4.1", "font %s: the program cannot be decoded" % name)
            return
        kind = str(program[1].get("/Subtype", ""))
        try:
            info = font_program_info(program[0], kind, data)
        except Exception as error:  # a program fontTools cannot read is reported, not fatal
            self.fail("6.3.4", "6.2.11.4.1", "font %s: the program cannot be read (%s)" % (name, error))
            return
        if composite:
            cidset = descriptor.get("/CIDSet")
            if subset and cidset is None and self.part == 1:
                self.fail("6.3.5", None, "CID subset %s has no CIDSet" % name)
            if isinstance(cidset, Stream):
                bits = cidset.read_bytes()
                present = {cid for cid in range(len(bits) * 8) if bits[cid // 8] & (0x80 >> (cid % 8))}
                missing = sorted(info["cids"] - present)
                if missing:
                    self.fail("6.3.5", "6.2.11.4.2", "CIDSet of %s lacks CIDs %s of the program" % (name, missing[:8]))
            self.composite_widths(font, described, info, name)
        else:
            charset = descriptor.get("/CharSet")
            is_type1 = program[0] == "/FontFile" or kind == "/Type1C"
            if is_type1 and subset and charset is None and self.part == 1:
                self.fail("6.3.5", None, "Type 1 subset %s has no CharSet" % name)
            if is_type1 and charset is not None:
                listed = set(n for n in str(charset).split("/") if n)
                glyphs = set(info["names"]) - {".notdef"}
                if listed != glyphs:
                    self.fail("6.3.5", "6.2.11.4.2", "CharSet of %s differs from the program's glyphs (%s)"
                              % (name, sorted(listed ^ glyphs)[:8]))
            self.simple_widths(font, info, name, program[0])
        flags = int(descriptor.get("/Flags", 0))
        if program[0] == "/FontFile2" and not composite:
            symbolic = bool(flags & 4)
            encoding = font.get("/Encoding")
            if not symbolic and str(encoding) not in ("/WinAnsiEncoding", "/MacRomanEncoding"):
                self.fail("6.3.7", "6.2.11.6", "non-symbolic TrueType %s without WinAnsi or MacRoman encoding" % name)
            if symbolic and encoding is not None:
                self.fail("6.3.7", "6.2.11.6", "symbolic TrueType %s with an /Encoding" % name)

    def glyph_name_of(self, font, code):
        encoding = font.get("/Encoding")
        if isinstance(encoding, Dictionary):
            differences = encoding.get("/Differences", [])
            current = None
            names = {}
            for item in differences:
                if isinstance(item, int):
                    current = item
                elif current is not None:
                    names[current] = str(item)[1:]
                    current += 1
            if code in names:
                return names[code]
        return WIN_ANSI.get(code, ".notdef")

    def simple_widths(self, font, info, name, program_key):
        first = int(font.FirstChar)
        widths = [float(w) for w in font.Widths]
        for index, width in enumerate(widths):
            code = first + index
            glyph = self.glyph_name_of(font, code)
            if width == 0 or glyph == ".notdef":
                continue
            advance = info["advance"](code, glyph)
            if advance is not None and abs(advance - width) > 1:
                self.fail("6.3.6", "6.2.11.5", "font %s: width of code %d is %g, the program has %g"
                          % (name, code, width, advance))

    def composite_widths(self, font, cid_font, info, name):
        widths = {}
        default = float(cid_font.get("/DW", 1000))
        w = cid_font.get("/W", [])
        i = 0
        while i < len(w):
            first = int(w[i])
            if isinstance(w[i + 1], Array):
                for k, width in enumerate(w[i + 1]):
                    widths[first + k] = float(width)
                i += 2
            else:
                for cid in range(first, int(w[i + 1]) + 1):
                    widths[cid] = float(w[i + 2])
                i += 3
        for cid in info["cids"]:
            advance = info["cid_advance"](cid)
            width = widths.get(cid, default)
            if advance is not None and abs(advance - width) > 1:
                self.fail("6.3.6", "6.2.11.5", "font %s: width of CID %d is %g, the program has %g"
                          % (name, cid, width, advance))

    # ---- output intent (6.2.2) ----
    def output_intent(self):
        intents = self.pdf.Root.get("/OutputIntents")
        pdfa = [i for i in intents if i.get("/S") == Name.GTS_PDFA1] if isinstance(intents, Array) else []
        if not pdfa:
            self.fail("6.2.2", "6.2.3", "no /GTS_PDFA1 output intent")
            return
        profiles = {i.get("/DestOutputProfile").objgen for i in pdfa if "/DestOutputProfile" in i}
        if len(profiles) > 1:
            self.fail("6.2.2", "6.2.3", "output intents with different profiles")
        profile = pdfa[0].get("/DestOutputProfile")
        if not isinstance(profile, Stream):
            self.fail("6.2.2", "6.2.3", "the output intent has no DestOutputProfile")
            return
        data = profile.read_bytes()
        if len(data) < 128:
            self.fail("6.2.2", "6.2.3", "the output profile is shorter than an ICC header")
            return
        major = data[8]
        if (self.part == 1 and major >= 3) or (self.part == 2 and major >= 5):
            self.fail("6.2.2", "6.2.3", "ICC profile version %d.%d" % (major, data[9] >> 4))
        device_class = data[12:16]
        if device_class not in (b"prtr", b"mntr") if self.part == 1 else device_class not in (b"prtr", b"mntr", b"scnr"):
            self.fail("6.2.2", "6.2.3", "ICC profile class %r" % device_class)
        space = data[16:20]
        components = {b"RGB ": 3, b"GRAY": 1, b"CMYK": 4}.get(space)
        if components is None:
            self.fail("6.2.2", "6.2.3", "ICC profile colour space %r" % space)
        elif int(profile.get("/N", 0)) != components:
            self.fail("6.2.2", "6.2.3", "ICC profile /N %s for colour space %r" % (profile.get("/N"), space))
        self.rgb_intent = space == b"RGB "
        if "/OutputConditionIdentifier" not in pdfa[0]:
            self.fail("6.2.2", "6.2.3", "the output intent has no OutputConditionIdentifier")

    # ---- metadata (6.7 / 6.6) ----
    def metadata(self):
        metadata = self.pdf.Root.get("/Metadata")
        if not isinstance(metadata, Stream):
            self.fail("6.7.2", "6.6.2.1", "the catalog has no /Metadata stream")
            return
        d = metadata.stream_dict
        if d.get("/Type") != Name.Metadata or d.get("/Subtype") != Name.XML:
            self.fail("6.7.2", "6.6.2.1", "the metadata stream is not /Type /Metadata /Subtype /XML")
        if "/Filter" in d and self.part == 1:
            self.fail("6.1.7", None, "the metadata stream is filtered")
        packet = metadata.read_bytes()
        header = re.match(rb"<\?xpacket ([^?]*)\?>", packet)
        if not header:
            self.fail("6.7.5", "6.6.2.1", "the metadata has no xpacket header")
        elif b"bytes=" in header.group(1) or b"encoding=" in header.group(1):
            self.fail("6.7.5", "6.6.2.1", "the xpacket header has bytes or encoding attributes")
        if self.xmp is None:
            self.fail("6.7.9", "6.6.2.1", "the XMP packet is not well-formed XML")
            return
        for element in self.xmp.iter():
            namespace = element.tag[1:].split("}")[0] if element.tag.startswith("{") else ""
            if namespace and namespace not in PREDEFINED_SCHEMAS:
                self.fail("6.7.8", "6.6.2.3.1", "XMP property %s of a schema without an extension schema" % element.tag)
        for description in self.xmp_descriptions():
            for attribute in description.attrib:
                namespace = attribute[1:].split("}")[0] if attribute.startswith("{") else ""
                if namespace and namespace not in PREDEFINED_SCHEMAS:
                    self.fail("6.7.8", "6.6.2.3.1", "XMP property %s of a schema without an extension schema" % attribute)
        if self.part == 1:
            self.info_agreement()

    def info_agreement(self):
        info = self.pdf.trailer.get("/Info")
        if not isinstance(info, Dictionary):
            return
        pairs = [("/Title", "dc:title"), ("/Author", "dc:creator"), ("/Subject", "dc:description"),
                 ("/Keywords", "pdf:Keywords"), ("/Creator", "xmp:CreatorTool"), ("/Producer", "pdf:Producer")]
        for key, property_name in pairs:
            value = str(info[key]) if key in info else None
            xmp = self.xmp_text(property_name)
            if isinstance(xmp, list):
                if property_name == "dc:creator" and len(xmp) != 1:
                    self.fail("6.7.3", None, "dc:creator has %d entries" % len(xmp))
                xmp = xmp[0] if xmp else None
            if value is not None and value != xmp:
                self.fail("6.7.3", None, "Info %s %r but XMP %s %r" % (key, value, property_name, xmp))
        for key, property_name in (("/CreationDate", "xmp:CreateDate"), ("/ModDate", "xmp:ModifyDate")):
            if key not in info:
                continue
            pdf_date = parse_pdf_date(str(info[key]))
            xmp_date = parse_xmp_date(self.xmp_text(property_name))
            if pdf_date is None or xmp_date is None or pdf_date != xmp_date:
                self.fail("6.7.3", None, "Info %s %s but XMP %s %s"
                          % (key, info[key], property_name, self.xmp_text(property_name)))

    # ---- pages and content streams ----
    def pages(self):
        for number, page in enumerate(self.pdf.pages):
            page_object = page.obj
            self.check_group(page_object, "page %d" % (number + 1))
            if "/AA" in page_object and self.part == 2:
                self.fail(None, "6.5.2", "page %d has /AA" % (number + 1))
            self.content(page_object, page_object, "page %d" % (number + 1), page_object.objgen)
            if self.part == 2:
                box = page_object.get("/MediaBox")
                if box is not None:
                    width, height = abs(float(box[2]) - float(box[0])), abs(float(box[3]) - float(box[1]))
                    if not (3 <= width <= 14400 and 3 <= height <= 14400):
                        self.fail(None, "6.1.13", "page %d is %g x %g units" % (number + 1, width, height))

    def resources_of(self, owner):
        resources = owner.get("/Resources")
        return resources if isinstance(resources, Dictionary) else Dictionary()

    def content(self, owner, page, where, page_key, marked=None, depth=0):
        """Walks the content of a page or form: colour spaces, graphic state nesting, glyphs shown,
        marked content. owner is the page or form whose resources apply."""
        if depth > 10:
            return
        resources = self.resources_of(owner)
        try:
            operations = pikepdf.parse_content_stream(owner)
        except pikepdf.PdfError as error:
            self.fail("6.2.10", "6.2.2", "%s: content stream cannot be parsed (%s)" % (where, error))
            return
        stack = list(marked or [])
        nesting = 0
        font = None
        for operands, operator in operations:
            op = str(operator)
            if op == "q":
                nesting += 1
                if nesting > 28:
                    self.fail("6.1.12", "6.1.13", "%s: q nesting deeper than 28" % where)
            elif op == "Q":
                nesting -= 1
            elif op in ("k", "K"):
                if self.rgb_intent:
                    self.fail("6.2.3.3", "6.2.4.3", "%s uses DeviceCMYK (%s) with an RGB output intent" % (where, op))
            elif op in ("cs", "CS"):
                spaces = resources.get("/ColorSpace", Dictionary())
                name = operands[0]
                self.colour_space(spaces.get(str(name), name), where)
            elif op == "gs":
                states = resources.get("/ExtGState", Dictionary())
                state = states.get(str(operands[0]))
                if isinstance(state, Dictionary):
                    self.check_extgstate(state)
            elif op == "ri" and str(operands[0]) not in ("/RelativeColorimetric", "/AbsoluteColorimetric",
                                                         "/Perceptual", "/Saturation"):
                self.fail("6.2.9", "6.2.5", "%s: unknown rendering intent %s" % (where, operands[0]))
            elif op in ("BDC", "BMC"):
                tag = str(operands[0])
                mcid = None
                if op == "BDC":
                    properties = operands[1]
                    if isinstance(properties, Name):
                        properties = resources.get("/Properties", Dictionary()).get(str(properties), Dictionary())
                    if isinstance(properties, Dictionary) and "/MCID" in properties:
                        mcid = int(properties.MCID)
                stack.append((tag, mcid))
                if mcid is not None:
                    self.mcids[(page_key, mcid)] = where
            elif op == "EMC":
                if stack:
                    stack.pop()
            elif op == "Tf":
                fonts = resources.get("/Font", Dictionary())
                font = fonts.get(str(operands[0]))
            elif op in ("Tj", "'", '"', "TJ"):
                self.shown(font, operands, where)
                self.real_content(stack, where, "text")
            elif op == "Do":
                xobjects = resources.get("/XObject", Dictionary())
                xobject = xobjects.get(str(operands[0]))
                if not isinstance(xobject, Stream):
                    continue
                if xobject.get("/Subtype") == Name.Form:
                    key = (xobject.objgen, tuple(stack))
                    if key not in self.seen_streams:
                        self.seen_streams.add(key)
                        self.content(xobject, page, where + " form %d" % xobject.objgen[0], page_key, stack,
                                     depth + 1)
                else:
                    self.real_content(stack, where, "image")
            elif op in ("S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "sh"):
                self.real_content(stack, where, "path")
            elif op == "BI":
                self.real_content(stack, where, "image")

    def real_content(self, stack, where, what):
        if self.level != "A" or where.startswith("appearance"):
            return
        if not any(tag == "/Artifact" or mcid is not None for tag, mcid in stack):
            self.fail("6.8.2.1", "6.7.2.1", "%s: %s outside tagged content and outside any artifact" % (where, what))

    def shown(self, font, operands, where):
        if not isinstance(font, Dictionary):
            return
        strings = []
        for operand in operands:
            if isinstance(operand, pikepdf.String):
                strings.append(bytes(operand))
            elif isinstance(operand, Array):
                strings.extend(bytes(item) for item in operand if isinstance(item, pikepdf.String))
        composite = font.get("/Subtype") == Name.Type0
        for data in strings:
            if composite:
                codes = [int.from_bytes(data[i:i + 2], "big") for i in range(0, len(data) - 1, 2)]
                bad = [c for c in codes if c == 0]
            else:
                bad = [c for c in data if self.glyph_name_of(font, c) == ".notdef"]
            if bad:
                key = (font.objgen, where)
                if key not in self.notdef:
                    self.notdef.add(key)
                    self.fail("6.3.4", "6.2.11.8", "%s shows .notdef (codes %s) in %s"
                              % (where, bad[:6], font.get("/BaseFont")))

    # ---- annotations (6.5 / 6.3) ----
    def annotations(self):
        allowed = ANNOTATIONS_PDF14 if self.part == 1 else ANNOTATIONS_32000
        for number, page in enumerate(self.pdf.pages):
            for annotation in page.obj.get("/Annots", []):
                if not isinstance(annotation, Dictionary):
                    continue
                subtype = str(annotation.get("/Subtype"))[1:]
                where = "page %d %s annotation %d" % (number + 1, subtype, annotation.objgen[0])
                if subtype not in allowed or subtype in FORBIDDEN_ANNOTATIONS[self.part]:
                    self.fail("6.5.2", "6.3.1", "%s: type not permitted" % where)
                flags = annotation.get("/F")
                if flags is None:
                    if self.part == 1 or subtype != "Popup":
                        self.fail("6.5.3", "6.3.2", "%s has no /F" % where)
                else:
                    flags = int(flags)
                    forbidden = 1 | 2 | 32 | (256 if self.part == 2 else 0)
                    if not flags & 4 or flags & forbidden:
                        self.fail("6.5.3", "6.3.2", "%s has flags %d (Print must be set, Hidden, Invisible, "
                                  "NoView%s clear)" % (where, flags, ", ToggleNoView" if self.part == 2 else ""))
                if "/CA" in annotation and float(annotation.CA) != 1.0 and self.part == 1:
                    self.fail("6.5.3", None, "%s has /CA %s" % (where, annotation.CA))
                if ("/C" in annotation or "/IC" in annotation) and not self.rgb_intent:
                    self.fail("6.5.3", "6.3.2", "%s has C or IC without an RGB output intent" % where)
                appearance = annotation.get("/AP")
                rect = [float(v) for v in annotation.get("/Rect", [0, 0, 0, 0])]
                zero_size = rect[0] == rect[2] and rect[1] == rect[3]
                if appearance is None:
                    if self.part == 2 and subtype not in ("Popup", "Link") and not zero_size:
                        self.fail(None, "6.3.3", "%s has no appearance stream" % where)
                else:
                    keys = set(appearance.keys())
                    if keys != {"/N"}:
                        self.fail("6.5.3", "6.3.3", "%s: appearance dictionary keys %s, not only /N"
                                  % (where, sorted(keys)))
                    normal = appearance.get("/N")
                    if self.part == 2 and subtype != "Widget" and not isinstance(normal, Stream):
                        self.fail(None, "6.3.3", "%s: /N is not a stream" % where)
                    if isinstance(normal, Stream):
                        self.check_group(normal.stream_dict, where + " appearance")
                        self.content(normal, page.obj, "appearance of " + where, page.obj.objgen, [("/Artifact", None)], 1)
                if "/A" in annotation:
                    action = annotation.A
                    if str(action.get("/S")) in ("/Launch", "/Sound", "/Movie", "/ResetForm", "/ImportData",
                                                 "/JavaScript"):
                        self.fail("6.6.1", "6.5.1", "%s has a forbidden action" % where)
                if "/AA" in annotation and subtype == "Widget":
                    self.fail("6.6.2", "6.5.2", "%s has /AA" % where)
                for key in ("/Contents", "/T", "/Subj", "/NM"):
                    if key in annotation:
                        self.text_string(annotation[key], "%s %s" % (where, key))
                if self.level == "A" and subtype not in ("Popup",):
                    if "/StructParent" not in annotation:
                        self.fail("6.8.2.1", "6.7.2.1", "%s has no /StructParent" % where)
                    else:
                        self.parent_tree_annotation(int(annotation.StructParent), annotation, where)

    def text_string(self, value, where):
        """Text strings (ISO 32000-1 7.9.2.2): UTF-16BE with its byte-order mark or PDFDocEncoding. UTF-8
        bytes read as PDFDocEncoding give other characters, which every reader then shows."""
        data = bytes(value)
        if data.startswith(b"\xfe\xff"):
            return
        if any(b > 127 for b in data):
            try:
                data.decode("utf-8")
                line = "ISO 32000-1 7.9.2.2: %s holds UTF-8 bytes, not a PDF text string" % where
                if line not in self.problems:
                    self.problems.append(line)
            except UnicodeDecodeError:
                pass

    # ---- logical structure, level A (6.8 / 6.7) ----
    def structure(self):
        root = self.pdf.Root
        mark = root.get("/MarkInfo")
        if not isinstance(mark, Dictionary) or mark.get("/Marked") is not True and mark.get("/Marked") != True:  # noqa: E712
            self.fail("6.8.2.2", "6.7.2.2", "the catalog has no /MarkInfo with /Marked true")
        language = root.get("/Lang")
        if language is None or not re.match(r"^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$", str(language)):
            self.fail("6.8.4", "6.7.3", "the catalog has no valid /Lang (%s)" % language)
        tree = root.get("/StructTreeRoot")
        if not isinstance(tree, Dictionary):
            self.fail("6.8.3.1", "6.7.3.1", "the catalog has no /StructTreeRoot")
            return
        parent_tree = tree.get("/ParentTree")
        if not isinstance(parent_tree, Dictionary):
            self.fail("6.8.3.1", "6.7.3.1", "the structure tree has no /ParentTree")
        else:
            self.parent_tree = number_tree(parent_tree)
        role_map = tree.get("/RoleMap", Dictionary())
        standard_types = STANDARD_TYPES_PDF14 if self.part == 1 else STANDARD_TYPES_32000
        referenced = set()
        for element in walk_structure(tree):
            kind = str(element.get("/S"))
            standard = str(role_map.get(kind, kind)) if kind not in standard_types else kind
            if standard not in standard_types:
                self.fail("6.8.3.4", "6.7.3.4", "structure type %s is neither standard nor role-mapped" % kind)
            if standard == "/Figure" and "/Alt" not in element and "/ActualText" not in element:
                self.fail("6.8.2.1", "6.7.2.1", "a Figure element without /Alt")
            page = element.get("/Pg")
            for kid in kids_of(element):
                if isinstance(kid, int):
                    referenced.add((page.objgen if page is not None else None, kid))
                elif isinstance(kid, Dictionary) and kid.get("/Type") == Name.MCR:
                    kid_page = kid.get("/Pg", page)
                    referenced.add((kid_page.objgen if kid_page is not None else None, int(kid.MCID)))
        for (page_key, mcid), where in self.mcids.items():
            if (page_key, mcid) not in referenced:
                self.fail("6.8.3.1", "6.7.3.1", "%s: marked content %d is not in the structure tree" % (where, mcid))
        for number, page in enumerate(self.pdf.pages):
            has_mcids = any(key[0] == page.obj.objgen for key in self.mcids)
            if has_mcids:
                if "/StructParents" not in page.obj:
                    self.fail("6.8.3.1", "6.7.3.1", "page %d has marked content but no /StructParents" % (number + 1))
                    continue
                entry = self.parent_tree.get(int(page.obj.StructParents))
                if not isinstance(entry, Array):
                    self.fail("6.8.3.1", "6.7.3.1", "page %d: ParentTree entry %s is not an array"
                              % (number + 1, page.obj.StructParents))
                    continue
                for (page_key, mcid) in self.mcids:
                    if page_key == page.obj.objgen and (mcid >= len(entry) or not isinstance(entry[mcid], Dictionary)):
                        self.fail("6.8.3.1", "6.7.3.1", "page %d: ParentTree has no element for MCID %d"
                                  % (number + 1, mcid))

    def parent_tree_annotation(self, key, annotation, where):
        if not self.parent_tree and isinstance(self.pdf.Root.get("/StructTreeRoot"), Dictionary):
            self.parent_tree = number_tree(self.pdf.Root.StructTreeRoot.get("/ParentTree", Dictionary()))
        element = self.parent_tree.get(key)
        if not isinstance(element, Dictionary):
            self.fail("6.8.3.1", "6.7.3.1", "%s: ParentTree has no element for StructParent %d" % (where, key))
            return
        for kid in kids_of(element):
            if isinstance(kid, Dictionary) and kid.get("/Type") == Name.OBJR and kid.get("/Obj") is not None \
                    and kid.Obj.objgen == annotation.objgen:
                return
        self.fail("6.8.3.1", "6.7.3.1", "%s: its structure element has no OBJR to it" % where)


# The standard structure types of PDF 1.4 (part 1) and of ISO 32000-1 (part 2).
STANDARD_TYPES_PDF14 = {"/" + t for t in (
    "Document Part Art Sect Div BlockQuote Caption TOC TOCI Index NonStruct Private P H H1 H2 H3 H4 H5 H6 "
    "L LI Lbl LBody Table TR TH TD Span Quote Note Reference BibEntry Code Link Figure Formula Form").split()}
STANDARD_TYPES_32000 = STANDARD_TYPES_PDF14 | {"/" + t for t in (
    "THead TBody TFoot Annot Ruby RB RT RP Warichu WT WP").split()}


def kids_of(element):
    kids = element.get("/K")
    if kids is None:
        return []
    return list(kids) if isinstance(kids, Array) else [kids]


def walk_structure(root):
    seen = set()
    pending = kids_of(root)
    while pending:
        element = pending.pop()
        if not isinstance(element, Dictionary) or element.get("/Type") in (Name.MCR, Name.OBJR):
            continue
        if element.is_indirect:
            if element.objgen in seen:
                continue
            seen.add(element.objgen)
        yield element
        pending.extend(kids_of(element))


def number_tree(node, result=None, depth=0):
    result = {} if result is None else result
    if depth > 20:
        return result
    numbers = node.get("/Nums")
    if isinstance(numbers, Array):
        for i in range(0, len(numbers) - 1, 2):
            result[int(numbers[i])] = numbers[i + 1]
    for kid in node.get("/Kids", []):
        number_tree(kid, result, depth + 1)
    return result


def parse_pdf_date(text):
    match = re.match(r"D:(\d{4})(\d\d)?(\d\d)?(\d\d)?(\d\d)?(\d\d)?([Z+-])?(\d\d)?'?(\d\d)?'?$", text)
    if not match:
        return None
    year, month, day, hour, minute, second = (int(g) if g else d for g, d in zip(match.groups()[:6], (0, 1, 1, 0, 0, 0)))
    sign, oh, om = match.group(7), int(match.group(8) or 0), int(match.group(9) or 0)
    offset = datetime.timedelta(hours=oh, minutes=om) * (-1 if sign == "-" else 1)
    try:
        return datetime.datetime(year, month, day, hour, minute, second, tzinfo=datetime.timezone(offset))
    except ValueError:
        return None


def parse_xmp_date(text):
    if not isinstance(text, str):
        return None
    try:
        value = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        return None
    return value if value.tzinfo else value.replace(tzinfo=datetime.timezone.utc)


def font_program_info(key, subtype, data):
    """What the checks need of an embedded program: glyph names, CIDs, and advances in 1/1000 em."""
    from fontTools.agl import toUnicode
    from fontTools.cffLib import CFFFontSet
    from fontTools.ttLib import TTFont

    if key == "/FontFile2" or subtype == "/OpenType":
        font = TTFont(BytesIO(data))
        scale = 1000.0 / font["head"].unitsPerEm
        order = font.getGlyphOrder()
        metrics = font["hmtx"].metrics
        cmap = font["cmap"].getBestCmap() or {}
        symbol = font["cmap"].getcmap(3, 0)
        glyf = font["glyf"] if "glyf" in font else None
        present = {gid for gid, name in enumerate(order)
                   if glyf is None or glyf[name].numberOfContours != 0 or gid == 0}

        def advance(code, name):
            unicode = toUnicode(name)
            gid_name = cmap.get(ord(unicode)) if len(unicode) == 1 else None
            if gid_name is None and symbol is not None:
                gid_name = symbol.cmap.get(0xF000 + code)
            return metrics[gid_name][0] * scale if gid_name in metrics else None

        def cid_advance(cid):
            return metrics[order[cid]][0] * scale if cid < len(order) else None

        return {"names": order, "cids": present, "advance": advance, "cid_advance": cid_advance}
    if key == "/FontFile3":
        fonts = CFFFontSet()
        fonts.decompile(BytesIO(data), None)
        top = fonts[fonts.fontNames[0]]
        charstrings = top.CharStrings
        matrix = getattr(top, "FontMatrix", [0.001, 0, 0, 0.001, 0, 0])
        scale = matrix[0] * 1000
        cid_keyed = hasattr(top, "ROS")
        order = top.charset

        def width_of(name):
            charstring = charstrings[name]
            charstring.decompile()
            if not hasattr(charstring, "width"):
                charstring.draw(_NullPen())
            return charstring.width * scale

        def advance(code, name):
            return width_of(name) if name in charstrings else None

        cids = {int(name[3:]) if name.startswith("cid") else 0 for name in order} if cid_keyed else set()

        def cid_advance(cid):
            name = "cid%05d" % cid if cid else ".notdef"
            return width_of(name) if name in charstrings else None

        return {"names": order, "cids": cids, "advance": advance, "cid_advance": cid_advance}
    raise ValueError("FontFile (Type 1) programs are not read here")


class _NullPen:
    def moveTo(self, *a): pass
    def lineTo(self, *a): pass
    def curveTo(self, *a): pass
    def qCurveTo(self, *a): pass
    def closePath(self): pass
    def endPath(self): pass
    def addComponent(self, *a): pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--part", type=int, choices=(1, 2))
    parser.add_argument("--level", choices=("A", "B"))
    arguments = parser.parse_args()
    try:
        problems = Checker(arguments.file, arguments.part, arguments.level).run()
    except (pikepdf.PdfError, OSError) as error:
        print("cannot read %s: %s" % (arguments.file, error))
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
