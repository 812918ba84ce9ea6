"""The documents of a batch: what under a source folder becomes one PDF each."""

import os
import re
from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Tuple

# The image files the library reads, by extension.
IMAGE_SUFFIXES = {".jpg", ".jpeg", ".jpe", ".png", ".tif", ".tiff", ".bmp", ".dib", ".gif", ".webp", ".jp2",
                  ".j2k", ".jpx", ".pbm", ".pgm", ".ppm", ".pnm"}
_MULTI_PAGE_SUFFIXES = {".tif", ".tiff", ".gif"}


@dataclass
class Task:
    """One document: its name (the output's path under the destination, without ".pdf"), its image files
    in page order, the PDF it becomes, and what is known of it before it is converted."""

    index: int
    name: str
    sources: List[str]
    output: str
    pages: int
    bytes_in: int
    problems: List[str] = field(default_factory=list)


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


def find_documents(source: str, destination: str) -> Tuple[List[Task], List[str]]:
    """Every document under ``source``: each multi-page TIFF (or GIF) is one, and the other images of each
    folder, in natural order of their names, are one named after the folder. ``source`` may be a single
    image file. Outputs mirror the folders under ``destination``. Also the PDF files found, which no
    command recompresses yet."""
    root = Path(source)
    found: List[Tuple[str, List[str], List[int]]] = []
    pdfs: List[str] = []
    if root.is_file():
        found.append((root.stem, [str(root)], [image_pages(str(root))]))
    else:
        for folder, folders, files in os.walk(root):
            folders.sort(key=_natural)
            relative = Path(folder).relative_to(root)
            pages_of_folder: List[str] = []
            counts_of_folder: List[int] = []
            for name in sorted(files, key=_natural):
                if Path(name).suffix.lower() == ".pdf":
                    pdfs.append(os.path.join(folder, name))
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
        task = Task(index, name, sources, output, sum(counts), sum(os.path.getsize(s) for s in sources))
        if output in outputs:
            task.problems.append(f"its output {output} is also that of {outputs[output]}")
        outputs.setdefault(output, name)
        tasks.append(task)
    return tasks, pdfs
