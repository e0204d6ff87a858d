"""Builds the compiled module of the Python package dictconv with CMake (see
pyproject.toml): the tree configured for the module alone, the library
linked in statically and position-independent, so that the wheel needs no
libdictconv of its own; the module copied where setuptools packs it."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# setuptools' own folders, kept apart from the tree's CMake builds.
BUILD = "build-wheel"


def version():
    """The project's version, from its CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text)
    if not found:
        sys.exit("setup.py: CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds each extension as the CMake target DictConvPython."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DDICTCONV_PYTHON=ON",
            "-DDICTCONV_TESTS=OFF",
            "-DDICTCONV_WINDOW=OFF",
            "-DDICTCONV_SHARED_LIBRARY=OFF",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            "-DPython3_EXECUTABLE=" + sys.executable,
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = self.parallel or os.cpu_count() or 1
        subprocess.run(["cmake", "--build", str(build), "--target", "DictConvPython", "--parallel", str(jobs)],
                       check=True)
        built = sorted((build / "python" / "package" / "dictconv").glob("_dictconv*"))
        built = [path for path in built if path.suffix in (".so", ".pyd")]
        if len(built) != 1:
            sys.exit("setup.py: the build made no single module, but %s" % [str(p) for p in built])
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=version(),
    ext_modules=[Extension("dictconv._dictconv", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}},
)
