#!/usr/bin/env python3
"""kpdf images --ocr and --hocr: pages of scans under an invisible text layer whose words are the OCR
engine's own (its command line's hOCR of the same image), found by pdftotext at the image positions, in
every compression and in archival output."""
import html
import os
import re
import subprocess
import sys
import tempfile

KPDF = sys.argv[1]
# The PDF/A rule checker of the archival tests, with the system's Python that has pikepdf.
CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "archival", "pdfa_check.py")
# The engine's command line with one thread within a page, as kpdf runs its engines.
os.environ["OMP_THREAD_LIMIT"] = "1"
DOCUMENT = "/usr/share/doc/fonts-texgyre/qhv-info.pdf"
POINTS_PER_PIXEL = 72 / 300


def run(*command, expect=0):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != expect:
        sys.exit(f"FAIL: {' '.join(command)} exited {result.returncode}: {result.stderr}")
    return result.stdout


def hocr_words(path):
    text = open(path, encoding="utf-8").read()
    words = []
    for match in re.finditer(r"class='ocrx_word'[^>]*title='bbox (\d+) (\d+) (\d+) (\d+)[^']*'>(.*?)</span>", text):
        word = html.unescape(re.sub("<[^>]+>", "", match.group(5))).strip()
        if word:
            words.append((word, [int(match.group(i)) for i in range(1, 5)]))
    return words


def pdf_words(pdf, page, *order):
    out = run("pdftotext", *order, "-bbox", "-f", str(page), "-l", str(page), pdf, "-")
    return [(html.unescape(m.group(5)), [float(m.group(i)) for i in range(1, 5)])
            for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', out)]


def check_layer(pdf, page, expected, what):
    # In the order the layer holds them, the engine's reading order; pdftotext's own order may read the
    # columns of a table otherwise, but it finds the same words.
    found = pdf_words(pdf, page, "-raw")
    if [w for w, _ in found] != [w for w, _ in expected]:
        sys.exit(f"FAIL: {what}: the words of page {page} are not the engine's ({len(found)} against {len(expected)})")
    if sorted(w for w, _ in pdf_words(pdf, page)) != sorted(w for w, _ in expected):
        sys.exit(f"FAIL: {what}: pdftotext finds other words on page {page}")
    for (word, box), (_, pixels) in zip(found, expected):
        left, top, right, bottom = (v * POINTS_PER_PIXEL for v in pixels)
        # The page is the image's size rounded to whole points: 0.44 pt at most across an A4 page.
        if abs(box[0] - left) > 1 or abs(box[2] - right) > 1:
            sys.exit(f"FAIL: {what}: {word} spans {box[0]:.2f}-{box[2]:.2f}, its image {left:.2f}-{right:.2f}")
        if not box[1] - 1 <= (top + bottom) / 2 <= box[3] + 1:
            sys.exit(f"FAIL: {what}: {word} is boxed {box[1]:.2f}-{box[3]:.2f}, its image {top:.2f}-{bottom:.2f}")


def main():
    with tempfile.TemporaryDirectory() as work:
        # A grey scan as a PGM file (pdftoppm's PNG of -gray is RGB).
        grey = os.path.join(work, "grey")
        run("pdftoppm", "-r", "300", "-gray", "-f", "2", "-l", "2", "-singlefile", DOCUMENT, grey)
        colour = os.path.join(work, "colour")
        run("pdftoppm", "-r", "300", "-f", "3", "-l", "3", "-singlefile", "-png", DOCUMENT, colour)
        # A bilevel scan as a PBM file (pdftoppm's PNG of -mono is RGB). Netpbm files tell no resolution:
        # kpdf takes 300 dpi for them, and so is the engine's command line told.
        bilevel = os.path.join(work, "bilevel")
        run("pdftoppm", "-r", "300", "-mono", "-f", "4", "-l", "4", "-singlefile", DOCUMENT, bilevel)
        images = [grey + ".pgm", colour + ".png", bilevel + ".pbm"]
        hocr = os.path.join(work, "all.hocr")
        expected = []
        for image in images:
            stem = image[:-4]
            run("tesseract", image, stem, "--dpi", "300", "--psm", "3", "-l", "eng", "hocr")
            expected.append(hocr_words(stem + ".hocr"))
        # One file holding the three pages, as tools that work on whole books write it.
        pages = [open(image[:-4] + ".hocr", encoding="utf-8").read() for image in images]
        bodies = [re.search(r"<body>(.*)</body>", page, re.S).group(1) for page in pages]
        with open(hocr, "w", encoding="utf-8") as out:
            out.write(pages[0].split("<body>")[0] + "<body>" + "".join(bodies) + "</body></html>")

        # Recognised here, on two threads: the pages in order, each its own words.
        pdf = os.path.join(work, "ocr.pdf")
        run(KPDF, "images", *images, "-o", pdf, "--ocr", "--ocr-lang", "eng", "-j", "2", "-q")
        run("qpdf", "--check", pdf)
        for page in range(3):
            check_layer(pdf, page + 1, expected[page], "--ocr")
        fonts = run("pdffonts", pdf).splitlines()[2:]
        if not fonts or any(line.split()[-5:-3] != ["yes", "yes"] for line in fonts):
            sys.exit("FAIL: the layer's font is not embedded (subset) with a ToUnicode map:\n" + "\n".join(fonts))
        # A search finds a word on its own page and on no other.
        unique = next(w for w, _ in expected[1] if len(w) > 6 and all(w not in [x for x, _ in e] for e in (expected[0], expected[2])))
        for page in range(3):
            if (unique in run("pdftotext", "-f", str(page + 1), "-l", str(page + 1), pdf, "-")) != (page == 1):
                sys.exit(f"FAIL: a search for {unique} does not find it on page 2 alone")

        # Placed from the hOCR, in each compression and in archival output.
        cases = [["--compression", "auto"], ["--compression", "jpeg"], ["--compression", "jp2"],
                 ["--compression", "lzw"], ["--compression", "flate", "--pdfa", "2b"], ["--pdfa", "1b"],
                 ["--pdfa", "2a"], ["--page", "a4"], ["--mrc"], ["--mrc", "--pdfa", "2b"]]
        for options in cases:
            pdf = os.path.join(work, "hocr.pdf")
            run(KPDF, "images", *images, "-o", pdf, "--hocr", hocr, "-q", *options)
            run("qpdf", "--check", pdf)
            if "--pdfa" in options:
                run("/usr/bin/python3", CHECKER, pdf)
            if "--mrc" in options:
                # Colour and grey pages layered, the bilevel page as it is.
                stencils = [line.split()[0] for line in run("pdfimages", "-list", pdf).splitlines()[2:]
                            if line.split()[2] == "stencil"]
                if "1" not in stencils or "2" not in stencils or "3" in stencils:
                    sys.exit(f"FAIL: --mrc with a text layer: layered pages {sorted(set(stencils))}")
            if options == ["--page", "a4"]:
                continue  # fitted: the words move with the image, checked by the sizes alone
            for page in range(3):
                check_layer(pdf, page + 1, expected[page], "--hocr " + " ".join(options))
        # Bilevel compressions on the bilevel page, and the hOCR files beside the images.
        for compression in ["jbig2", "g4"]:
            pdf = os.path.join(work, compression + ".pdf")
            run(KPDF, "images", bilevel + ".pbm", "-o", pdf, "--hocr", work, "--compression", compression, "-q")
            if "1   1  jbig2" not in run("pdfimages", "-list", pdf) and compression == "jbig2":
                sys.exit("FAIL: the bilevel page is not a 1-bit JBIG2 image")
            check_layer(pdf, 1, expected[2], "--hocr FOLDER --compression " + compression)

        # What cannot be done is said before anything is written.
        for options in (["--ocr", "--hocr", hocr], ["--ocr", "--ocr-lang", "no-such-language"],
                        ["--ocr-psm", "3"], ["--ocr", "--ocr-psm", "14"]):
            run(KPDF, "images", images[0], "-o", os.path.join(work, "x.pdf"), *options, expect=2)
        if os.path.exists(os.path.join(work, "x.pdf")):
            sys.exit("FAIL: a refused command left an output")
        broken = os.path.join(work, "broken.hocr")
        open(broken, "w").write("<html><body><p>no page</p>")
        run(KPDF, "images", images[0], "-o", os.path.join(work, "x.pdf"), "--hocr", broken, expect=1)
    print("kpdf images --ocr, --hocr: ok")


main()
