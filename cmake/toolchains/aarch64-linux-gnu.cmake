# Building for 64-bit ARM (a Raspberry Pi with a 64-bit system, Debian arm64)
# on a Debian amd64 machine, with Debian's multiarch packages as the target's
# libraries: scripts/install-deps --cross-arm64 installs the cross compiler,
# qemu and the :arm64 development packages; make cross-arm64 uses this file.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The target's files live in the machine's own tree, in the aarch64-linux-gnu
# folders (/usr/lib/aarch64-linux-gnu, its cmake/ and pkgconfig/): libraries,
# headers and CMake packages are looked up only there (CMake picks the
# architecture's folders by CMAKE_LIBRARY_ARCHITECTURE), programs only on the
# machine, so Qt's moc, rcc and uic, gzip and Hamlib's rig server are the
# machine's own.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config for the target: pkgconf's wrapper searches only the arm64 .pc files.
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Test programs run under user-mode qemu with the machine's root as the target's
# (binfmt_misc is not needed, nor mounted in every container).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /)

# The package is for the target: named talmo_<version>_arm64.deb, its
# dependencies read by dpkg-shlibdeps from the installed arm64 libraries.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
