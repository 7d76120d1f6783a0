# SNOWTREK: `make run` plays, `make test` runs every test. Both set up what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure bench test-sanitize clean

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

# The benchmarks of the build type `make build` makes (RelWithDebInfo unless
# CMAKE_FLAGS says otherwise), each beside its peer, medians of BENCH_REPETITIONS;
# then the whole game under Xvfb beside a bare SDL program (bench/process.sh).
BENCH_REPETITIONS ?= 9
bench: build
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/snowtrek-bench \
		--benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_report_aggregates_only=true
	bash bench/process.sh $(BUILD)

clean:
	rm -rf $(BUILD)
