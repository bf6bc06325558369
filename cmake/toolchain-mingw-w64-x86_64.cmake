# Cross build for 64-bit Windows on Linux with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, the
# variant with C++ threads):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DCORVINET_ARCH=x86-64-v3
#
# gives build-windows/corvinet.exe, which runs without any DLL beside it (linked statically), and
# under Wine (wine build-windows/corvinet.exe bench). Its Syzygy support is Fathom compiled from
# Debian's source package, fetched by the configuration (cmake/fathom_source.cmake; the deb-src
# entries it needs come from scripts/deb_src.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CORVINET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVINET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVINET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVINET_MINGW_PREFIX}-windres)
# Libraries and headers of the target only: none of the build machine's (such as its Linux libfathom).
set(CMAKE_FIND_ROOT_PATH /usr/${CORVINET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# What runs the programs built, for the checks of scripts/platform_check.sh.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
