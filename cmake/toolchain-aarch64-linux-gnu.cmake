# Cross build for ARM64 Linux (Raspberry Pi 3 and later in 64-bit mode, ARM servers) with Debian's
# g++-aarch64-linux-gnu:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake \
#         -DCMAKE_BUILD_TYPE=Release
#
# gives build-arm64/corvinet for the armv8-a level, which runs here under qemu-user
# (qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/corvinet bench). Its Syzygy support links
# Debian's Fathom for ARM64 (dpkg --add-architecture arm64; apt-get update; apt-get install
# libfathom-dev:arm64), so the program needs libfathom1 where it runs, as the x86-64 one does.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CORVINET_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${CORVINET_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${CORVINET_CROSS_PREFIX}-g++)
# Libraries and headers of the target only: the cross toolchain's, none of the build machine's
# (such as its x86-64 libfathom); the target's multiarch packages are looked up in the folder below.
set(CMAKE_FIND_ROOT_PATH /usr/${CORVINET_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/usr/${CORVINET_CROSS_PREFIX})
# Debian's multiarch packages of the target (dpkg --add-architecture arm64, then libfathom-dev:arm64
# for the tablebases) put their libraries here, outside the toolchain's root.
set(CORVINET_MULTIARCH_DIR /usr/lib/${CORVINET_CROSS_PREFIX})
