"""The extension luntar98._core for pip (see pyproject.toml): configures a
Release build of this tree for the interpreter that runs the build, builds
the extension's target alone and puts the module where setuptools packs
it. The build folder stays under build/pip, so a second install only
rebuilds what changed. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs
(default: every core). It builds from a checkout: the C++ sources are not
packed into a source distribution."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def cmake_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"^project\(luntar98\s+VERSION\s+([0-9.]+)", text, re.MULTILINE)
    if not found:
        raise RuntimeError("CMakeLists.txt: project(luntar98 VERSION ...) not found")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build),
                     "-DCMAKE_BUILD_TYPE=Release", "-DL98_TESTS=OFF", "-DL98_BENCH=OFF",
                     "-DL98_FUZZ=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        try:
            # A pybind11 installed by pip (an isolated build) has its CMake
            # files inside the Python package; Debian's are found by CMake.
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        subprocess.run(configure, check=True)
        cache = (build / "CMakeCache.txt").read_text()
        if "pybind11_DIR:PATH=" not in cache or "pybind11_DIR:PATH=pybind11_DIR-NOTFOUND" in cache:
            raise RuntimeError("CMake found no pybind11 (Debian: pybind11-dev)")
        command = ["cmake", "--build", str(build), "--target", "l98_python"]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            command += ["--parallel", str(os.cpu_count() or 1)]
        subprocess.run(command, check=True)
        built = sorted((build / "python" / "luntar98").glob("_core*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built _core module in {build}, found {built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=cmake_version(),
    ext_modules=[Extension("luntar98._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' own folders under build/ and out of the source folders.
    options={"build": {"build_base": "build/pip"}, "egg_info": {"egg_base": "build/pip"}},
)
