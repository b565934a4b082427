#!/bin/sh
# Installs the Debian packages the door needs to build and test, when missing.
set -eu
packages="cmake ninja-build g++ make libgtest-dev libgmock-dev libncurses-dev pkg-config dpkg-dev file libvterm-dev faketime jq"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages:$missing (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q $missing
fi
