"""Fixtures of the package's tests: the sample images of the demo, and the checkers that read output back."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def samples(tmp_path_factory) -> Path:
    """A colour JPEG, a colour PNG, a grey PGM and a three-page bilevel TIFF rendered from a PDF of
    fonts-texgyre (scripts/make-sample-images.sh)."""
    folder = tmp_path_factory.mktemp("samples")
    subprocess.run(["bash", str(REPOSITORY / "scripts" / "make-sample-images.sh"), str(folder)], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


@pytest.fixture(autouse=True)
def in_tmp(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    return tmp_path


def qpdf_check(path) -> None:
    result = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


def pdftotext(path, page=None, password=None) -> str:
    command = ["pdftotext"]
    if page is not None:
        command += ["-f", str(page + 1), "-l", str(page + 1)]
    if password:
        command += ["-upw", password]
    return subprocess.run(command + [str(path), "-"], check=True, capture_output=True, text=True).stdout


def tool(name: str) -> None:
    if not shutil.which(name):
        pytest.skip(f"{name} is not installed")
