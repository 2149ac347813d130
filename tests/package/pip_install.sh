#!/bin/sh
# Installs the Python package the way a user does, with pip into a fresh
# virtual environment of Debian's python3, offline: the environment sees the
# system's numpy, setuptools and wheel, and pip neither isolates the build
# nor asks an index. Then checks from outside the checkout that the
# environment's package imports, carries its metadata and solves a slab
# (slab.py). The CMake build behind it stays in build/pip for the next run.
# Usage: tests/package/pip_install.sh [VENV_DIR]   (default build/venv)
set -eu
cd "$(dirname "$0")/../.."
source=$(pwd)
venv=${1:-build/venv}
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
venv=$(cd "$venv" && pwd)
"$venv/bin/pip" install --no-build-isolation --no-index --disable-pip-version-check .
"$venv/bin/pip" show luntar98
cd /
"$venv/bin/python" "$source/tests/package/slab.py" "$source"
