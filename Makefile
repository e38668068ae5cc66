BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= examples/sample.dat

.PHONY: deps configure build run test bench clean

deps:
	bash scripts/install-deps

# Configured once; the build itself re-runs CMake when a CMake file or the
# set of source files changes.
configure: deps $(BUILD_DIR)/build.ninja

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/zelvox $(SAMPLE)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 900

bench: build
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD_DIR)
