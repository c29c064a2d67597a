# Two commands: `make run` and `make test`. Both install what is missing first.
# `make bench` builds in Release in build-bench and runs every benchmark,
# ending with one table of the results against their baselines.
# `make package` builds the Debian package vesk_<version>_amd64.deb in $(BUILD).
BUILD ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
# ccache, when present, keeps compiled objects between builds and between
# clones: the paths below this folder are hashed relative to it.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
endif

.PHONY: all deps configure build run test package bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=/usr $(LAUNCHER) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The program and its batch runner only; the tests build with `make test`.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target vesk vesk-batch
	$(BUILD)/bin/vesk

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) --timeout 300

# The programs and the files the install adds, without the tests, then the
# package; its dependencies come from dpkg-shlibdeps.
package: configure
	@./scripts/install-deps.sh dpkg-dev file
	cmake --build $(BUILD) -j$(JOBS) --target vesk vesk-batch vesk_install_files
	cd $(BUILD) && cpack -G DEB

bench:
	@./scripts/install-deps.sh hyperfine python3
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON $(LAUNCHER) $(CMAKE_FLAGS)
	cmake --build build-bench -j$(JOBS) --target state_file_bench version_bench editor_bench window_bench history_bench check_bench diag_bench changes_bench startup_bench console_bench vesk-batch vesk vesk-stub-tool
	./bench/run-all.sh build-bench

clean:
	rm -rf $(BUILD)
