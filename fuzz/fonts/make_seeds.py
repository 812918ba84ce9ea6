#!/usr/bin/python3
"""Writes the seeds of the text_font harness: small subsets of installed faces in each format the
writer takes (TrueType, OpenType CFF, CID-keyed OpenType CFF, bare CFF) and the Type 1 seeds of the
font program harnesses. Run from the repository root."""
import os
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont

SEEDS = "fuzz/seeds/text_font"
TEXT = "Helo, Wrd\u2022\u03a9\u03b1\u65e5\u672c"
FACES = {
    "dejavu.ttf": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0),
    "termes.otf": ("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf", 0),
    "notocjk.otf": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0),
}


def write_subset(name, path, index):
    font = TTFont(path, fontNumber=index)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=TEXT)
    subsetter.subset(font)
    font.save(os.path.join(SEEDS, name))
    return font


def main():
    os.makedirs(SEEDS, exist_ok=True)
    for name, (path, index) in FACES.items():
        font = write_subset(name, path, index)
        if name == "termes.otf":
            # The CFF table alone: a bare CFF font.
            with open(os.path.join(SEEDS, "termes.cff"), "wb") as out:
                out.write(font.getTableData("CFF "))
    for seed in ("seed.pfb", "seed.pfa"):
        shutil.copy(os.path.join("fuzz/seeds/fontprograms_type1", seed), os.path.join(SEEDS, "type1-" + seed))
    with open(os.path.join(SEEDS, "not-a-font.bin"), "wb") as out:
        out.write(b"\x00\x01\x00\x00\x00\x04garbage")


if __name__ == "__main__":
    main()
