"""The Python side of the overhead measurement: what overhead.c does, through the package.
    overhead.py [--layer] files|jpeg|drawn RUNS OUTPUT.pdf IMAGE...
prints the thread's CPU seconds of every run. With --layer the library is not called (every native writer
call returns at once): what is left is the Python layer's own time, which the machine's load changes far
less than the time of the whole work."""

import sys
import time

import kestrelpdf
from kestrelpdf import _native


class Idle:
    """A native writer whose calls do nothing and succeed."""

    in_memory = False

    @staticmethod
    def open(config, path):
        return 0, Idle()

    def add_page(self, width, height):
        return 0, 1

    def release(self):
        pass

    def __getattr__(self, name):
        # Kept once made: looking a call up then costs what looking up a method of the native writer does.
        call = lambda *arguments: 0  # noqa: E731
        setattr(self, name, call)
        return call


def page(writer, mode, image):
    if mode == "files":
        writer.add_image_pages(image)
    elif mode == "jpeg":
        with writer.new_page(595, 842) as page:
            page.image(image, (0, 0), size=(595, 842))
    else:
        with writer.new_page(595, 842) as page:
            page.text("A line of text", (72, 770), size=12)
            page.path([(72, 700, "move"), (300, 700, "line")], line_width=1)


def main():
    arguments = sys.argv[1:]
    if arguments[0] == "--layer":
        _native.Writer = Idle
        arguments = arguments[1:]
    mode, runs, output, images = arguments[0], int(arguments[1]), arguments[2], arguments[3:]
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
