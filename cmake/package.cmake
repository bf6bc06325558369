# Installation and the Debian package (included by CMakeLists.txt).
#
# `cmake --install <build>` puts the engine in <prefix>/bin (CORVINET_INSTALL_BINDIR) and its manual
# page, compressed, in <prefix>/share/man/man6. The Debian package is made by CPack from a build
# configured for it:
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCORVINET_ARCH=x86-64-v2 \
#         -DCORVINET_INSTALL_BINDIR=games -DCORVINET_PACKAGE_VERSION=<version>
#   cmake --build build-deb -j2 && (cd build-deb && cpack -G DEB)
#
# giving build-deb/corvinet_<version>_<arch>.deb, which installs /usr/games/corvinet,
# /usr/share/man/man6/corvinet.6.gz and the copyright file in Debian's machine-readable format
# (doc/copyright) as /usr/share/doc/corvinet/copyright, as Debian's chess engines are installed; its dependencies
# (the C and C++ libraries, libfathom1 in a build with tablebases) are read from the program by
# dpkg-shlibdeps (Debian's dpkg-dev). scripts/release.sh builds and checks it.

set(CORVINET_INSTALL_BINDIR bin CACHE STRING "Folder under the install prefix for the engine (bin; games in the package)")
set(CORVINET_PACKAGE_VERSION ${PROJECT_VERSION} CACHE STRING "Version of the Debian package")

install(TARGETS corvinet RUNTIME DESTINATION ${CORVINET_INSTALL_BINDIR})

# The manual page, compressed as Debian wants it (-n: no name or time stamp, so that two builds of
# the same page give the same bytes).
find_program(GZIP_PROGRAM gzip)
set(MANUAL_PAGE ${CMAKE_SOURCE_DIR}/doc/corvinet.6)
if(GZIP_PROGRAM)
  set(MANUAL_PAGE_GZ ${CMAKE_BINARY_DIR}/corvinet.6.gz)
  add_custom_command(OUTPUT ${MANUAL_PAGE_GZ}
                     COMMAND ${GZIP_PROGRAM} -9n -c ${MANUAL_PAGE} > ${MANUAL_PAGE_GZ}
                     DEPENDS ${MANUAL_PAGE}
                     COMMENT "Compressing the manual page")
  add_custom_target(corvinet_manual_page ALL DEPENDS ${MANUAL_PAGE_GZ})
  install(FILES ${MANUAL_PAGE_GZ} DESTINATION share/man/man6)
else()
  install(FILES ${MANUAL_PAGE} DESTINATION share/man/man6)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/doc/copyright DESTINATION share/doc/corvinet)

# The package's maintainer, as Debian's Maintainer field wants it: a name and an address. Corvinet's
# authors have no public address yet: a distribution that builds the package names its own
# maintainer here.
set(CORVINET_PACKAGE_MAINTAINER "Brenwick & Tamsory <corvinet@invalid>" CACHE STRING
    "Maintainer field of the Debian package: name <address>")

set(CPACK_PACKAGE_NAME corvinet)
set(CPACK_PACKAGE_VERSION ${CORVINET_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Brenwick & Tamsory")
set(CPACK_PACKAGE_CONTACT "${CORVINET_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVINET_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
set(CPACK_PACKAGE_DESCRIPTION "Corvinet is a chess engine for the Universal Chess Interface (UCI).
It has no window of its own: a chess GUI such as xboard (through polyglot), Scid
or Cute Chess starts it and talks to it over standard input and output. It
searches with iterative-deepening alpha-beta over magic bitboards and evaluates
with a hand-tuned evaluation or, with the option Use NNUE, a learned one whose
net is built in. It keeps its own clock, ponders, plays from Polyglot books and
probes Syzygy tablebases. Corvinet is free software under the GNU General Public
License, version 3 or later.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | scid | pychess, polyglot")
include(CPack)
