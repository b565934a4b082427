#!/bin/sh
# Builds the Debian package from build/ (see ./scripts/test.sh), checks it
# with lintian (an error or a warning fails), installs it with apt-get, runs
# the installed door, and removes it again, leaving the machine's packages as
# they were but for lintian, which it installs when missing. Needs root; skips otherwise, and when a qorvetta package is
# already installed (it is not ours to remove).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped (needs root to install the package)"
  exit 0
fi
if dpkg-query -W -f '${Status}' qorvetta 2>/dev/null | grep -q installed; then
  echo "package test: skipped (a qorvetta package is already installed)"
  exit 0
fi

cmake --build "$build" --target package
deb=$(ls -t "$build"/qorvetta_*_*.deb | head -n 1)
echo "package test: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Maintainer

export DEBIAN_FRONTEND=noninteractive
if ! command -v lintian >/dev/null; then
  apt-get install -y -q -o DPkg::Lock::Timeout=300 lintian >/dev/null 2>&1 || {
    apt-get update -q >/dev/null
    apt-get install -y -q -o DPkg::Lock::Timeout=300 lintian >/dev/null
  }
fi
# Every tag lintian knows, the informational and pedantic ones too; an error
# or a warning fails (cmake/debian/lintian-overrides says why the package
# overrides the one it does).
echo "package test: lintian $(lintian --version | sed 's/.* v//')"
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$build/lintian.txt" 2>&1 ||
  status=$?
grep -v '^running with root privileges' "$build/lintian.txt" || true
if [ "$status" -ne 0 ]; then
  echo "package test: FAILED: lintian finds an error or a warning" >&2
  exit 1
fi

# One package test at a time on this machine: they share the dpkg database.
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/qorvetta-package-test.lock"
flock -w 600 9

log=$(mktemp)
# apt-get, its chatter kept for a failure.
apt_get() {
  apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >"$log" 2>&1 ||
    { cat "$log" >&2; return 1; }
}
packages() { dpkg-query -W -f '${Package}\n' | sort; }

before=$(mktemp)
after=$(mktemp)
work=$(mktemp -d)
restore() {
  # The door and whatever its installation pulled in go again.
  packages >"$after"
  added=$(comm -13 "$before" "$after" | tr '\n' ' ')
  if [ -n "$added" ]; then apt_get purge $added; fi
  rm -rf "$before" "$after" "$work" "$log"
}
packages >"$before"
trap restore EXIT

apt_get install "$(realpath "$deb")"

fail() {
  echo "package test: FAILED: $*" >&2
  exit 1
}
[ "$(command -v qorvetta)" = /usr/bin/qorvetta ] || fail "qorvetta is not /usr/bin/qorvetta"
version=$(cd "$work" && qorvetta --version) || fail "qorvetta --version"
upstream=$(dpkg-deb --field "$deb" Version | sed 's/-[^-]*$//')
[ "$version" = "qorvetta $upstream" ] || fail "--version says \"$version\""
(cd "$work" && qorvetta --help) | grep -q "^Usage: qorvetta" || fail "--help"
[ -z "$(ls -A "$work")" ] || fail "--help or --version wrote a file"
for f in /usr/share/man/man1/qorvetta.1.gz /usr/share/doc/qorvetta/linux-bbs.md \
  /usr/share/doc/qorvetta/README.md /usr/share/doc/qorvetta/copyright \
  /usr/share/doc/qorvetta/changelog.Debian.gz \
  /usr/share/doc/qorvetta/examples/node/door.cfg; do
  [ -f "$f" ] || fail "$f is missing"
done
man -w qorvetta >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || fail "man qorvetta"
# The installed example node checks out in local mode, as README tries it.
# Local mode needs a terminal, for the sysop is its only screen and keyboard,
# and CI runs with none: script(1) gives the check a pseudo-terminal.
cp -r /usr/share/doc/qorvetta/examples/node "$work/node"
checked=$(cd "$work/node" &&
  script -qec "qorvetta --check door.cfg LOCAL" /dev/null </dev/null) ||
  fail "qorvetta --check on the example node: $checked"
printf '%s\n' "$checked" | grep -q "The node is ready" ||
  fail "qorvetta --check on the example node: $checked"

apt_get remove qorvetta
[ ! -e /usr/bin/qorvetta ] || fail "apt-get remove left /usr/bin/qorvetta"
[ ! -e /usr/share/doc/qorvetta ] || fail "apt-get remove left the documentation"
echo "package test: installed, ran and removed $(basename "$deb")"
