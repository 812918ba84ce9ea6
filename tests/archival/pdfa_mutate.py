#!/usr/bin/python3
"""Breaks one PDF/A rule in a file that keeps them, so that the tests can see the checker notice it.

    pdfa_mutate.py IN.pdf MUTATION OUT.pdf
"""

import sys

import pikepdf
from pikepdf import Array, Dictionary, Name, Stream


def images(pdf):
    return [o for o in pdf.objects if isinstance(o, Stream) and o.get("/Subtype") == Name.Image]


def fonts(pdf, subtype):
    return [o for o in pdf.objects if isinstance(o, Dictionary) and o.get("/Type") == Name.Font
            and o.get("/Subtype") == Name(subtype)]


def annotations(pdf):
    return [a for page in pdf.pages for a in page.obj.get("/Annots", [])]


def first_page_with_text(pdf):
    for page in pdf.pages:
        fonts_of_page = page.obj.get("/Resources", {}).get("/Font")
        if fonts_of_page:
            return page, next(iter(fonts_of_page.keys()))
    raise SystemExit("no page with a font")


def mutate(pdf, mutation):
    if mutation == "soft-mask":
        image = images(pdf)[0]
        image.SMask = image  # any image: the key alone breaks PDF/A-1
    elif mutation == "opacity":
        page = pdf.pages[0].obj
        state = pdf.make_indirect(Dictionary(Type=Name.ExtGState, CA=0.5, ca=0.5))
        page.Resources.ExtGState = Dictionary(GSx=state)
        page.Contents = pdf.make_stream(b"/GSx gs " + page.Contents.read_bytes() if isinstance(page.Contents, Stream) else b"/GSx gs")
    elif mutation == "lzw":
        images(pdf)[0].Filter = Name.LZWDecode
    elif mutation == "jpx":
        images(pdf)[0].Filter = Name.JPXDecode
    elif mutation == "notdef":
        page, font = first_page_with_text(pdf)
        composite = page.obj.Resources.Font[font].get("/Subtype") == Name.Type0
        code = b"<0000>" if composite else b"<00>"
        page.contents_add(pdf.make_stream(b"/Artifact BMC BT " + font.encode() + b" 12 Tf " + code + b" Tj ET EMC"))
    elif mutation == "flags":
        annotations(pdf)[0].F = 0
    elif mutation == "no-appearance":
        for annotation in annotations(pdf):
            if annotation.Subtype == Name.Square:
                del annotation["/AP"]
    elif mutation == "annotation-opacity":
        annotations(pdf)[0].CA = 0.5
    elif mutation == "info-title":
        pdf.trailer.Info.Title = "Another title"
    elif mutation == "no-cidset":
        for font in fonts(pdf, "/Type0"):
            descriptor = font.DescendantFonts[0].FontDescriptor
            if "/CIDSet" in descriptor:
                del descriptor["/CIDSet"]
    elif mutation == "no-charset":
        for font in fonts(pdf, "/Type1"):
            if "/CharSet" in font.FontDescriptor:
                del font.FontDescriptor["/CharSet"]
    elif mutation == "widths":
        font = fonts(pdf, "/TrueType")[0]
        widths = [float(w) for w in font.Widths]
        font.Widths = Array([w + 50 if w else w for w in widths])
    elif mutation == "icc-version":
        intent = pdf.Root.OutputIntents[0]
        data = bytearray(intent.DestOutputProfile.read_bytes())
        data[8] = 4
        intent.DestOutputProfile.write(bytes(data))
    elif mutation == "utf8-string":
        annotations(pdf)[0].Contents = pikepdf.String("Caf\xe9".encode("utf-8"))
    elif mutation == "no-structure":
        del pdf.Root["/StructTreeRoot"]
    elif mutation == "no-lang":
        del pdf.Root["/Lang"]
    elif mutation == "untagged":
        page, font = first_page_with_text(pdf)
        page.contents_add(pdf.make_stream(b"0 0 10 10 re f"))
    elif mutation == "figure-without-alt":
        for element in pdf.Root.StructTreeRoot.K.K:
            if element.S == Name.Figure:
                del element["/Alt"]
    elif mutation == "forbidden-annotation":
        annotations(pdf)[0].Subtype = Name.Movie
    else:
        raise SystemExit("unknown mutation " + mutation)


def main():
    source, mutation, target = sys.argv[1:4]
    with pikepdf.open(source) as pdf:
        mutate(pdf, mutation)
        pdf.save(target, object_stream_mode=pikepdf.ObjectStreamMode.disable)


if __name__ == "__main__":
    main()
