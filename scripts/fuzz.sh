#!/usr/bin/env bash
# Builds the codec's libFuzzer targets with clang (build-fuzz/, or $DOVREK_FUZZ_BUILD_DIR) and runs
# each for a bounded time ($DOVREK_FUZZ_SECONDS, default 60) from its corpus in tests/fuzz/corpus.
# A crash, a sanitizer report, an allocation over 512 MB or an input taking over 10 s fails the
# run; its reproducer is written to tests/fuzz/crashes/<target>/ (commit it: tst_fuzz_corpus
# replays it in every build). New corpus inputs go to a scratch folder; run with --keep-corpus to
# merge them into the kept corpus instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --fuzz
build="${DOVREK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${DOVREK_FUZZ_SECONDS:-60}"
keep=0
[ "${1:-}" = "--keep-corpus" ] && keep=1

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOVREK_FUZZ=ON -DDOVREK_WERROR=OFF >/dev/null
targets=(decode_request decode_response records)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  corpus="$root/tests/fuzz/corpus/$t"
  crashes="$root/tests/fuzz/crashes/$t"
  mkdir -p "$crashes"
  scratch="$(mktemp -d)"
  echo "== fuzz_$t for ${seconds}s"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -malloc_limit_mb=512 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" "$scratch" "$corpus"
  if [ "$keep" = 1 ]; then
    "$build/tests/fuzz/fuzz_$t" -merge=1 "$corpus" "$scratch" >/dev/null 2>&1
  fi
  rm -rf "$scratch"
done
