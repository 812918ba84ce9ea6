"""Builds the extension module kestrelpdf._native against the installed C library.

The library is found through pkg-config (``kestrelpdf.pc``): set ``PKG_CONFIG_PATH`` to
``<prefix>/lib/pkgconfig`` for a prefix outside the system's. The module gets a run path to the
library's folder, so it needs no ``LD_LIBRARY_PATH``.
"""

import shlex
import subprocess
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

here = Path(__file__).resolve().parent


def pkg_config(*arguments: str) -> list:
    try:
        output = subprocess.run(["pkg-config", *arguments, "kestrelpdf"], check=True, text=True,
                                capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise SystemExit("kestrelpdf: pkg-config finds no installed C library (kestrelpdf.pc); set "
                         "PKG_CONFIG_PATH to <prefix>/lib/pkgconfig: %s" % error) from error
    return shlex.split(output)


library_folder = pkg_config("--variable=libdir")[0]
native = Pybind11Extension(
    "kestrelpdf._native",
    sorted(str(path.relative_to(here)) for path in (here / "native").glob("*.cpp")),
    cxx_std=17,
    extra_compile_args=pkg_config("--cflags") + ["-Wall", "-Wextra"],
    extra_link_args=pkg_config("--libs") + ["-Wl,-rpath," + library_folder],
)

setup(packages=["kestrelpdf"], package_dir={"": "src"}, package_data={"kestrelpdf": ["py.typed"]},
      ext_modules=[native], cmdclass={"build_ext": build_ext})
