# SNOWTREK: `make run` plays, `make test` runs every test. Both set up what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure bench test-sanitize fuzz soak arm arm-test bench-arm clean

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# A 320 x 240 game is tiny on a desktop: scale the window 3x with crisp pixels
# unless the player has chosen otherwise.
run: configure
	@cmake --build $(BUILD) --target snowtrek -j $(JOBS)
	SDL12COMPAT_WINDOW_SCALING=$${SDL12COMPAT_WINDOW_SCALING:-3} \
	SDL12COMPAT_SCALE_METHOD=$${SDL12COMPAT_SCALE_METHOD:-nearest} \
	./$(BUILD)/snowtrek

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer;
# tests/lsan.supp names what lives to the end on purpose.
LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
test-sanitize:
	@$(LSAN) $(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS=-DSNOWTREK_SANITIZE=ON

# The model loader under libFuzzer (clang, sanitizers on) for FUZZ_SECONDS; new
# inputs go to fuzz-out/ase, a crashing one to fuzz-out/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DSNOWTREK_SANITIZE=ON -DSNOWTREK_FUZZ=ON >/dev/null
	@cmake --build build-fuzz --target snowtrek-ase-fuzz -j $(JOBS)
	@mkdir -p fuzz-out/ase
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./build-fuzz/snowtrek-ase-fuzz -max_total_time=$(FUZZ_SECONDS) \
		-print_final_stats=1 -dict=tests/fuzz/ase.dict -artifact_prefix=fuzz-out/ fuzz-out/ase tests/fuzz/ase-corpus

# A million ticks of random play under the sanitizers (about 14 hours of game time).
SOAK_TICKS ?= 1000000
soak:
	@$(MAKE) --no-print-directory build BUILD=build-sanitize CMAKE_FLAGS=-DSNOWTREK_SANITIZE=ON
	$(LSAN) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./build-sanitize/snowtrek-soak $(SOAK_TICKS) 1

# The benchmarks of the build type `make build` makes (RelWithDebInfo unless
# CMAKE_FLAGS says otherwise), each beside its peer, medians of BENCH_REPETITIONS;
# then the whole game under Xvfb beside a bare SDL program (bench/process.sh).
BENCH_REPETITIONS ?= 9
bench: build
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/snowtrek-bench \
		--benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_report_aggregates_only=true
	bash bench/process.sh $(BUILD)

# The handheld's CPU class: the whole project for soft-float ARM Linux (armel,
# ARMv4T code), against Debian's armel libraries fetched into $(ARM_BUILD)/sysroot,
# its tests run under qemu-arm. See docs/arm.md.
ARM_BUILD ?= build-arm
arm: deps
	@bash scripts/arm-sysroot.sh $(ARM_BUILD)
	@[ -f $(ARM_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
		-DSNOWTREK_SYSROOT=$(abspath $(ARM_BUILD))/sysroot >/dev/null
	@cmake --build $(ARM_BUILD) -j $(JOBS)

arm-test: arm
	cd $(ARM_BUILD) && ctest --output-on-failure -j $(JOBS)

# ARM instructions of one play frame and one tick under qemu-arm (docs/performance.md).
bench-arm: arm
	bash bench/arm_count.sh $(ARM_BUILD)

clean:
	rm -rf $(BUILD)
