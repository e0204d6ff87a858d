#!/usr/bin/env bash
# CI step: the Python package as pip builds it, offline and with Debian's
# packages alone: a clean copy of the tree (the files git tracks or would
# add) built into a wheel with "pip wheel --no-build-isolation --no-index",
# the wheel checked to stand alone (the library inside the module) and to
# carry its type stub and py.typed, installed into a fresh venv that sees
# the system's packages, and the package's tests run against it there (mypy
# then finding the types as it finds an installed package's).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
python=/usr/bin/python3

packages=(g++ cmake ninja-build pybind11-dev python3-dev python3-pip python3-setuptools python3-wheel python3-venv
  python3-mypy)
if ! bash scripts/deps.sh "${packages[@]}"; then
  echo "python-wheel: could not install ${packages[*]}" >&2
  exit 1
fi
fail() {
  echo "python-wheel: $*" >&2
  exit 1
}

work=$root/build-ci-wheel
rm -rf "$work"
mkdir -p "$work/src"
git ls-files -z --cached --others --exclude-standard --deduplicate |
  while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -C "$work/src" -xf -

export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1
if ! (cd "$work" && "$python" -m pip wheel --no-build-isolation --no-deps -w "$work/wheels" "$work/src") \
    >"$work/wheel.log" 2>&1; then
  tail -n 40 "$work/wheel.log" >&2
  fail "pip wheel failed; its log: $work/wheel.log"
fi
wheels=("$work"/wheels/dictconv-*.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || fail "pip wheel made no single wheel: ${wheels[*]}"
wheel=${wheels[0]}
echo "python-wheel: $(basename "$wheel"), $(stat -c %s "$wheel") bytes"

# What the wheel holds: the package's files, and a module that needs no
# libdictconv beside it.
listing=$("$python" -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$wheel")
for wanted in dictconv/__init__.py dictconv/_dictconv.pyi dictconv/py.typed; do
  grep -qx "$wanted" <<<"$listing" || fail "the wheel lacks $wanted"
done
grep -qE '^dictconv/_dictconv\..*\.so$' <<<"$listing" || fail "the wheel lacks the compiled module"
mkdir -p "$work/unpacked"
"$python" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$wheel" "$work/unpacked"
if readelf -d "$work"/unpacked/dictconv/_dictconv.*.so | grep NEEDED | grep -q libdictconv; then
  fail "the wheel's module needs libdictconv.so"
fi

venv=$work/venv
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --no-index -q "$wheel" || fail "pip install of the wheel"
# Outside the tree, so that nothing but the installed package is found.
cd "$work"
unset PYTHONPATH DICTCONV_MAKEDAWG
"$venv/bin/python" -c '
import os, sys, dictconv
assert os.path.realpath(dictconv.__file__).startswith(os.path.realpath(sys.prefix)), dictconv.__file__
d = dictconv.Dictionary.from_words(["dog", "cats", "cat"])
assert list(d.anagrams("tac?", 3)) == ["cat", "cats"]
print("python-wheel: dictconv", dictconv.__version__, "from", os.path.dirname(dictconv.__file__))' ||
  fail "the installed wheel does not import"
"$venv/bin/python" -m unittest discover -s "$root/tests/python" -t "$root/tests/python" ||
  fail "the package's tests against the installed wheel"
"$venv/bin/pip" uninstall -y -q dictconv || fail "pip uninstall"
[ ! -e "$venv/lib/python3"*/site-packages/dictconv ] || fail "pip uninstall left the package behind"
echo "python-wheel: built, installed, tested and uninstalled"
