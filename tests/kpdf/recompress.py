#!/usr/bin/env python3
"""kpdf recompress on scanned PDFs made by other tools (img2pdf, ocrmypdf) and on a LaTeX manual with a
scanned page spliced in (qpdf): scans made again smaller from their own pictures, their text layer kept or
recognised anew, every other page's content byte for byte as it was, page count, sizes, outlines, page
labels and information kept, and qpdf --check clean."""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

KPDF = sys.argv[1]
MANUAL = "/usr/share/doc/texlive-doc/latex/amsmath/amsldoc.pdf"  # outlines, page labels, 44 pages
FONTS = "/usr/share/doc/fonts-texgyre/qhv-info.pdf"
os.environ["OMP_THREAD_LIMIT"] = "1"


def run(*command, expect=0):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != expect:
        sys.exit(f"FAIL: {' '.join(command)} exited {result.returncode}: {result.stderr}")
    return result.stdout


def qpdf_json(pdf, *keys):
    arguments = ["--json-key=" + key for key in keys]
    return json.loads(run("qpdf", "--json", *arguments, pdf))


def page_facts(pdf):
    """Per page: its size, and its content streams' decoded bytes."""
    facts = []
    pages = qpdf_json(pdf, "pages")["pages"]
    sizes = re.findall(r"Page +\d+ size: +([\d.]+ x [\d.]+)", run("pdfinfo", "-f", "1", "-l", "1000", pdf))
    for page, size in zip(pages, sizes):
        data = b"".join(subprocess.run(["qpdf", "--show-object=" + ref.split()[0], "--filtered-stream-data", pdf],
                                       capture_output=True).stdout for ref in page["contents"])
        facts.append((size, data))
    return facts


def structure(pdf):
    document = qpdf_json(pdf, "pagelabels", "outlines")
    outline = [(item["title"], item["dest"]) for item in document["outlines"]]
    info = [line for line in run("pdfinfo", pdf).splitlines() if line.split(":")[0] in ("Title", "Author", "Pages")]
    return document["pagelabels"], outline, info


def words(text):
    return re.findall(r"\S+", text)


def main():
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)

        # A bilevel scan (CCITT G4 in a TIFF) and a colour one, as img2pdf embeds them.
        run("pdftoppm", "-r", "300", "-mono", "-f", "4", "-l", "4", "-singlefile", FONTS, path("bw"))
        run("ppm2tiff", "-c", "g4", "-R", "300", path("bw.pbm"), path("bw.tif"))
        run("pdftoppm", "-r", "300", "-f", "2", "-l", "2", "-singlefile", FONTS, path("colour"))
        run("ppm2tiff", "-c", "lzw", "-R", "300", path("colour.ppm"), path("colour.tif"))
        run("img2pdf", path("bw.tif"), path("colour.tif"), "-o", path("scans.pdf"))
        run("tesseract", path("bw.pbm"), path("bw"), "--dpi", "300", "--psm", "3", "-l", "eng")
        expected = words(open(path("bw.txt"), encoding="utf-8").read())

        # Recompressed and layered: smaller, the bilevel page in JBIG2, recognised text on it.
        run(KPDF, "recompress", path("scans.pdf"), "-o", path("small.pdf"), "--mrc", "--ocr", "-q")
        run("qpdf", "--check", path("small.pdf"))
        if os.path.getsize(path("small.pdf")) * 3 > os.path.getsize(path("scans.pdf")):
            sys.exit("FAIL: the recompressed scans are not a third of their size")
        listing = run("pdfimages", "-list", path("small.pdf")).splitlines()[2:]
        if not any(line.split()[0] == "1" and line.split()[8] == "jbig2" for line in listing):
            sys.exit("FAIL: the bilevel page is not JBIG2:\n" + "\n".join(listing))
        if not any(line.split()[0] == "2" and line.split()[2] == "stencil" for line in listing):
            sys.exit("FAIL: the colour page is not layered:\n" + "\n".join(listing))
        if words(run("pdftotext", "-raw", "-f", "1", "-l", "1", path("small.pdf"), "-")) != expected:
            sys.exit("FAIL: the text layer of the bilevel page is not the engine's text")
        sizes = [f[0] for f in page_facts(path("scans.pdf"))]
        if [f[0] for f in page_facts(path("small.pdf"))] != sizes:
            sys.exit("FAIL: page sizes changed")

        # A text layer made by ocrmypdf stays when no OCR is asked, and is replaced with --ocr.
        run("ocrmypdf", "-q", "-l", "eng", "--output-type", "pdf", "--optimize", "0", path("scans.pdf"),
            path("ocred.pdf"))
        layer = run("pdftotext", path("ocred.pdf"), "-")
        run(KPDF, "recompress", path("ocred.pdf"), "-o", path("kept.pdf"), "-q")
        run("qpdf", "--check", path("kept.pdf"))
        if run("pdftotext", path("kept.pdf"), "-") != layer:
            sys.exit("FAIL: the text layer of ocrmypdf's file was not kept")
        if len(run("pdfimages", "-list", path("kept.pdf")).splitlines()) != 4:
            sys.exit("FAIL: the old pictures are still painted beside the new ones")
        run(KPDF, "recompress", path("ocred.pdf"), "-o", path("again.pdf"), "--ocr", "-q")
        if words(run("pdftotext", "-raw", "-f", "1", "-l", "1", path("again.pdf"), "-")) != expected:
            sys.exit("FAIL: --ocr did not replace the text layer with the engine's text")

        # A manual with a scanned page: only that page changes.
        run("qpdf", "--object-streams=disable", MANUAL, "--pages", MANUAL, "1-2", path("scans.pdf"), "1",
            MANUAL, "4-44", "--", path("mixed.pdf"))
        run(KPDF, "recompress", path("mixed.pdf"), "-o", path("mixed-out.pdf"), "-q")
        run("qpdf", "--check", path("mixed-out.pdf"))
        before, after = page_facts(path("mixed.pdf")), page_facts(path("mixed-out.pdf"))
        if len(before) != 44 or len(after) != 44:
            sys.exit("FAIL: the page count changed")
        for number, (old, new) in enumerate(zip(before, after), 1):
            if old[0] != new[0]:
                sys.exit(f"FAIL: page {number} changed its size")
            if (old[1] == new[1]) != (number != 3):
                sys.exit(f"FAIL: page {number}'s content {'did not change' if number == 3 else 'changed'}")
        if structure(path("mixed.pdf")) != structure(path("mixed-out.pdf")):
            sys.exit("FAIL: outlines, page labels or information changed")

        # Refusals before anything is written.
        for options in (["--mrc-level", "5"], ["--ocr-lang", "eng"], ["--compression", "lzw"]):
            run(KPDF, "recompress", path("scans.pdf"), "-o", path("x.pdf"), *options, expect=2)
        if os.path.exists(path("x.pdf")):
            sys.exit("FAIL: a refused command left an output")
    print("kpdf recompress: ok")


main()
