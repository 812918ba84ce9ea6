"""The documents of a batch: what under a source folder becomes one PDF each."""

import os
import re
from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Set, Tuple

# The image files the library reads, by extension.
IMAGE_SUFFIXES = {".jpg", ".jpeg", ".jpe", ".png", ".tif", ".tiff", ".bmp", ".dib", ".gif", ".webp", ".jp2",
                  ".j2k", ".jpx", ".pbm", ".pgm", ".ppm", ".pnm"}
_MULTI_PAGE_SUFFIXES = {".tif", ".tiff", ".gif"}


@dataclass
class Task:
    """One document: its name (the output's path under the destination, without ".pdf"), its image files
    in page order or the one PDF it recompresses, the PDF it becomes, and what is known of it before it is
    converted."""

    index: int
    name: str
    sources: List[str]
    output: str
    pages: int
    bytes_in: int
    problems: List[str] = field(default_factory=list)
    is_pdf: bool = False


def _natural(name: str) -> Tuple:
    """Sorts page-2 before page-10."""
    return tuple(int(part) if part.isdigit() else part.lower() for part in re.split(r"(\d+)", name))


def image_pages(path: str) -> int:
    """The pages a file makes: the frames of a TIFF or GIF, 1 for other images (and when PIL cannot tell)."""
    if Path(path).suffix.lower() not in _MULTI_PAGE_SUFFIXES:
        return 1
    try:
        from PIL import Image
        with Image.open(path) as image:
            return max(1, int(getattr(image, "n_frames", 1)))
    except Exception:  # the library will say what is wrong with the file
        return 1


def pdf_pages(path: str) -> Tuple[int, List[str]]:
    """The pages of a PDF, or 0 and why it cannot be read."""
    from ._errors import Error
    from ._reader import Document
    try:
        return len(Document(path)), []
    except Error as error:
        return 0, [f"cannot be read: {error}"]


def find_documents(source: str, destination: str) -> List[Task]:
    """Every document under ``source``: each multi-page TIFF (or GIF) is one, each PDF is one (recompressed),
    and the other images of each folder, in natural order of their names, are one named after the folder.
    ``source`` may be a single image or PDF file. Outputs mirror the folders under ``destination``."""
    root = Path(source)
    found: List[Tuple[str, List[str], List[int]]] = []
    pdfs: Set[str] = set()
    if root.is_file() and root.suffix.lower() == ".pdf":
        found.append((root.stem, [str(root)], []))
        pdfs.add(str(root))
    elif root.is_file():
        found.append((root.stem, [str(root)], [image_pages(str(root))]))
    else:
        outputs_folder = Path(destination).resolve()
        for folder, folders, files in os.walk(root):
            # The outputs of a destination under the source are not documents of a rerun.
            folders[:] = sorted((f for f in folders if (Path(folder) / f).resolve() != outputs_folder), key=_natural)
            relative = Path(folder).relative_to(root)
            pages_of_folder: List[str] = []
            counts_of_folder: List[int] = []
            for name in sorted(files, key=_natural):
                if Path(name).suffix.lower() == ".pdf" and not name.startswith("."):
                    found.append((str(relative / Path(name).stem), [os.path.join(folder, name)], []))
                    pdfs.add(os.path.join(folder, name))
                if Path(name).suffix.lower() not in IMAGE_SUFFIXES or name.startswith("."):
                    continue
                path = os.path.join(folder, name)
                pages = image_pages(path)
                if pages > 1:
                    found.append((str(relative / Path(name).stem), [path], [pages]))
                else:
                    pages_of_folder.append(path)
                    counts_of_folder.append(pages)
            if pages_of_folder:
                name = root.resolve().name if relative == Path(".") else str(relative)
                found.append((name, pages_of_folder, counts_of_folder))
    found.sort(key=lambda entry: _natural(entry[0]))
    tasks: List[Task] = []
    outputs = {}
    for index, (name, sources, counts) in enumerate(found):
        output = os.path.join(destination, name + ".pdf")
        task = Task(index, name, sources, output, sum(counts), sum(os.path.getsize(s) for s in sources),
                    is_pdf=sources[0] in pdfs)
        if task.is_pdf:
            task.pages, task.problems = pdf_pages(sources[0])
        if output in outputs:
            task.problems.append(f"its output {output} is also that of {outputs[output]}")
        outputs.setdefault(output, name)
        tasks.append(task)
    return tasks
