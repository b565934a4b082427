#!/bin/sh
# Writes door/door_path.ld, the list of the functions a door runs from its
# start to the number prompt, which the door's optimised builds lay together
# at the head of their text (door/CMakeLists.txt). The kernel maps a
# program's pages 64 KiB around each one touched, so a door whose path is
# spread over its whole text keeps nearly all of it resident; laid together,
# the path takes a few such stretches.
#
# It walks the door of build-bench/ to the number prompt under callgrind (as
# the memory bench walks it, and types a digit and a backspace into the
# field), dumps callgrind's counts there, and takes every function of the
# door binary that ran. Run it when what a door does before it waits has
# changed much: a function that is not in the list is laid out as if there
# were none, after the path. It prints the door's resident text before and
# after (resident_map, the median of 16 doors). Needs valgrind.
#
#   ./bench/door_path.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
script="$root/door/door_path.ld"
command -v callgrind_control >/dev/null || {
  echo "door_path.sh needs valgrind (apt-get install valgrind)" >&2
  exit 1
}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQORVETTA_BENCH=ON >/dev/null
ninja -C "$build" -j "${BENCH_JOBS:-4}" qorvetta resident_map >/dev/null

resident_text() {
  "$build/bench/resident_map" --doors 16 |
    awk '$1 == "qorvetta" && $2 == "r-xp" { print $4 " KiB of " $3 }'
}
before=$(resident_text)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/door" <<EOF
#!/bin/sh
exec valgrind -q --tool=callgrind --dump-instr=no --demangle=no \
  --callgrind-out-file="$tmp/callgrind.out" "$build/qorvetta" "\$@"
EOF
chmod +x "$tmp/door"
# resident_map holds the door at the prompt while its standard input is open.
mkfifo "$tmp/hold"
BENCH_DOOR="$tmp/door" "$build/bench/resident_map" --keys "$(printf '5\b')" \
  --hold <"$tmp/hold" >"$tmp/map.txt" &
mapper=$!
exec 3>"$tmp/hold"
waited=0
until grep -q '^holding' "$tmp/map.txt"; do
  if ! kill -0 "$mapper" 2>/dev/null || [ $waited -ge 1200 ]; then
    echo "the door did not reach the number prompt under callgrind" >&2
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
pid=$(sed -n 's/.*, pid \([0-9]*\) first.*/\1/p' "$tmp/map.txt")
callgrind_control --dump "$pid" >/dev/null 2>&1
until [ -s "$tmp/callgrind.out.1" ]; do sleep 0.1; done
sleep 0.5  # callgrind writes the dump in pieces
exec 3>&-
wait "$mapper" || true

# Callgrind names each function once, as "fn=(id) name", and by its id
# after that; a function's own counts follow its "fn=" line. Those the door
# binary defines are its path (callgrind does not always tell which object
# a function ran in).
awk '
  /^(fn|cfn)=/ {
    id = $0; sub(/\).*/, "", id); sub(/^[a-z]+=\(/, "", id)
    name = $0; sub(/^[a-z]+=\([0-9]+\) ?/, "", name)
    if (name != "") fn[id] = name
    if ($0 ~ /^fn=/) ran[fn[id]] = 1
  }
  END { for (f in ran) print f }
' "$tmp/callgrind.out.1" | sed "s/'[0-9]*\$//" | LC_ALL=C sort -u >"$tmp/ran"
# A function is in the section named after its first symbol: a constructor
# that ran as its complete-object name (C1) lies in its base-object one's
# (C2) at the same address, so every name at the address is listed.
nm --defined-only "$build/qorvetta" | awk '$2 ~ /^[tTwW]$/ { print $1, $3 }' |
  LC_ALL=C sort -k2 >"$tmp/defined"
LC_ALL=C join -1 1 -2 2 -o 2.1 "$tmp/ran" "$tmp/defined" | sort -u >"$tmp/addresses"
LC_ALL=C sort "$tmp/defined" | LC_ALL=C join -o 1.2 - "$tmp/addresses" |
  LC_ALL=C sort -u >"$tmp/functions"

count=$(wc -l <"$tmp/functions")
[ "$count" -ge 50 ] || {
  echo "only $count functions ran: not a door's path" >&2
  exit 1
}
{
  echo "/* The functions a door runs from its start to the number prompt, laid"
  echo "   together at the head of its text. Written by bench/door_path.sh; see"
  echo "   docs/HACKING.md, \"What the door binary links\". */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.door_path :"
  echo "  {"
  while read -r f; do
    case "$f" in
    main | _GLOBAL__sub_I_*) echo "    *(.text.startup.$f)" ;;
    *) echo "    *(.text.$f)" ;;
    esac
  done <"$tmp/functions"
  echo "  }"
  echo "}"
  echo "INSERT BEFORE .text;"
} >"$script"

ninja -C "$build" -j "${BENCH_JOBS:-4}" qorvetta resident_map >/dev/null
echo "door/door_path.ld: $count functions"
echo "the door's resident text at the number prompt: $before before, $(resident_text) now"
