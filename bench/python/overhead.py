"""The Python side of the overhead measurement: what overhead.c does, through the package.
    overhead.py files|jpeg|drawn RUNS OUTPUT.pdf IMAGE...   prints the thread's CPU seconds of every run"""

import sys
import time

import kestrelpdf


def page(writer, mode, image):
    if mode == "files":
        writer.add_image_pages(image)
    elif mode == "jpeg":
        with writer.new_page(595, 842) as page:
            with open(image, "rb") as stream:
                page.image(stream.read(), (0, 0), size=(595, 842))
    else:
        with writer.new_page(595, 842) as page:
            page.text("A line of text", (72, 770), size=12)
            page.path([(72, 700, "move"), (300, 700, "line")], line_width=1)


def main():
    mode, runs, output, images = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    # The files mode decodes every image, as the C side's CreatePageFromImageFile does.
    options = {"jpeg_mode": 2} if mode == "files" else {}
    for _ in range(runs):
        started = time.thread_time()
        with kestrelpdf.Writer(output, **options) as writer:
            for image in images:
                page(writer, mode, image)
        print(f"{time.thread_time() - started:.6f}")


if __name__ == "__main__":
    main()
