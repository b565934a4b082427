#!/bin/sh
# Builds the door and the benchmarks as the door ships (RelWithDebInfo, -O2,
# the build that README and the Debian package use; in build-bench/) and runs
# them, each against its baseline measured in the same run. The figures go to
# build-bench/bench-results.txt; the RESULT lines are gathered at the end.
#
#   ./bench/run.sh                 every benchmark
#   ./bench/run.sh idle echo       only those (idle echo file_display prompt
#                                  display register startup memory
#                                  shared_ncurses)
# BENCH_DOOR=PATH measures another build of the door (to compare).
# BENCH_JOBS sets the build's parallelism (default 4, the machine is shared);
# BENCH_STRICT=1 makes a missed goal fail the script.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQORVETTA_BENCH=ON >/dev/null
all="idle echo file_display prompt display register startup memory shared_ncurses"
benches="${*:-$all}"
targets="qorvetta qv_line_tool qv_line_tool_linked"
for b in $benches; do targets="$targets ${b}_bench"; done
ninja -C "$build" -j "${BENCH_JOBS:-4}" $targets

results="$build/bench-results.txt"
{
  echo "qorvetta benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -srm)"
  echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) processors"
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$results"
failed=0
# The idle bench waits five minutes at a prompt and asks nothing of the
# machine meanwhile: it runs beside the others, its output kept apart.
idle_pid=""
case " $benches " in
*" idle "*)
  "$build/bench/idle_bench" >"$build/idle-results.txt" 2>&1 &
  idle_pid=$!
  ;;
esac
for b in $benches; do
  [ "$b" = idle ] && continue
  echo >>"$results"
  if ! "$build/bench/${b}_bench" 2>&1 | tee -a "$results"; then
    failed=1
  fi
done
if [ -n "$idle_pid" ]; then
  echo "(the idle bench's five minutes at the prompt are not over yet)"
  wait "$idle_pid" || failed=1
  echo >>"$results"
  tee -a "$results" <"$build/idle-results.txt"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results"

echo
echo "Summary (bench, what, the door's value, the floor's in the same run, goal, status):"
grep '^RESULT' "$results" |
  awk '{ printf "  %-13s %-34s %-10s %-10s %-8s %s\n", $2, $3, $4, $5, $6, $7 }'
echo "Full output: $results"
if grep -q '^RESULT.* MISS$' "$results"; then
  echo "Some goals were missed (see bench/README.md for the causes)."
  [ "${BENCH_STRICT:-0}" = 1 ] && failed=1
fi
exit $failed
