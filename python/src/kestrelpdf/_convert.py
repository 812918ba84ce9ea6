"""Converting one document of a batch, in whatever process or cluster worker runs it.

The library writes the PDF to a temporary name beside the output and renames it when it is complete,
so an output under its own name is always whole: a worker lost in the middle leaves at most a
temporary file, which the runner removes, and the document is converted again elsewhere."""

import os
import re
import time
from typing import Any, Dict, List

from ._documents import Task
from ._errors import Error
from ._reader import Document
from ._recompress import recompress
from ._writer import Writer

# The library's temporary name for an output NAME: ".NAME.XXXXXXXX" (NAME cut to 200 bytes).
_TEMPORARY = ".{name}.[A-Za-z0-9]{{8}}"


def temporary_files(output: str) -> list:
    """The temporary files a writer of ``output`` may have left behind."""
    folder, name = os.path.split(output)
    pattern = re.compile(_TEMPORARY.format(name=re.escape(name[:200])) + r"\Z")
    try:
        return [os.path.join(folder, entry) for entry in os.listdir(folder or ".") if pattern.match(entry)]
    except OSError:
        return []


def is_complete(task: Task) -> bool:
    """Whether the output is there, newer than its sources, and a PDF of as many pages as they make."""
    try:
        made = os.path.getmtime(task.output)
        if any(os.path.getmtime(source) > made for source in task.sources):
            return False
        return len(Document(task.output)) == task.pages
    except (OSError, Error):
        return False


def convert(task: Task, options: Dict[str, Any], skip_complete: bool = True, since: float = 0.0) -> Dict[str, Any]:
    """Makes the PDF of one document; a result dict whatever happens (status "converted", "skipped" or
    "failed", with the pages, bytes and seconds, and for a failure the file and the reason).

    A complete output made after ``since`` (the run's start, in seconds since the epoch) was made by this
    run, by a worker lost before it could tell: it counts as converted."""
    started = time.monotonic()
    result: Dict[str, Any] = {"index": task.index, "document": task.name, "output": task.output,
                              "pages": 0, "bytes_in": task.bytes_in, "bytes_out": 0, "worker": os.getpid()}
    # A batch runs one document per core: the library's own threads would only compete.
    os.environ["KPDF_THREADS"] = "1"
    if task.problems:
        return dict(result, status="failed", file=task.sources[0], reason="; ".join(task.problems), seconds=0.0)
    if skip_complete and is_complete(task):
        made_now = os.path.getmtime(task.output) >= since > 0
        return dict(result, status="converted" if made_now else "skipped", pages=task.pages,
                    bytes_out=os.path.getsize(task.output), seconds=time.monotonic() - started)
    current = task.sources[0]
    try:
        os.makedirs(os.path.dirname(task.output) or ".", exist_ok=True)
        if task.is_pdf:
            settings = Writer(None, **options)
            settings.close()
            recompress(current, task.output, settings.config)
            made = task.pages
        else:
            with Writer(task.output, **options) as writer:
                for current in task.sources:
                    writer.add_image_pages(current)
            made = writer.page_count
        current = task.output
        pages = len(Document(task.output))
        if pages != made:
            raise Error(f"the written PDF has {pages} pages instead of {made}")
        return dict(result, status="converted", pages=pages, bytes_out=os.path.getsize(task.output),
                    seconds=time.monotonic() - started)
    except (Error, OSError) as error:
        return dict(result, status="failed", file=current, reason=str(error), seconds=time.monotonic() - started)


def convert_all(tasks: List[Task], options: Dict[str, Any], skip_complete: bool = True,
                since: float = 0.0) -> List[Dict[str, Any]]:
    """convert for each of the tasks in turn: one cluster task for several documents. Run again after a
    lost worker, it skips the documents that worker finished (their complete outputs count as converted)."""
    return [convert(task, options, skip_complete, since) for task in tasks]
