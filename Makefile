# The two commands of the README: `make run` and `make test`.
# Everything else is here for developers: bench, asan, fuzz, format, clean.

BUILD      ?= build
GENERATOR  ?= Ninja
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

CONFIGURE = cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLOMAT_WERROR=ON

.PHONY: all deps build run test bench asan fuzz format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/quillomat

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQUILLOMAT_GUI=OFF
	@cmake --build build-bench -j $(JOBS) --target quillomat-bench
	build-bench/bin/quillomat-bench

asan: deps
	@cmake -S . -B build-asan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAT_SANITIZE=ON -DQUILLOMAT_WERROR=ON
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# New inputs go into build-fuzz/corpus; the committed seeds in fuzz/corpus stay as they are.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAT_FUZZ=ON -DQUILLOMAT_GUI=OFF
	@cmake --build build-fuzz -j $(JOBS) --target fuzz-projectfile
	@mkdir -p build-fuzz/corpus
	build-fuzz/bin/fuzz-projectfile -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/corpus fuzz/corpus

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz
