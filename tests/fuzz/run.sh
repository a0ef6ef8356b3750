#!/usr/bin/env bash
# Runs the fuzz target for a while from the committed seeds, in a scratch copy of the corpus:
#   tests/fuzz/run.sh FUZZ_BINARY SECONDS WORK_DIR
# Fails on a crash, a sanitizer report, a leak, an input slower than INPUT_SECONDS or too much
# memory; the input that did it is printed and kept under WORK_DIR/findings/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fuzzer="$1"
seconds="$2"
work="$3"
INPUT_SECONDS=5

rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
cp "$here"/corpus/* "$work/corpus/"
# The target's working folders, one per worker, go here rather than into the system's.
export TMPDIR="$work/tmp"

# Half the processors fuzz, each worker on its own copy of the target; in this mode libFuzzer
# would go on after a slow input or one that takes too much memory unless told not to.
workers=$(($(nproc 2>/dev/null || echo 2) / 2))
((workers > 0)) || workers=1

status=0
# An outer bound should the run hang past its own limit: KILL, which no handler can hold up.
timeout -s KILL $((seconds + 120)) "$fuzzer" "$work/corpus" \
    -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -dict="$here/tavrin.dict" -max_total_time="$seconds" -timeout="$INPUT_SECONDS" \
    -max_len=2048 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" || status=$?

shopt -s nullglob
findings=("$work"/findings/*)
if ((status != 0 || ${#findings[@]} > 0)); then
    echo "fuzz: FAILED (status $status)"
    for finding in "${findings[@]}"; do
        echo "---- $finding"
        od -c "$finding" | head -n 60
    done
    exit 1
fi
echo "fuzz: clean after ${seconds}s"
