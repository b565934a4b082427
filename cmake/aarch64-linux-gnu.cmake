# Cross build for arm64 (64-bit ARM Linux: a Raspberry Pi 3, 4 or 5 on a
# 64-bit system, an ARM server) with Debian's cross compiler, against the
# arm64 libraries of Debian's multiarch (libncurses-dev:arm64 and so on,
# see scripts/arm64.sh):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The test programs and the door run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
# The Debian architecture: the package's, and the hardening flags'.
set(QORVETTA_DEB_ARCH arm64)
# pkg-config finds the arm64 libraries' files (libvterm).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
