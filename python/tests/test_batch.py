"""The batch runner: 50 small documents on local processes, then on a two-worker Dask cluster that loses a
worker in the middle; every document is there once, whole, and the report says what happened."""

import json
import logging
import os
import signal
import threading
from pathlib import Path

import numpy
import pytest
import pikepdf
from PIL import Image

import kestrelpdf
from kestrelpdf.__main__ import main
from conftest import qpdf_check

DOCUMENTS = 50


def make_sources(root: Path, size=(120, 160)) -> dict:
    """50 documents: folders of 1 to 3 JPEG, PNG or PGM pages, and three-page TIFFs; the pages each makes."""
    expected = {}
    noise = numpy.random.default_rng(7)
    for number in range(DOCUMENTS):
        pixels = noise.integers(0, 255, (size[1], size[0], 3), dtype=numpy.uint8)
        if number % 10 == 9:
            path = root / "tiffs" / f"scan-{number}.tif"
            path.parent.mkdir(parents=True, exist_ok=True)
            frames = [Image.fromarray(pixels[..., 0] > 128) for _ in range(3)]
            frames[0].save(path, save_all=True, append_images=frames[1:], compression="group4", dpi=(300, 300))
            expected[f"tiffs/scan-{number}"] = 3
            continue
        folder = root / f"box-{number // 20}" / f"document-{number}"
        folder.mkdir(parents=True)
        pages = number % 3 + 1
        for page in range(pages):
            picture = Image.fromarray(pixels if page != 1 else pixels[..., 1])
            suffix = ("jpg", "png", "pgm")[page]
            picture.save(folder / f"page-{page + 1}.{suffix}", **({"quality": 85} if suffix == "jpg" else {}))
        expected[f"box-{number // 20}/document-{number}"] = pages
    return expected


def outputs(destination: Path) -> list:
    return sorted(str(path.relative_to(destination)) for path in destination.rglob("*") if path.is_file()
                  and path.name != "kestrelpdf-batch.json")


def check_outputs(destination: Path, expected: dict) -> None:
    assert outputs(destination) == sorted(f"{name}.pdf" for name in expected)  # no temporary file either
    for name, pages in expected.items():
        assert len(kestrelpdf.open(destination / f"{name}.pdf")) == pages


def test_local_run_converts_each_document_once_and_reports_failures(tmp_path, capsys):
    source, destination = tmp_path / "in", tmp_path / "out"
    expected = make_sources(source)
    broken = source / "box-9" / "broken"
    broken.mkdir(parents=True)
    (broken / "page-1.png").write_bytes(b"\x89PNG\r\n\x1a\n not really")
    (source / "box-9" / "earlier.pdf").write_bytes(b"%PDF-1.4")
    status = main(["batch", str(source), "-o", str(destination), "--jobs", "4", "--pdfa", "2b", "-q"])
    assert status == 1
    report = json.loads((destination / "kestrelpdf-batch.json").read_text())
    assert report["documents"] == DOCUMENTS + 2 and report["converted"] == DOCUMENTS and report["failed"] == 2
    assert report["failures"] == [
        {"document": "box-9/broken", "file": str(broken / "page-1.png"), "reason": report["failures"][0]["reason"]},
        {"document": "box-9/earlier", "file": str(source / "box-9" / "earlier.pdf"),
         "reason": report["failures"][1]["reason"]}]
    assert "cannot be decoded" in report["failures"][0]["reason"]
    assert "cannot be read" in report["failures"][1]["reason"]
    assert report["pages"] == sum(expected.values())
    assert report["bytes_out"] == sum(os.path.getsize(destination / f"{n}.pdf") for n in expected)
    assert [r["document"] for r in report["results"]] == sorted(
        list(expected) + ["box-9/broken", "box-9/earlier"], key=lambda n: [int(p) if p.isdigit() else p for p in
                                                          __import__("re").split(r"(\d+)", n)])
    assert "2 failed" in capsys.readouterr().out
    check_outputs(destination, expected)
    qpdf_check(destination / "box-0" / "document-2.pdf")
    assert kestrelpdf.Kind.PDFA in kestrelpdf.open(destination / "tiffs" / "scan-9.pdf").kind
    # A rerun skips every complete output and converts only what changed.
    (source / "box-0" / "document-1" / "page-2.png").touch()
    os.utime(source / "box-0" / "document-1" / "page-2.png", (2e9, 2e9))
    again = kestrelpdf.batch(source, destination, jobs=2, pdfa="2b", progress=None)
    assert (again["converted"], again["skipped"], again["failed"]) == (1, DOCUMENTS - 1, 2)


def image_filters(resources) -> list:
    """The filters of the images a page or form shows, through the forms it draws."""
    filters = []
    xobjects = resources.get("/XObject", {})
    for xobject in (xobjects[name] for name in xobjects.keys()):
        if xobject.get("/Subtype") == "/Image":
            filters.append(str(xobject.get("/Filter")))
        elif "/Resources" in xobject:
            filters += image_filters(xobject.Resources)
    return filters


def test_pdfs_under_the_source_are_recompressed(tmp_path):
    img2pdf = pytest.importorskip("img2pdf")
    # The destination is under the source: its outputs are not documents of the rerun.
    source = tmp_path / "in"
    destination = source / "pdfs"
    (source / "letters").mkdir(parents=True)
    noise = numpy.random.default_rng(3).integers(0, 255, (300, 200, 3), dtype=numpy.uint8)
    png = tmp_path / "scan.png"
    Image.fromarray(noise).save(png, dpi=(150, 150))
    # A scan as another program makes it (the PNG kept losslessly) and one of the library's own, two pages.
    (source / "letters" / "scan.pdf").write_bytes(img2pdf.convert(str(png)))
    with kestrelpdf.Writer(source / "own.pdf", compression="flate", pdfa="2b") as writer:
        writer.add_image_pages(noise, noise[..., 0], dpi=150)
    Image.fromarray(noise).save(source / "letters" / "page-1.png")
    (source / "damaged.pdf").write_bytes(b"%PDF-1.4\n1 0 obj\n")
    status = main(["batch", str(source), "-o", str(destination), "--jobs", "2", "--compression", "jpeg", "-q"])
    assert status == 1
    report = json.loads((destination / "kestrelpdf-batch.json").read_text())
    assert [(r["document"], r["status"], r["pages"]) for r in report["results"]] == [
        ("damaged", "failed", 0), ("letters", "converted", 1), ("letters/scan", "converted", 1),
        ("own", "converted", 2)]
    assert report["failures"][0]["file"] == str(source / "damaged.pdf")
    assert report["bytes_in"] == sum(os.path.getsize(source / name) for name in
                                     ("letters/page-1.png", "letters/scan.pdf", "own.pdf"))
    for name, pages in (("letters/scan", 1), ("own", 2)):
        qpdf_check(destination / f"{name}.pdf")
        with pikepdf.open(destination / f"{name}.pdf") as pdf:
            assert len(pdf.pages) == pages
            filters = [f for page in pdf.pages for f in image_filters(page.Resources)]
            assert filters and set(filters) == {"/DCTDecode"}, filters  # made again as JPEG pictures
    # A rerun skips the recompressed files.
    again = kestrelpdf.batch(source, destination, jobs=1, compression="jpeg", progress=None)
    assert (again["documents"], again["skipped"], again["failed"]) == (4, 3, 1)


def test_cluster_run_survives_a_lost_worker(tmp_path):
    distributed = pytest.importorskip("distributed")
    import dask
    # The killed worker's connections leave futures that nobody waits for; asyncio names them at exit.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    source, destination = tmp_path / "in", tmp_path / "out"
    expected = make_sources(source, size=(900, 1200))
    # A loaded machine (CI, other jobs) starts processes slowly: waits, not failures.
    with dask.config.set({"distributed.comm.timeouts.connect": "120s", "distributed.comm.timeouts.tcp": "300s",
                          "distributed.deploy.lost-worker-timeout": "120s"}), distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        pids = client.run(os.getpid)
        killed = threading.Event()
        lost = []

        def kill_one_worker():
            # Once the cluster is well into the work, a worker that is running a document dies.
            while not killed.is_set():
                if len(list(destination.rglob("*.pdf"))) >= 5:
                    busy = [address for address, keys in client.processing().items() if keys]
                    if busy:
                        lost.append(client.processing()[busy[0]])
                        os.kill(pids[busy[0]], signal.SIGKILL)
                        killed.set()
                killed.wait(0.01)

        killer = threading.Thread(target=kill_one_worker)
        killer.start()
        try:
            status = main(["batch", str(source), "-o", str(destination), "--scheduler", cluster.scheduler_address,
                           "--compression", "jpeg", "--jpeg-mode", "2", "-q"])
        finally:
            killed.set()
            killer.join()
        # The nanny starts the killed worker again; the cluster closes whole once it is back.
        client.wait_for_workers(2, timeout=300)
    assert status == 0 and lost and lost[0]
    report = json.loads((destination / "kestrelpdf-batch.json").read_text())
    assert (report["documents"], report["converted"], report["failed"]) == (DOCUMENTS, DOCUMENTS, 0)
    assert report["pages"] == sum(expected.values())
    assert len({r["worker"] for r in report["results"]}) >= 2
    check_outputs(destination, expected)


def test_options_are_checked_before_any_work(tmp_path):
    with pytest.raises(kestrelpdf.InvalidArgumentError):
        kestrelpdf.batch(tmp_path, tmp_path / "out", quality=500)
    assert main(["batch", str(tmp_path), "-o", str(tmp_path / "out"), "--page", "a9"]) == 2


def test_a_run_in_this_process_leaves_its_environment_as_it_was(tmp_path, monkeypatch):
    monkeypatch.delenv("KPDF_THREADS", raising=False)
    (tmp_path / "in").mkdir()
    Image.new("L", (20, 20)).save(tmp_path / "in" / "page.png")
    report = kestrelpdf.batch(tmp_path / "in", tmp_path / "out", jobs=1, progress=None)
    assert report["converted"] == 1 and "KPDF_THREADS" not in os.environ
