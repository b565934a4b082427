#!/bin/sh
# Builds the door and runs it in local mode on this terminal, on a copy of the
# example node in examples/node (so the example stays as shipped).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target qorvetta
rm -rf build/demo-node
cp -r examples/node build/demo-node
cd build/demo-node
../qorvetta door.cfg LOCAL
echo "The door has ended. Its activity log:"
cat QORLOG.1
