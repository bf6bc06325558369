# The engine for testing frameworks and for building without reading CMake:
#
#   make [-j] [EXE=<path>] [CXX=<compiler>] [ARCH=<level>] [PGO=1] [EVALFILE=<net>] [NNUE=1]
#
# builds the Release engine (no tests, no tools, no GoogleTest needed) and copies it to EXE
# (default ./corvinet). This is how OpenBench builds engines. CMake does the work, in a folder
# of its own per compiler and level under build-make/, apart from the README's build/ and its test
# set-up. ARCH is the processor level (CMake's CORVINET_ARCH): native (the default: this machine's
# own), x86-64, x86-64-v2, x86-64-v3 or x86-64-v4, or armv8-a on an ARM64 machine (cross builds go
# through CMake and the toolchain files in cmake/).
# PGO=1 builds it with a profile trained on the bench (g++ only; CMake's CORVINET_PGO), in a
# folder of its own beside the plain build's.
# EVALFILE=<net> builds that net file into the engine as its learned evaluation's net, instead of
# nets/default.nnue (OpenBench's name for it; CMake's CORVINET_NET). NNUE=1 builds an engine whose
# default evaluation is the learned one (CMake's CORVINET_DEFAULT_NNUE): "Use NNUE" defaults to
# true and `bench` searches with the net, for rigs whose option fields cannot carry a name with a
# space. Without either the engine is the default build's. Each combination has a folder of its own,
# configured again at every make so that a changed EVALFILE takes effect.
ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))

EXE ?= corvinet
ifeq ($(origin CXX),default)
CXX := g++
endif
empty :=
space := $(empty) $(empty)
BUILD_ROOT := $(ROOT)/build-make
ARCH ?= native
PGO ?= 0
ifeq ($(PGO),1)
PGO_SUFFIX := -pgo
PGO_FLAGS := -DCORVINET_PGO=ON
endif
EVALFILE ?=
ifneq ($(EVALFILE),)
ifeq ($(wildcard $(EVALFILE)),)
$(error EVALFILE=$(EVALFILE): no such net file)
endif
NET_FILE := $(abspath $(EVALFILE))
NET_FLAGS := -DCORVINET_NET="$(NET_FILE)"
NET_SUFFIX := -net
else
NET_FLAGS := -DCORVINET_NET="$(ROOT)/nets/default.nnue"
endif
NNUE ?= 0
ifeq ($(NNUE),1)
NNUE_SUFFIX := -nnue
NNUE_FLAGS := -DCORVINET_DEFAULT_NNUE=ON
else
NNUE_FLAGS := -DCORVINET_DEFAULT_NNUE=OFF
endif
BUILD ?= $(BUILD_ROOT)/$(subst /,_,$(subst $(space),_,$(CXX)))-$(ARCH)$(PGO_SUFFIX)$(NNUE_SUFFIX)$(NET_SUFFIX)
# The compile jobs of CMake's own build, whatever -j this make was given: the build below runs
# without this make's flags and variables, so a bare "make -j" starts no unbounded compiles.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all clean configure
all: configure
	MAKEFLAGS= MFLAGS= cmake --build "$(BUILD)" --target corvinet -j $(JOBS)
	cp -f "$(BUILD)/corvinet" "$(EXE)"

# Configured at every make (quick once the folder exists), so that the net and the default
# evaluation are the ones this make was given; a failed configuration leaves no cache behind, so
# the next make tries afresh.
configure:
	cmake -S "$(ROOT)" -B "$(BUILD)" -DCMAKE_BUILD_TYPE=Release -DCORVINET_TESTS=OFF \
	    -DCMAKE_CXX_COMPILER="$(CXX)" -DCORVINET_ARCH="$(ARCH)" $(PGO_FLAGS) $(NET_FLAGS) $(NNUE_FLAGS) \
	    || { rm -f "$(BUILD)/CMakeCache.txt"; exit 1; }

clean:
	rm -rf "$(BUILD_ROOT)"
	rm -f "$(EXE)"
