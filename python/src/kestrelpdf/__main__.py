"""python3 -m kestrelpdf batch SRC -o DST [--jobs N] [--scheduler tcp://HOST:PORT] [kpdf images options]"""

import argparse
import json
import os
import sys
from typing import Any, Dict, List, Optional

from ._batch import batch, summary
from ._errors import Error


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="python3 -m kestrelpdf",
                                     description="Batch conversion of page images to PDF files.")
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser(
        "batch", help="every document under SRC becomes one PDF in DST",
        description="Every document under SRC (the images of each folder, in natural order of their names; "
                    "each multi-page TIFF; each PDF, recompressed by kpdf recompress) becomes one PDF in DST, "
                    "at the same relative path. Outputs that are complete are skipped. Prints progress and a "
                    "summary; writes a JSON report; exits with 1 when a document failed.")
    run.add_argument("source", metavar="SRC")
    run.add_argument("-o", dest="destination", metavar="DST", required=True)
    run.add_argument("--jobs", type=int, metavar="N", help="processes on this machine (default: the CPUs it "
                     "may use)")
    run.add_argument("--scheduler", metavar="tcp://HOST:PORT", help="run on this Dask cluster instead")
    run.add_argument("--report", metavar="FILE", help="the JSON report (default: DST/kestrelpdf-batch.json)")
    run.add_argument("--force", action="store_true", help="convert documents whose output is complete too")
    run.add_argument("-q", action="store_true", dest="quiet", help="no progress line")
    # The options of kpdf images.
    run.add_argument("--compression", choices=["auto", "jpeg", "jp2", "jbig2", "g4", "lzw", "flate"])
    run.add_argument("--quality", type=int, metavar="Q")
    run.add_argument("--page", metavar="SIZE", help="fit, a paper name (NAME-landscape turns it) or WxH[unit]")
    run.add_argument("--dpi", type=int, metavar="N", help="the resolution of images that give none")
    run.add_argument("--jpeg-mode", type=int, choices=[0, 1, 2])
    run.add_argument("--pdf-version", metavar="V")
    run.add_argument("--pdfa", choices=["1a", "1b", "2a", "2b"])
    for name in ("title", "author", "subject", "keywords"):
        run.add_argument(f"--{name}", metavar=name[0].upper())
    run.add_argument("--mrc", action="store_true")
    run.add_argument("--mrc-sensitivity", type=int, metavar="N")
    run.add_argument("--mrc-level", type=int, metavar="N")
    return parser


def writer_options(arguments: argparse.Namespace) -> Dict[str, Any]:
    """Writer keyword arguments from the kpdf images options."""
    options: Dict[str, Any] = {"creator": "kestrelpdf batch"}
    pairs = {"compression": "compression", "quality": "quality", "page": "page_size",
             "dpi": "default_resolution", "jpeg_mode": "jpeg_mode", "pdf_version": "version", "pdfa": "pdfa",
             "title": "title", "author": "author", "subject": "subject", "keywords": "keywords"}
    for option, keyword in pairs.items():
        value = getattr(arguments, option)
        if value is not None:
            options[keyword] = value
    if arguments.compression == "jp2" and arguments.quality is None:
        options["quality"] = 80  # kpdf's visually lossless default for JPEG 2000
    if arguments.mrc:
        options["mrc"] = {"sensitivity": 50 if arguments.mrc_sensitivity is None else arguments.mrc_sensitivity,
                          "compress_level": 50 if arguments.mrc_level is None else arguments.mrc_level}
    elif arguments.mrc_sensitivity is not None or arguments.mrc_level is not None:
        raise Error("--mrc-sensitivity and --mrc-level go with --mrc")
    return options


def main(argv: Optional[List[str]] = None) -> int:
    arguments = _parser().parse_args(argv)
    report = arguments.report or os.path.join(arguments.destination, "kestrelpdf-batch.json")
    try:
        outcome = batch(arguments.source, arguments.destination, jobs=arguments.jobs,
                        scheduler=arguments.scheduler, report=report, skip_complete=not arguments.force,
                        progress=None if arguments.quiet else sys.stderr, **writer_options(arguments))
    except Error as error:
        print(f"kestrelpdf batch: {error}", file=sys.stderr)
        return 2
    for failure in outcome["failures"]:
        print(f"kestrelpdf batch: {failure['document']}: {failure['file']}: {failure['reason']}", file=sys.stderr)
    print(summary(outcome))
    print(f"report: {report}")
    return 1 if outcome["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
