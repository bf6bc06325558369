# Profile-guided build with g++ (included by CMakeLists.txt when CORVINET_PGO is ON, and in the
# training sub-build it starts, where CORVINET_PGO_GENERATE names the profile folder).
#
# With CORVINET_PGO=ON the build first configures and builds an instrumented copy of the engine
# in <build>/pgo-train (-fprofile-generate), runs its "corvinet bench <CORVINET_PGO_BENCH_DEPTH>"
# there to write the profile to <build>/pgo-profile, and then compiles the engine's library and
# program with that profile (-fprofile-use -fprofile-correction). The training runs again whenever a
# source or header under src/ changes, and every object that uses the profile is then recompiled.
# -fprofile-prefix-path keeps the profile's file names relative to each build folder, so the two
# builds find each other's objects by the same relative paths.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "CORVINET_PGO needs g++ (configure with CXX=g++)")
endif()
if(CORVINET_SANITIZE OR CORVINET_FUZZ)
  message(FATAL_ERROR "CORVINET_PGO does not combine with CORVINET_SANITIZE or CORVINET_FUZZ")
endif()

# The code the profile covers: the library the engine is built from, and the program itself.
set(CORVINET_PGO_TARGETS corvinet_core corvinet)

if(CORVINET_PGO_GENERATE)
  foreach(target IN LISTS CORVINET_PGO_TARGETS)
    target_compile_options(${target} PRIVATE
        -fprofile-generate=${CORVINET_PGO_GENERATE} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  endforeach()
  # Whatever links the instrumented library needs the profiling run-time.
  target_link_options(corvinet_core INTERFACE -fprofile-generate=${CORVINET_PGO_GENERATE})
  return()
endif()

set(CORVINET_PGO_BENCH_DEPTH 10 CACHE STRING "Depth of the bench that trains the profile")
# The training build runs inside this build's step, where make's job server does not reach it:
# it gets its own compile jobs, one per processor.
include(ProcessorCount)
ProcessorCount(PGO_TRAIN_JOBS)
if(PGO_TRAIN_JOBS EQUAL 0)
  set(PGO_TRAIN_JOBS 1)
endif()
set(PGO_TRAIN_DIR ${CMAKE_BINARY_DIR}/pgo-train)
set(PGO_PROFILE_DIR ${CMAKE_BINARY_DIR}/pgo-profile)
set(PGO_STAMP ${PGO_PROFILE_DIR}/trained.stamp)
file(MAKE_DIRECTORY ${PGO_TRAIN_DIR})
file(GLOB_RECURSE PGO_INPUTS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(APPEND PGO_INPUTS ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_CURRENT_LIST_FILE})

add_custom_command(
  OUTPUT ${PGO_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PGO_PROFILE_DIR}
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${PGO_TRAIN_DIR} -G ${CMAKE_GENERATOR}
          -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
          -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
          -DCORVINET_ARCH=${CORVINET_ARCH}
          -DCORVINET_TESTS=OFF
          -DCORVINET_PGO=OFF
          -DCORVINET_PGO_GENERATE=${PGO_PROFILE_DIR}
  COMMAND ${CMAKE_COMMAND} --build ${PGO_TRAIN_DIR} --target corvinet --parallel ${PGO_TRAIN_JOBS}
  COMMAND ${PGO_TRAIN_DIR}/corvinet bench ${CORVINET_PGO_BENCH_DEPTH}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PGO_PROFILE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PGO_STAMP}
  WORKING_DIRECTORY ${PGO_TRAIN_DIR}
  DEPENDS ${PGO_INPUTS}
  COMMENT "Training the profile: an instrumented engine runs bench ${CORVINET_PGO_BENCH_DEPTH}"
  VERBATIM)
add_custom_target(corvinet_pgo_profile DEPENDS ${PGO_STAMP})

foreach(target IN LISTS CORVINET_PGO_TARGETS)
  add_dependencies(${target} corvinet_pgo_profile)
  target_compile_options(${target} PRIVATE
      -fprofile-use=${PGO_PROFILE_DIR} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
      -fprofile-correction -Wno-missing-profile)
  # A new profile recompiles every object compiled with it.
  get_target_property(target_sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS target_sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${target_dir}/${source})
    endif()
    set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${PGO_STAMP})
  endforeach()
endforeach()
