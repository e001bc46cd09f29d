#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and runs each
# for the given time, several at once. Each target starts from its seeds in fuzz/corpus/<target>
# and keeps what it finds new in build-fuzz/corpus/<target>, so a later run goes on from there;
# an input that fails is saved in build-fuzz/findings/<target>/ and the script fails.
#
#   tools/fuzz.sh [seconds per target, default 10] [target ...]
#   FUZZ_JOBS=n   targets run at once (default: half the processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-10}
shift || true
build=$root/build-fuzz
jobs=${FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}

all_targets=$(ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//')
targets=${*:-$all_targets}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBVN_FUZZ=ON \
    -DZBVN_BENCH=OFF >/dev/null
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets

# The save file has a fixed size and every byte of it counts; the data file rows go up to 64 KiB.
max_len() {
  case $1 in
    save_record_fuzz) echo 21896 ;;
    data_file_fuzz) echo 65537 ;;
    *) echo 0 ;;
  esac
}

run() {
  local t=$1 len
  len=$(max_len "$t")
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$build/fuzz-logs" "$root/fuzz/corpus/$t"
  local args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 -close_fd_mask=3 -print_final_stats=1
              -artifact_prefix="$build/findings/$t/")
  [ "$len" != 0 ] && args+=(-max_len="$len")
  # Each in a directory of its own: whatever a reader writes beside it stays there.
  mkdir -p "$build/work/$t"
  local code=0
  (cd "$build/work/$t" && "$build/$t" "${args[@]}" "$build/corpus/$t" "$root/fuzz/corpus/$t") \
    >"$build/fuzz-logs/$t.log" 2>&1 || code=$?
  echo "$code" >"$build/fuzz-logs/$t.status"
}

for t in $targets; do
  rm -f "$build/fuzz-logs/$t.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$t" &
done
wait

status=0
printf '%-24s %14s  %s\n' target executions result
for t in $targets; do
  if [ "$(cat "$build/fuzz-logs/$t.status" 2>/dev/null)" = 0 ]; then
    result=ok
  else
    result="FAILED (see build-fuzz/fuzz-logs/$t.log)"
    status=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-logs/$t.log" | tail -1)
  printf '%-24s %14s  %s\n' "$t" "${execs:-?}" "$result"
done
exit $status
