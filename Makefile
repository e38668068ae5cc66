BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= examples/sample.dat

FUZZ_DIR ?= build-fuzz
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
# An input that runs longer than this is reported as a hang.
FUZZ_TIMEOUT ?= 60
# The costliest checks run a sample of their cases in `make test`, drawn
# from this seed: the commit's hash, so that the sample changes with each
# commit and every case runs over a series of them. `make check-all` runs
# every case.
SAMPLE_SEED ?= $(shell git rev-parse HEAD 2>/dev/null)

.PHONY: deps configure build program run test check-all bench clean sanitize fuzz fuzz-run

deps:
	bash scripts/install-deps

# Configured once; the build itself re-runs CMake when a CMake file or the
# set of source files changes.
configure: deps $(BUILD_DIR)/build.ninja

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, without the tests and benchmarks, so that its window
# comes soon on a fresh checkout.
program: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zelvox

run: program
	$(BUILD_DIR)/bin/zelvox $(SAMPLE)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ZELVOX_SAMPLE_SEED=$(SAMPLE_SEED) \
	  ctest -j $(JOBS) --output-on-failure --timeout 900

# Every check whole: each case of the sampled ones, each test program run
# whole and shuffled with all its tests. Hours on two cores.
check-all: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ZELVOX_CHECK_ALL=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 900

bench: build
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

# The whole suite built and run with AddressSanitizer and UndefinedBehaviorSanitizer
# (with float-cast-overflow, which "undefined" leaves out).
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVOX_SANITIZE=ON \
	  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ZELVOX_SAMPLE_SEED=$(SAMPLE_SEED) \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 1800

# The whole tree built with clang and AddressSanitizer and UndefinedBehaviorSanitizer:
# the libraries, the program, the tests, the benchmarks and the libFuzzer
# harnesses of tests/fuzz, so that a fuzz or sanitizer build of any part works.
fuzz:
	bash scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVOX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Fuzzes every harness for FUZZ_SECONDS, starting from a copy of its corpus.
fuzz-run: fuzz
	for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  n=$${f##*/fuzz_}; mkdir -p $(FUZZ_DIR)/corpus/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$n tests/fuzz/corpus/$$n || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
