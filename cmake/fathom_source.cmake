# Fathom, the Syzygy probing library, built from Debian's source package of it for a target that
# Debian has no library package for: Windows (included by CMakeLists.txt).
#
# At configure time `apt-get source fathom` fetches and unpacks the sources into
# CORVINET_FATHOM_DOWNLOAD_DIR (a folder of the build; several builds may share one, as
# scripts/release.sh does), unless a copy is unpacked there already or CORVINET_FATHOM_SOURCE names
# one. apt-get needs a deb-src entry for it: scripts/deb_src.sh adds them (as root) for the suites
# configured in /etc/apt. tbprobe.c is then compiled with the target's C compiler into the static
# library corvinet_fathom, as Debian's rules compile it for libfathom1 (gnu99, TB_NO_THREADS,
# TB_NO_HW_POP_COUNT), so that every build probes the tables alike. Nothing of Fathom is kept in
# the source tree.
#
# Sets FATHOM_SOURCE_FOUND (and, when found, FATHOM_SOURCE_DIR, its unpacked folder), or
# FATHOM_SOURCE_MISSING to the reason it could not be had.

set(CORVINET_FATHOM_SOURCE "" CACHE PATH "Unpacked sources of Debian's fathom package (empty: fetched with apt-get source)")
set(CORVINET_FATHOM_DOWNLOAD_DIR "${CMAKE_BINARY_DIR}/fathom-source" CACHE PATH
    "Where apt-get source unpacks Fathom for the build")
set(FATHOM_SOURCE_PACKAGE fathom)
set(FATHOM_SOURCE_FOUND OFF)
set(FATHOM_SOURCE_MISSING "")

# The unpacked folder under dir (fathom-<version>, the newest when several are), "" when none.
function(fathom_unpacked_folder dir result)
  file(GLOB candidates LIST_DIRECTORIES true "${dir}/${FATHOM_SOURCE_PACKAGE}-*/src/tbprobe.c")
  set(folder "")
  if(candidates)
    list(SORT candidates COMPARE NATURAL ORDER DESCENDING)
    list(GET candidates 0 newest)
    get_filename_component(folder "${newest}" DIRECTORY)
    get_filename_component(folder "${folder}" DIRECTORY)
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

if(CORVINET_FATHOM_SOURCE)
  if(EXISTS "${CORVINET_FATHOM_SOURCE}/src/tbprobe.c")
    set(FATHOM_SOURCE_DIR "${CORVINET_FATHOM_SOURCE}")
  else()
    set(FATHOM_SOURCE_MISSING "CORVINET_FATHOM_SOURCE=${CORVINET_FATHOM_SOURCE} holds no src/tbprobe.c")
  endif()
else()
  fathom_unpacked_folder("${CORVINET_FATHOM_DOWNLOAD_DIR}" FATHOM_SOURCE_DIR)
  if(NOT FATHOM_SOURCE_DIR)
    find_program(APT_GET_PROGRAM apt-get)
    find_program(DPKG_SOURCE_PROGRAM dpkg-source)
    if(NOT APT_GET_PROGRAM OR NOT DPKG_SOURCE_PROGRAM)
      set(FATHOM_SOURCE_MISSING "apt-get source needs apt and dpkg-dev")
    else()
      message(STATUS "Fetching Fathom's sources: apt-get source ${FATHOM_SOURCE_PACKAGE} in ${CORVINET_FATHOM_DOWNLOAD_DIR}")
      file(MAKE_DIRECTORY "${CORVINET_FATHOM_DOWNLOAD_DIR}")
      execute_process(COMMAND ${APT_GET_PROGRAM} source -qq ${FATHOM_SOURCE_PACKAGE}
                      WORKING_DIRECTORY "${CORVINET_FATHOM_DOWNLOAD_DIR}"
                      RESULT_VARIABLE apt_result OUTPUT_VARIABLE apt_output ERROR_VARIABLE apt_output)
      fathom_unpacked_folder("${CORVINET_FATHOM_DOWNLOAD_DIR}" FATHOM_SOURCE_DIR)
      if(NOT apt_result EQUAL 0 OR NOT FATHOM_SOURCE_DIR)
        string(STRIP "${apt_output}" apt_output)
        if(apt_output)
          set(apt_output ": ${apt_output}")
        endif()
        string(CONCAT FATHOM_SOURCE_MISSING "apt-get source ${FATHOM_SOURCE_PACKAGE} failed (exit code "
               "${apt_result}${apt_output}); scripts/deb_src.sh adds the deb-src entries it needs")
        set(FATHOM_SOURCE_DIR "")
      endif()
    endif()
  endif()
endif()

if(FATHOM_SOURCE_DIR)
  set(FATHOM_SOURCE_FOUND ON)
  message(STATUS "Fathom built from Debian's sources in ${FATHOM_SOURCE_DIR}")
  enable_language(C)
  add_library(corvinet_fathom STATIC "${FATHOM_SOURCE_DIR}/src/tbprobe.c")
  set_target_properties(corvinet_fathom PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
  target_compile_definitions(corvinet_fathom PRIVATE TB_NO_THREADS TB_NO_HW_POP_COUNT)
  # Its own code, as it is: its warnings are not this project's to mend.
  target_compile_options(corvinet_fathom PRIVATE -w)
  target_include_directories(corvinet_fathom PUBLIC "${FATHOM_SOURCE_DIR}/src")
endif()
