#!/usr/bin/env bash
# CI step: builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for FUZZ_SECONDS (default 60) from
# its seed corpus in fuzz/corpus/<target>, in FUZZ_JOBS processes (default 1). Installs clang and libFuzzer from
# Debian's archive when they are missing; when they cannot be installed, the
# step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}

packages=(clang libclang-rt-14-dev cmake ninja-build)
if ! bash scripts/deps.sh "${packages[@]}"; then
  echo "fuzz: could not install ${packages[*]}" >&2
  exit 1
fi

build=$root/build-ci-fuzz
rm -rf "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDICTCONV_FUZZ=ON -DDICTCONV_SANITIZE=address,undefined -DDICTCONV_TESTS=OFF -DDICTCONV_WINDOW=OFF >/dev/null
targets=()
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  targets+=("Fuzz${name^}")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/fuzz/Fuzz${name^}"
  if [ ! -x "$target" ]; then
    echo "fuzz: no target for the corpus $name"
    exit 1
  fi
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work="$build/corpus-$name"
  mkdir -p "$work" "$build/artifacts-$name"
  echo "fuzz: $name for $seconds seconds"
  log="$build/fuzz-$name.log"
  fork=()
  [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
  if ! "$target" "${fork[@]}" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts-$name/" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $name failed; the input is in $build/artifacts-$name/"
    exit 1
  fi
  grep -E '^stat::|^#[0-9]+: cov' "$log" | tail -n 6
done
