#!/bin/sh
# Runs fuzz targets built with -DQORVETTA_FUZZ=ON and keeps what they grew in
# the build directory, out of the repository.
#
#   fuzz/run_fuzzers.sh [-b BUILD_DIR] [-t SECONDS] [-p PARALLEL] [-c] [TARGET...]
#
# BUILD_DIR defaults to build-fuzz, SECONDS to 600 per target, PARALLEL (how
# many targets run at once, one process each) to 4; no TARGET means all.
# Working corpora and crash reproducers go to BUILD_DIR/fuzz-work/<target>/;
# a target goes on after a finding (fork mode), so each runs its full time.
# The grown corpus, every feature libFuzzer tracks, is BUILD_DIR/fuzz-corpus/
# <target>/ and seeds the next run. With -c the committed corpus/<target>/
# also takes the fewest grown inputs that reach a branch it does not: commit
# that refresh on its own. Seeds and named findings are never removed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build-fuzz"
seconds=600
parallel=4
commit=0
while getopts b:t:p:c opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    p) parallel=$OPTARG ;;
    c) commit=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- $(cd "$here/corpus" && ls)

work="$build/fuzz-work"
for t in "$@"; do
  [ -x "$build/fuzz/${t}_fuzzer" ] || { echo "not built: ${t}_fuzzer" >&2; exit 1; }
  mkdir -p "$work/$t/corpus" "$work/$t/crashes" "$build/fuzz-corpus/$t"
done

printf '%s\n' "$@" | xargs -P "$parallel" -I{} sh -c '
  t={}
  "$0/fuzz/${t}_fuzzer" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$2/$t/crashes/" "$2/$t/corpus" "$3/corpus/$t" \
    "$0/fuzz-corpus/$t" \
    >"$2/$t/log" 2>&1 || echo "$t: findings, see $2/$t/crashes/" >&2
' "$build" "$seconds" "$work" "$here"

# The grown corpus becomes the fewest inputs (a set cover) that reach every
# feature of the last one, the committed corpus and the new finds.
for t in "$@"; do
  grown="$build/fuzz-corpus/$t"
  merged="$work/$t/merged"
  rm -rf "$merged" && mkdir -p "$merged"
  "$build/fuzz/${t}_fuzzer" -merge=1 -set_cover_merge=1 "$merged" \
    "$here/corpus/$t" "$grown" "$work/$t/corpus" >"$work/$t/merge.log" 2>&1
  rm -rf "$grown" && mv "$merged" "$grown"
  if [ "$commit" = 1 ]; then
    # Branches alone (no hit counts), added to what is committed.
    "$build/fuzz/${t}_fuzzer" -merge=1 -set_cover_merge=1 -use_counters=0 \
      "$here/corpus/$t" "$grown" >"$work/$t/commit-merge.log" 2>&1
  fi
  echo "$t: $(ls "$grown" | wc -l) grown inputs," \
    "$(ls "$here/corpus/$t" | wc -l) committed," \
    "$(ls "$work/$t/crashes" | wc -l) findings"
done
