# The commands of the README: `make run`, `make test` and `make package`.
# Everything else is here for developers: bench, asan, fuzz, format, clean.

BUILD      ?= build
NOGUI      ?= build-nogui
GENERATOR  ?= Ninja
# Optimised at -O2, the level the warnings are checked at, and without debugging information,
# which made every compile a third slower. To debug: make BUILD_TYPE=RelWithDebInfo.
BUILD_TYPE ?= Release
RELEASE_FLAGS = -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Tests wait for the disk, for dpkg and for the Wine server more than they compute: twice as
# many run at once as there are processors.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) * 2 )))

CONFIGURE = cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(RELEASE_FLAGS) -DQUILLOMAT_WERROR=ON

.PHONY: all deps build nogui run test linux-test package bench asan fuzz fuzz-build fuzz-smoke format clean windows \
	windows-deps windows-test wine-prefix test-build-packages test-packages test-linux-build test-linux \
	test-fuzz-build test-fuzz test-windows-build test-wine-prefix test-windows

all: build

deps:
	@scripts/install-deps

define linux-build
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)
endef

build: deps
	$(linux-build)

# The core and quillomat-cli built and tested without Qt. `make test` proves the same without
# compiling them twice (the test core_needs_no_qt); this is the whole build, by hand.
nogui: deps
	@cmake -S . -B $(NOGUI) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(RELEASE_FLAGS) -DQUILLOMAT_WERROR=ON \
		-DQUILLOMAT_GUI=OFF -DQUILLOMAT_BENCH=OFF
	@cmake --build $(NOGUI) -j $(JOBS)

run: build
	$(BUILD)/bin/quillomat

# Every part starts as soon as what it needs is there. The packages are installed one apt run at
# a time, what the Linux build needs first: the fuzz build (clang only) compiles meanwhile, and
# the Linux build while the rest (the tests' tools, the Windows compiler and Wine) is installed.
# The Linux tests wait for every package, since nothing may be installed while the package tests
# run dpkg; they run beside the Windows build, the fuzz run and the Windows tests, which use the
# processor while they wait for the disk. Each part's output comes whole.
test:
	@scripts/install-deps --compilers
	@$(MAKE) --no-print-directory -j6 --output-sync=target test-linux test-fuzz test-windows

test-build-packages:
	@scripts/install-deps --build
test-packages: test-build-packages
	@scripts/install-deps --windows
test-linux-build: test-build-packages
	$(linux-build)
test-linux: test-linux-build test-packages
	$(linux-tests)
test-fuzz-build:
	$(fuzz-targets)
test-fuzz: test-fuzz-build
	$(fuzz-smoke-run)
test-windows-build: test-packages
	$(windows-build)
test-wine-prefix: test-packages
	$(wine-boot)
test-windows: test-windows-build test-wine-prefix
	$(windows-tests)

# The Linux tests of the last build.
define linux-tests
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)
endef

linux-test:
	$(linux-tests)

# The Debian package, quillomat_VERSION_ARCH.deb, in this folder.
package: build
	@rm -f $(BUILD)/quillomat_*.deb
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/quillomat_*.deb .

bench: deps
	@cmake -S . -B build-bench -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQUILLOMAT_GUI=OFF
	@cmake --build build-bench -j $(JOBS) --target quillomat-bench
	build-bench/bin/quillomat-bench

asan: deps
	@cmake -S . -B build-asan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAT_SANITIZE=ON -DQUILLOMAT_WERROR=ON
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core, quillomat-cli and their tests cross-built for 64-bit Windows, the tests run under
# Wine (a fresh Wine prefix inside the build folder, no display), and a zip of
# quillomat-cli.exe with its templates that runs as it is on Windows.
WINDOWS_BUILD ?= build-windows
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

windows-deps:
	@scripts/install-deps --windows

define windows-build
	@cmake -S . -B $(WINDOWS_BUILD) -G $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DCMAKE_BUILD_TYPE=Release $(RELEASE_FLAGS) -DQUILLOMAT_GUI=OFF -DQUILLOMAT_BENCH=OFF -DQUILLOMAT_WERROR=ON
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@rm -rf $(WINDOWS_BUILD)/zip && mkdir -p $(WINDOWS_BUILD)/zip/quillomat
	@cp -r $(WINDOWS_BUILD)/bin/quillomat-cli.exe Templates README.md $(WINDOWS_BUILD)/zip/quillomat/
	@if [ -f LICENSE ]; then cp LICENSE $(WINDOWS_BUILD)/zip/quillomat/; fi
	@cd $(WINDOWS_BUILD)/zip && cmake -E tar cf ../quillomat-cli-windows-x64.zip --format=zip quillomat
	@echo "$(WINDOWS_BUILD)/quillomat-cli-windows-x64.zip"
endef

windows: windows-deps
	$(windows-build)

# Wine keeps the read-only attribute in the permission bits, which root ignores: as root,
# Wine and its server run without the capabilities that override them, as Windows would.
DROP_CAPS = setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search
AS_USER = $(if $(filter 0,$(shell id -u)),$(DROP_CAPS))

# The shards of the test program run in copies of the prefix (see tests/CMakeLists.txt), made
# once its server has ended and written the registry.
WINE_SERVERS_END = for prefix in $(abspath $(WINDOWS_BUILD))/wine*/; do \
		$(WINE_ENV) WINEPREFIX=$$prefix wineserver -k 2>/dev/null; done; true

# The prefix is made (or brought up to date) while the Windows build compiles.
define wine-boot
	@mkdir -p $(WINDOWS_BUILD)
	@$(WINE_SERVERS_END)
	@$(WINE_ENV) $(AS_USER) wineboot -i >/dev/null 2>&1 || true
	@$(WINE_ENV) wineserver -w
endef

define windows-tests
	cd $(WINDOWS_BUILD) && $(WINE_ENV) $(AS_USER) ctest --output-on-failure -j $(TEST_JOBS); \
		status=$$?; $(WINE_SERVERS_END); exit $$status
endef

wine-prefix: windows-deps
	$(wine-boot)

windows-test: windows wine-prefix
	$(windows-tests)

# The libFuzzer targets (clang, with the address and undefined-behaviour sanitizers).
# `make fuzz` runs each for FUZZ_SECONDS, keeping new inputs in build-fuzz/corpus-NAME;
# `make test` runs each for FUZZ_SMOKE_SECONDS from the committed seeds in fuzz/.
FUZZ_BUILD         ?= build-fuzz
FUZZ_SECONDS       ?= 180
FUZZ_SMOKE_SECONDS ?= 20

define fuzz-targets
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE= -DQUILLOMAT_FUZZ=ON
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-projectfile fuzz-letter
endef

define fuzz-smoke-run
	@scripts/fuzz-smoke $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)
endef

fuzz-build: deps
	$(fuzz-targets)

fuzz: fuzz-build
	@for t in projectfile letter; do \
		mkdir -p $(FUZZ_BUILD)/corpus-$$t; \
		$(FUZZ_BUILD)/bin/fuzz-$$t -dict=fuzz/$$t.dict -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus-$$t fuzz/corpus-$$t || exit 1; \
	done

fuzz-smoke: fuzz-build
	$(fuzz-smoke-run)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(NOGUI) build-bench build-asan build-fuzz $(WINDOWS_BUILD)
