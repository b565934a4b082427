#!/bin/sh
# Runs fuzz targets built with -DQORVETTA_FUZZ=ON, then folds what they found
# into the committed corpus, minimized.
#
#   fuzz/run_fuzzers.sh [-b BUILD_DIR] [-t SECONDS] [-p PARALLEL] [TARGET...]
#
# BUILD_DIR defaults to build-fuzz, SECONDS to 600 per target, PARALLEL (how
# many targets run at once, one process each) to 4; no TARGET means all.
# Working corpora and crash reproducers go to BUILD_DIR/fuzz-work/<target>/;
# a target goes on after a finding (fork mode), so each runs its full time.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build-fuzz"
seconds=600
parallel=4
while getopts b:t:p: opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    p) parallel=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- $(cd "$here/corpus" && ls)

work="$build/fuzz-work"
for t in "$@"; do
  [ -x "$build/fuzz/${t}_fuzzer" ] || { echo "not built: ${t}_fuzzer" >&2; exit 1; }
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
done

printf '%s\n' "$@" | xargs -P "$parallel" -I{} sh -c '
  t={}
  "$0/fuzz/${t}_fuzzer" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$2/$t/crashes/" "$2/$t/corpus" "$3/corpus/$t" \
    >"$2/$t/log" 2>&1 || echo "$t: findings, see $2/$t/crashes/" >&2
' "$build" "$seconds" "$work" "$here"

# The committed corpus becomes the hand-made seeds plus the fewest inputs
# (a set cover) that reach every feature of the old corpus and the new finds.
for t in "$@"; do
  merged="$work/$t/merged"
  rm -rf "$merged" && mkdir -p "$merged"
  cp "$here/corpus/$t"/seed-* "$merged/" 2>/dev/null || true
  "$build/fuzz/${t}_fuzzer" -merge=1 -set_cover_merge=1 "$merged" \
    "$here/corpus/$t" "$work/$t/corpus" >"$work/$t/merge.log" 2>&1
  find "$here/corpus/$t" -type f ! -name 'seed-*' -delete
  cp "$merged"/* "$here/corpus/$t/"
  echo "$t: $(ls "$here/corpus/$t" | wc -l) corpus inputs," \
    "$(ls "$work/$t/crashes" | wc -l) findings"
done
