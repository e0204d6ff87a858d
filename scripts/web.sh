#!/usr/bin/env bash
# Builds the JavaScript package and the web page over the library compiled
# to WebAssembly, into BUILD_DIR (default: build-web):
#   build-web/dictconv-VERSION.tgz   the npm package (npm pack)
#   build-web/page/index.html        the page, static files that work from a folder
# With --test it then runs the package's tests under Node's test runner and
# the page's in headless Chromium, both against the Linux makedawg and dawg
# (MAKEDAWG names makedawg, with dawg beside it; else both are built into
# BUILD_DIR/native). Installs what it needs from Debian's
# archive when it is missing ("--packages" prints the list, "--packages
# --test" with what the tests need).
#   BUILD_DIR  the build (default: build-web)
#   MAKEDAWG   the Linux makedawg to compare with, dawg beside it (default: built here)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

testing=0
listing=0
for argument in "$@"; do
  case $argument in
    --test) testing=1 ;;
    --packages) listing=1 ;;
    *) echo "web: unknown argument $argument (--test, --packages)" >&2; exit 2 ;;
  esac
done

# Emscripten, esbuild (bundles the package and the page) and TypeScript
# (checks the declarations) build; Node runs, npm packs. The tests also need
# the Linux build, Debian's word lists, and Chromium driven by Selenium.
packages=(emscripten esbuild node-typescript cmake ninja-build)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
test_packages=(g++ chromium chromium-driver python3-selenium wamerican wpolish)
[ "$testing" = 1 ] && packages+=("${test_packages[@]}")
if [ "$listing" = 1 ]; then
  echo "${packages[*]}"
  exit 0
fi
bash "$root/scripts/deps.sh" "${packages[@]}" ||
  { echo "web: FAILED: could not install ${packages[*]}" >&2; exit 1; }
for program in emcc esbuild tsc node npm; do
  command -v "$program" >/dev/null ||
    { echo "web: FAILED: $program is missing (its package did not install it)" >&2; exit 1; }
done

build=${BUILD_DIR:-$root/build-web}
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(DictionaryConverter VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Debian's Node finds Emscripten's JavaScript modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "web: the WebAssembly module"
cmake -S "$root" -B "$build/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" >/dev/null
cmake --build "$build/wasm" --parallel "$jobs"

echo "web: the package and the page"
# The sources with the module and the worker's bundle beside them, which
# index.js imports as bytes and as text.
gen=$build/gen
rm -rf "$gen" "$build/package" "$build/page"
mkdir -p "$gen/src" "$gen/page" "$build/package" "$build/page"
cp "$root"/web/src/*.js "$gen/src/"
node "$root/web/texts.mjs" "$root/include/dictconv/Texts.h" >"$gen/src/texts.js"
cp "$root/web/page/page.js" "$gen/page/"
cp "$build/wasm/web/dictconv.wasm" "$gen/src/dictconv.wasm"
bundle=(esbuild --bundle --log-level=warning --target=es2022 --external:node:worker_threads
  "--define:DICTCONV_VERSION=\"$version\"" --loader:.wasm=binary --loader:.txt=text)
"${bundle[@]}" "$gen/src/worker.js" --format=iife --platform=neutral --minify --outfile="$gen/src/worker.txt"
"${bundle[@]}" "$gen/src/index.js" --format=esm --platform=neutral --outfile="$build/package/dictconv.js"
sed "s/@VERSION@/$version/" "$root/web/package/package.json" >"$build/package/package.json"
cp "$root/web/package/dictconv.d.ts" "$root/web/package/README.md" "$root/LICENSE" "$build/package/"
tsc --noEmit --strict --target es2022 --module es2022 --moduleResolution node "$build/package/dictconv.d.ts"
(cd "$build" && rm -f dictconv-*.tgz && npm pack --silent ./package >/dev/null)
[ -f "$build/dictconv-$version.tgz" ] || { echo "web: FAILED: npm pack made no dictconv-$version.tgz" >&2; exit 1; }

# The page: its HTML and style, and one classic script (a module script or
# a fetch would not load from a folder).
cp "$root/web/page/index.html" "$root/web/page/page.css" "$build/page/"
"${bundle[@]}" "$gen/page/page.js" --format=iife --platform=browser --minify --outfile="$build/page/page.js"

wasm_size=$(stat -c %s "$build/wasm/web/dictconv.wasm")
echo "web: $build/dictconv-$version.tgz, $build/page/index.html" \
  "(module $wasm_size bytes; package script $(gzip -9c "$build/package/dictconv.js" | wc -c) bytes gzipped," \
  "page script $(gzip -9c "$build/page/page.js" | wc -c) bytes gzipped)"

[ "$testing" = 1 ] || exit 0

makedawg=${MAKEDAWG:-}
if [ -z "$makedawg" ]; then
  echo "web: the Linux makedawg to compare with"
  cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICTCONV_WINDOW=OFF \
    -DDICTCONV_TESTS=OFF -DDICTCONV_PYTHON=OFF >/dev/null
  cmake --build "$build/native" --parallel "$jobs" --target makedawg dawg >/dev/null
  makedawg=$build/native/cli/makedawg
fi
export MAKEDAWG=$makedawg DICTCONV_SOURCE=$root DICTCONV_PACKAGE=$build/dictconv-$version.tgz DICTCONV_PAGE=$build/page/index.html

echo "web: the package's tests (node --test)"
# The package as a user installs it: from the tarball, offline; its
# declarations checked against a program that uses them.
project=$build/test-project
rm -rf "$project"
mkdir -p "$project"
(cd "$project" && echo '{"name": "dictconv-tests", "private": true, "type": "module"}' >package.json &&
  npm install --offline --no-audit --no-fund --silent "$DICTCONV_PACKAGE")
cp "$root"/tests/web/*.mjs "$root/tests/web/types.ts" "$project/"
(cd "$project" && tsc --noEmit --strict --target es2022 --module node16 --moduleResolution node16 --lib es2022,dom types.ts)
(cd "$project" && node --test --test-reporter=tap ./*.test.mjs)

echo "web: the page's tests (headless Chromium)"
# Debian's Selenium is the system Python's.
/usr/bin/python3 "$root/tests/web/PageTest.py"
