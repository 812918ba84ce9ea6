"""kestrelpdf: writes PDF files from images, text, paths, watermarks and annotations, and reads, renders,
merges and splits existing ones, through the kestrelpdf C library.

Writing::

    with kestrelpdf.Writer("scans.pdf", pdfa="2b", title="Scans") as writer:
        writer.add_image_pages("page-1.jpg", "pages.tif")
        page = writer.new_page(595, 842)
        page.text("Hello", (72, 770), size=24)
        page.close()

Reading::

    document = kestrelpdf.open("scans.pdf")
    pixels = document.render(0, dpi=100)      # a numpy array; pixels.to_pil() for PIL
"""

from ._batch import batch, summary
from ._config import PERMISSIONS, Encryption, Mrc
from ._errors import (AnnotationError, ArgumentTypeError, ColourClusterError, DamagedError, EncodeError, Error,
                      FileOpenError, FontError, ImageLoadError, InvalidArgumentError, OutOfMemoryError,
                      OutputError, PageRangeError, PasswordError, RenderError, UnsupportedError, WriterError)
from ._images import dib
from ._page import Page
from ._reader import Document, Kind, RenderedPage, merge, open
from ._writer import ImageWatermark, Writer

__version__ = "0.1.0"

__all__ = [
    "AnnotationError", "ArgumentTypeError", "ColourClusterError", "DamagedError", "Document", "EncodeError",
    "Encryption", "Error", "FileOpenError", "FontError", "ImageLoadError", "ImageWatermark",
    "InvalidArgumentError", "Kind", "Mrc", "OutOfMemoryError", "OutputError", "PERMISSIONS", "Page",
    "PageRangeError", "PasswordError", "RenderError", "RenderedPage", "UnsupportedError", "Writer",
    "WriterError", "batch", "dib", "merge", "open", "summary",
]
