# The two commands a new user needs: `make run` and `make test`.
# Both install what is missing first (scripts/install-deps), then build.
# `make build` and `make package` install only what they need too: the run
# level, and for the package its tools; never the test tool chain.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps package-deps test-deps cross-arm64-deps configure build run test bench fuzz clean package bench-app bench-frames bench-passthrough bench-servers bench-web cross-arm64

all: build

# What building and running need; the test level adds the test tool chain.
deps:
	./scripts/install-deps

package-deps:
	./scripts/install-deps --package

test-deps:
	./scripts/install-deps --test

# The arm64 cross tool chain, qemu and the arm64 libraries, beside the test level.
cross-arm64-deps:
	./scripts/install-deps --test --cross-arm64

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

# The program and the libraries it links, nothing else.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talmo
	./$(BUILD_DIR)/talmo

# The program and its modules, without the tests.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: test-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTALMO_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# Benchmarks: ratios within one run, never timed assertions.
bench: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF -DTALMO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Fuzzing the profile file and the configuration reads: libFuzzer under clang
# with ASan and UBSan, for FUZZ_TIME seconds. New inputs go to build-fuzz/corpus.
FUZZ_TIME ?= 60
fuzz: test-deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALMO_TESTS=OFF -DTALMO_FUZZ=ON
	cmake --build build-fuzz --target fuzz_inifile -j $(JOBS)
	mkdir -p build-fuzz/corpus
	./build-fuzz/tests/fuzz/fuzz_inifile -max_total_time=$(FUZZ_TIME) build-fuzz/corpus tests/fuzz/corpus

# The Debian package: a Release build without tests, then CPack.
package: package-deps
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB
	@ls -1 build-package/*.deb

# The whole program (window and headless) against the capture floor under
# Xvfb with speech, and the onset latency of keying against an earlier build.
bench-app: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF -DTALMO_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target talmo capture_floor talmo_modemlines
	bench/app/build-base build-bench
	bench/app/bench-app build-bench

# The audio passed to the radio: its CPU against the floor, and over 200
# bursts (ten minutes) how the keying leads the audio and the delay holds.
bench-passthrough: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF -DTALMO_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target talmo capture_floor talmo_modemlines
	bench/app/bench-passthrough build-bench

# Keying delay on PulseAudio and on PipeWire, side by side in one run.
bench-servers: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF -DTALMO_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target talmo talmo_modemlines tone_arrivals
	bench/app/bench-servers build-bench

# The window program at 20, 25 and 30 frames a second against the floor.
bench-frames: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=OFF -DTALMO_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target talmo capture_floor
	bench/app/bench-frames build-bench

# The web page: a change of state to the page in chromium, and the server's
# memory (see bench/web/README.md).
bench-web: test-deps
	cmake -S . -B build-bench-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALMO_TESTS=ON
	cmake --build build-bench-web -j $(JOBS) --target talmo talmo_web_server talmo_modemlines
	bench/web/bench-web build-bench-web

# The program for 64-bit ARM (a Raspberry Pi): built with the cross compiler in
# build-arm64, its unit tests run under qemu, replays compared byte for byte
# with this machine's build, and build-arm64/talmo_<version>_arm64.deb.
cross-arm64: cross-arm64-deps
	BUILD_TYPE=$(BUILD_TYPE) ./scripts/cross-arm64 $(BUILD_DIR) build-arm64 $(JOBS)
