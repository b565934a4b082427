#!/bin/sh
# Builds the door for arm64 (64-bit ARM: a Raspberry Pi on a 64-bit system,
# an ARM server) in build-arm64/ with Debian's cross compiler, runs the whole
# test suite under qemu-user, and makes the arm64 Debian package (checked,
# installed, run and removed as ./scripts/package-test.sh does) and release
# archive there.
#
#   ./scripts/arm64.sh            build, test, package
#   ./scripts/arm64.sh --no-test  build and package only
#
# Needs root on Debian 12 (amd64). It adds arm64 to dpkg's architectures,
# installs the cross compiler, the arm64 libraries that the door and the
# tests link (their versions must equal the amd64 ones, so apt may bring
# those up to date too) and qemu-user, and has the kernel run arm64 programs
# with qemu (binfmt_misc), which the end-to-end tests need: they start the
# arm64 door, and it starts the sysop's programs.
set -eu
cd "$(dirname "$0")/.."
test=1
[ "${1:-}" = "--no-test" ] && test=0
build=build-arm64

./scripts/install-deps.sh
if [ "$(id -u)" -ne 0 ]; then
  echo "arm64: needs root (to install the arm64 packages and qemu)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
packages="g++-aarch64-linux-gnu qemu-user-static libstdc++6:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libncurses-dev:arm64 libvterm-dev:arm64
  libfaketime:arm64"
dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update -q
  apt-get install -y -q -o DPkg::Lock::Timeout=300 $missing
fi

# qemu for arm64 programs, as systemd-binfmt would register it.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
[ -e "$binfmt/qemu-aarch64" ] || cat /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
cmake --build "$build"
if [ "$test" = 1 ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
# The package built (dpkg-shlibdeps reading the arm64 libraries), checked
# with lintian, installed, run under qemu and removed, as on amd64.
DEB_HOST_ARCH=arm64 ./scripts/package-test.sh "$build"
ls "$build"/qorvetta_*_arm64.deb "$build"/qorvetta-*-linux-aarch64.tar.gz
