"""Batch conversion: every document under a folder becomes one PDF, on the cores of this machine or on
a Dask cluster, with progress, a report, and outputs that are whole or absent."""

import concurrent.futures
import json
import os
import sys
import time
import uuid
from typing import Any, Callable, Dict, List, Optional, TextIO, Union

from . import _checks as checks
from ._convert import convert, convert_all, temporary_files
from ._documents import Task, find_documents
from ._errors import InvalidArgumentError
from ._writer import Writer

Result = Dict[str, Any]


def usable_cpus() -> int:
    """The CPUs this process may run on (its affinity, as taskset or a container sets it)."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return max(1, os.cpu_count() or 1)


class Progress:
    """Documents and pages done, the rate and the time left, on one line of a stream."""

    def __init__(self, tasks: List[Task], stream: Optional[TextIO]) -> None:
        self.documents = len(tasks)
        self.pages = sum(task.pages for task in tasks)
        self.stream = stream
        self.started = time.monotonic()
        self.done = self.pages_done = 0
        self._shown = 0.0
        self._terminal = bool(stream and stream.isatty())

    def advance(self, result: Result) -> None:
        self.done += 1
        self.pages_done += result["pages"] if result["status"] != "failed" else 0
        now = time.monotonic()
        if self.stream and (now - self._shown >= (0.2 if self._terminal else 5.0) or self.done == self.documents):
            self._shown = now
            self.stream.write(("\r" if self._terminal else "") + self.line(now) + ("" if self._terminal else "\n"))
            self.stream.flush()

    def line(self, now: float) -> str:
        elapsed = max(now - self.started, 1e-9)
        rate = self.pages_done / elapsed
        left = (self.pages - self.pages_done) / rate if rate > 0 else float("nan")
        remaining = "?" if left != left else f"{left:.0f} s"
        return (f"{self.done}/{self.documents} documents, {self.pages_done}/{self.pages} pages, "
                f"{rate:.1f} pages/s, {remaining} left")

    def end(self) -> None:
        if self.stream and self._terminal:
            self.stream.write("\n")


def _local(tasks: List[Task], options: Dict[str, Any], jobs: int, skip: bool, since: float,
           receive: Callable[[Result], None]) -> None:
    if jobs == 1:
        # convert holds the library to one thread through the environment: this process's own setting
        # comes back afterwards.
        before = os.environ.get("KPDF_THREADS")
        try:
            for task in tasks:
                receive(convert(task, options, skip, since))
        finally:
            if before is None:
                os.environ.pop("KPDF_THREADS", None)
            else:
                os.environ["KPDF_THREADS"] = before
        return
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(convert, task, options, skip, since): task for task in tasks}
        for future in concurrent.futures.as_completed(futures):
            task = futures[future]
            try:
                receive(future.result())
            except Exception as error:  # a worker process that died: the document is reported, not lost
                receive(_lost(task, error))


# Documents per cluster task: a task costs the scheduler and the worker some milliseconds, as much as a
# small document's pages, while enough tasks must stay to keep every worker busy to the end.
_MOST_PER_TASK = 8
_TASKS_PER_THREAD = 4


def _cluster(tasks: List[Task], options: Dict[str, Any], scheduler: Any, skip: bool, since: float, retries: int,
             receive: Callable[[Result], None]) -> None:
    from distributed import Client, as_completed
    client = scheduler if isinstance(scheduler, Client) else Client(scheduler)
    try:
        threads = max(1, sum(client.nthreads().values()))
        size = max(1, min(_MOST_PER_TASK, len(tasks) // (threads * _TASKS_PER_THREAD)))
        groups = [tasks[start:start + size] for start in range(0, len(tasks), size)]
        run = uuid.uuid4().hex[:8]
        # A task whose worker is lost is run again by the scheduler; retries cover the task's own errors.
        futures = client.map(convert_all, groups, options=options, skip_complete=skip, since=since, pure=False,
                             retries=retries, key=[f"kestrelpdf-{run}-{group[0].index}" for group in groups])
        by_key = {future.key: group for future, group in zip(futures, groups)}
        for future in as_completed(futures):
            try:
                results = future.result()
            except Exception as error:  # KilledWorker and other losses: reported with the documents
                results = [_lost(task, error) for task in by_key[future.key]]
            for result in results:
                receive(result)
    finally:
        if client is not scheduler:
            client.close()


def _lost(task: Task, error: BaseException) -> Result:
    return {"index": task.index, "document": task.name, "output": task.output, "status": "failed", "pages": 0,
            "bytes_in": task.bytes_in, "bytes_out": 0, "seconds": 0.0, "file": task.sources[0],
            "reason": f"{type(error).__name__}: {error}"}


def summary(report: Dict[str, Any]) -> str:
    """The report in one line."""
    return (f"{report['documents']} documents ({report['converted']} converted, {report['skipped']} skipped, "
            f"{report['failed']} failed), {report['pages']} pages, {report['bytes_in'] / 1e6:.1f} MB in, "
            f"{report['bytes_out'] / 1e6:.1f} MB out, {report['pages_per_second']:.1f} pages/s "
            f"in {report['seconds']:.1f} s")


def batch(source: checks.PathLike, destination: checks.PathLike, *, jobs: Optional[int] = None,
          scheduler: Any = None, report: Optional[checks.PathLike] = None, skip_complete: bool = True,
          retries: int = 2, progress: Optional[TextIO] = sys.stderr, **options: Any) -> Dict[str, Any]:
    """Converts every document under ``source`` (each folder's images, each multi-page TIFF, each PDF,
    recompressed by the installed ``kpdf recompress``) into one PDF under ``destination``, in the order of
    their names, and returns the report (also written to ``report`` as JSON when given).

    ``jobs`` processes of this machine do the work (the CPUs it may use when None), or, with
    ``scheduler`` (an address "tcp://host:port", or a distributed Client), the workers of a Dask
    cluster. ``options`` are Writer keyword arguments (for PDFs: the compression, quality and mrc;
    archival output is not made of a PDF). An output that is already complete (newer than its sources,
    as many pages as they make) is skipped unless ``skip_complete`` is False."""
    source = checks.path("source", source)
    destination = checks.path("destination", destination)
    if not os.path.exists(source):
        raise InvalidArgumentError(f"source {source} does not exist")
    Writer(None, **options).close()  # the options are checked before any work is sent out
    workers = usable_cpus() if jobs is None else checks.integer("jobs", jobs, 1, 4096)
    tasks = find_documents(source, destination)
    os.makedirs(destination, exist_ok=True)
    results: List[Optional[Result]] = [None] * len(tasks)
    meter = Progress(tasks, progress)

    def receive(result: Result) -> None:
        results[result["index"]] = result
        meter.advance(result)

    started, since = time.monotonic(), time.time()
    if scheduler is not None:
        _cluster(tasks, options, scheduler, skip_complete, since, retries, receive)
    else:
        _local(tasks, options, workers, skip_complete, since, receive)
    seconds = time.monotonic() - started
    meter.end()
    for task in tasks:
        for leftover in temporary_files(task.output):
            os.unlink(leftover)
    done: List[Result] = [result for result in results if result is not None]
    converted = [result for result in done if result["status"] == "converted"]
    failures = [{"document": r["document"], "file": r.get("file"), "reason": r.get("reason")}
                for r in done if r["status"] == "failed"]
    pages = sum(result["pages"] for result in converted)
    outcome: Dict[str, Any] = {
        "source": source, "destination": destination,
        "runner": str(getattr(scheduler, "scheduler_info", lambda: {"address": scheduler})().get("address"))
        if scheduler is not None else f"{workers} processes",
        "documents": len(tasks), "converted": len(converted),
        "skipped": sum(1 for r in done if r["status"] == "skipped"), "failed": len(failures),
        "pages": pages, "bytes_in": sum(r["bytes_in"] for r in converted),
        "bytes_out": sum(r["bytes_out"] for r in converted), "seconds": seconds,
        "pages_per_second": pages / seconds if seconds > 0 else 0.0, "failures": failures,
        "results": [{key: value for key, value in r.items() if key != "index"} for r in done]}
    if report is not None:
        with open(checks.path("report", report), "w", encoding="utf-8") as stream:
            json.dump(outcome, stream, indent=1)
    return outcome
