"""PDFs of a batch: recompressed by ``kpdf recompress``, the installed tool beside the library.

The tool holds the whole of that work (which pages are scans, their pictures taken at their own
resolution, layered pages, the text layer kept or recognised again, the page objects kept); a
process per document costs some milliseconds beside the decoding and encoding of its pages."""

import os
import shutil
import subprocess
from typing import Any, Dict, List, Optional

from ._errors import Error

# The writer's compression codes as the tool's --compression names; LZW (and Flate) it does not take.
_COMPRESSIONS = {0: "auto", 2: "g4", 5: "jpeg", 6: "jp2", 7: "jbig2"}


def kpdf_program() -> Optional[str]:
    """The kpdf to run: $KESTRELPDF_KPDF, else the one installed beside the library this process loaded
    (PREFIX/bin beside PREFIX/lib), else the first on the PATH."""
    given = os.environ.get("KESTRELPDF_KPDF")
    if given:
        return given
    from . import _native  # noqa: F401  (the library is mapped once the module is loaded)
    try:
        with open("/proc/self/maps", encoding="utf-8", errors="replace") as maps:
            for line in maps:  # "address perms offset device inode   /path"
                path = line[line.find("/"):].strip() if "/" in line else ""
                if os.path.basename(path).startswith("libkestrelpdf.so"):
                    beside = os.path.join(os.path.dirname(os.path.dirname(path)), "bin", "kpdf")
                    if os.access(beside, os.X_OK):
                        return beside
                    break
    except OSError:
        pass
    return shutil.which("kpdf")


def recompress_arguments(config: Dict[str, Any]) -> List[str]:
    """The tool's options for a writer configuration (Writer.config); raises Error for what it cannot do.
    The page size, resolution, JPEG mode, version and document information are the input file's own."""
    if "pdfOutputType" in config:
        raise Error("archival output is not made of a PDF: recompress edits the file, which keeps what it has")
    compression = _COMPRESSIONS.get(config.get("compression", 0))
    if compression is None:
        raise Error("recompress takes the compressions auto, jpeg, jpeg2000, jbig2 and g4")
    arguments = ["--compression", compression]
    if "quality" in config:
        arguments += ["--quality", str(config["quality"])]
    layers = config.get("docCompressor")
    if layers:
        arguments += ["--mrc", "--mrc-sensitivity", str(layers["sensitivity"]), "--mrc-level",
                      str(layers["compressLevel"])]
    return arguments


def recompress(source: str, output: str, config: Dict[str, Any]) -> None:
    """Writes ``output`` from the PDF ``source``, on one thread; raises Error with the tool's reason. The tool
    writes beside the output under a temporary name and renames it when complete."""
    arguments = recompress_arguments(config)
    program = kpdf_program()
    if program is None:
        raise Error("no kpdf to recompress PDFs with: install it beside the library, or set KESTRELPDF_KPDF")
    command = [program, "recompress", source, "-o", output, "-q", "-j", "1", *arguments]
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
                              env=dict(os.environ, KPDF_THREADS="1"))
    except OSError as error:
        raise Error(f"cannot run {program}: {error}") from None
    if done.returncode != 0:
        lines = [line for line in done.stderr.splitlines() if line.strip()]
        raise Error(lines[-1] if lines else f"kpdf recompress ended with status {done.returncode}")
