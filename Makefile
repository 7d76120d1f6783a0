# SNOWTREK: `make run` plays, `make test` runs every test. Both set up what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure bench test-sanitize fuzz soak deb package-test web web-dist web-serve serve web-test bench-web arm arm-test bench-arm arm64 armhf arm64-test armhf-test deb-arm64 deb-armhf port port-test windows windows-test server-test bench-server deb-server clean

deps:
	@bash scripts/deps.sh

# Every build folder is configured by scripts/configure.sh: again, afresh, when
# its options or its toolchain file change, and not at all when nothing did.
CONFIGURE := bash scripts/configure.sh .

configure: deps
	@$(CONFIGURE) $(BUILD) $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Through the snowtrek command, as installed: the window scaled 3x with crisp
# pixels, silent on a machine without sound. Options: make run ARGS="--scale 2".
ARGS ?=
run: configure
	@cmake --build $(BUILD) --target snowtrek-launcher -j $(JOBS)
	./$(BUILD)/run/games/snowtrek $(ARGS)

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer;
# tests/lsan.supp names what lives to the end on purpose.
LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
test-sanitize:
	@$(LSAN) $(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS=-DSNOWTREK_SANITIZE=ON

# The model loader, then the replay reader, under libFuzzer (clang, sanitizers on)
# for FUZZ_SECONDS each; new inputs go to fuzz-out/ase and fuzz-out/replay, a
# crashing one to fuzz-out/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CXX=clang++ $(CONFIGURE) build-fuzz -DSNOWTREK_SANITIZE=ON -DSNOWTREK_FUZZ=ON
	@cmake --build build-fuzz --target snowtrek-ase-fuzz snowtrek-replay-fuzz -j $(JOBS)
	@mkdir -p fuzz-out/ase fuzz-out/replay
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./build-fuzz/snowtrek-ase-fuzz -max_total_time=$(FUZZ_SECONDS) \
		-print_final_stats=1 -dict=tests/fuzz/ase.dict -artifact_prefix=fuzz-out/ fuzz-out/ase tests/fuzz/ase-corpus
	./build-fuzz/snowtrek-replay-fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -rss_limit_mb=512 \
		-artifact_prefix=fuzz-out/ fuzz-out/replay tests/fuzz/replay-corpus

# A million ticks of random play under the sanitizers (about 14 hours of game time).
SOAK_TICKS ?= 1000000
soak:
	@$(MAKE) --no-print-directory build BUILD=build-sanitize CMAKE_FLAGS=-DSNOWTREK_SANITIZE=ON
	$(LSAN) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./build-sanitize/snowtrek-soak $(SOAK_TICKS) 1

# The benchmarks of the build type `make build` makes (RelWithDebInfo unless
# CMAKE_FLAGS says otherwise), each beside its peer, medians of BENCH_REPETITIONS;
# then the whole game under Xvfb beside a bare SDL program (bench/process.sh).
# Both always run; the status is 1 when either misses a target (marked !).
# Everything they write stays in $(BUILD).
BENCH_REPETITIONS ?= 9
bench: build
	@bash scripts/deps.sh bench
	@status=0; \
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/snowtrek-bench \
		--benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_report_aggregates_only=true || status=1; \
	bash bench/process.sh $(BUILD) || status=1; \
	exit $$status

# The Debian package of this build, $(BUILD)/snowtrek_<version>_<arch>.deb, by
# CPack (packaging/CMakeLists.txt); then the checks a package must pass.
deb: configure
	@bash scripts/deps.sh package
	@cmake --build $(BUILD) --target snowtrek-launcher snowtrek-docs -j $(JOBS)
	@cd $(BUILD) && cpack --config CPackConfig.cmake

package-test: deb
	bash tests/package_check.sh $(BUILD)

# The browser edition: the same game compiled to WebAssembly by Debian's
# emscripten, with libmikmod built from Debian's source. $(WEB)/ receives the
# site and nothing else (index.html, the game's snowtrek.js, .wasm and .data,
# the manifest, icons and service worker); what it is built from stays in
# $(WEB_WORK)/, with the build's log.
WEB ?= build-web
WEB_WORK ?= $(WEB)-work
web:
	@bash scripts/deps.sh web
	@bash scripts/web-build.sh $(WEB) $(WEB_WORK) $(JOBS)

# The site as one zip file, its files at the top, for a host to unpack anywhere;
# beside each file its .br and .gz forms, which a server sends as they are
# (scripts/web-server.js says how).
web-dist: web
	@node scripts/web-compress.js $(WEB)
	@rm -f $(WEB_WORK)/snowtrek-web.zip
	@cd $(WEB) && python3 -c 'import os, sys, zipfile; z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, \
		compresslevel=9); [z.write(f) for f in sorted(os.listdir("."))]; z.close()' $(abspath $(WEB_WORK))/snowtrek-web.zip
	@echo "web-dist: $(WEB_WORK)/snowtrek-web.zip"

# The page in Debian's headless Chromium, driven by puppeteer-core from npm,
# against references drawn by the desktop build.
web-test: build web-dist
	@bash scripts/deps.sh browser
	bash tests/web/run.sh $(BUILD) $(WEB) $(WEB_WORK)

# Sizes of the page, its cold first frame on a slow line and the cost of a drawn
# pass in headless Chromium; exits non-zero when a target is missed (400 KB
# gzip, first frame 2.6 s at 200 KB/s with 150 ms round trips, 1 ms a pass).
bench-web: web-dist
	@bash scripts/deps.sh browser
	bash bench/web_pass.sh $(WEB) $(WEB_WORK)

# The site on http://127.0.0.1:$(WEB_PORT)/ (make web-serve WEB_PORT=8080 for
# another port), by the site's own server: packed files, the right types and
# caching (scripts/web-server.js).
WEB_PORT ?= 8000
web-serve:
	@test -f $(WEB)/index.html || $(MAKE) --no-print-directory web
	@node scripts/web-compress.js $(WEB)
	@echo "SNOWTREK in a browser: http://127.0.0.1:$(WEB_PORT)/"
	node scripts/web-server.js $(WEB) $(WEB_PORT)

# The handheld's CPU class: the whole project for soft-float ARM Linux (armel,
# ARMv4T code), against Debian's armel libraries fetched into $(ARM_BUILD)/sysroot,
# its tests run under qemu-arm. See docs/arm.md.
ARM_BUILD ?= build-arm
# Today's ARM Linux (below), each under its emulator.
ARM_ARCHES := arm64 armhf
QEMU_arm64 := qemu-aarch64
QEMU_armhf := qemu-arm
arm: deps
	@bash scripts/arm-sysroot.sh $(ARM_BUILD)
	@$(CONFIGURE) $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
		-DSNOWTREK_SYSROOT=$(abspath $(ARM_BUILD))/sysroot
	@cmake --build $(ARM_BUILD) -j $(JOBS)

# ARM_CTEST passes ctest a choice here too (CI leaves out what measures the music's
# sound in three players: the module is the same file everywhere, and its sound
# is measured natively; under qemu-arm's soft float it takes twenty minutes).
arm-test: arm
	cd $(ARM_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) $(ARM_CTEST)

# ARM instructions of one play frame and one tick under qemu-arm (docs/performance.md);
# the status is 1 when drawing + tick exceed 1.6 million (marked !). Then the
# same figures for today's ARM Linux builds (arm64, armhf), without a target.
bench-arm: arm $(ARM_ARCHES)
	@status=0; bash bench/arm_count.sh $(ARM_BUILD) || status=1; \
	for arch in $(ARM_ARCHES); do echo "$$arch:"; bash bench/arm_count.sh build-$$arch || status=1; done; \
	exit $$status

# Today's ARM Linux, handhelds and the Raspberry Pi: the whole project with the
# SDL 2 backend for arm64 and armhf, by Debian 12's cross compilers against a
# sysroot of Debian 11's libraries in build-arm64/sysroot, build-armhf/sysroot
# (no glibc newer than 2.31 needed), its tests run under qemu-aarch64 and
# qemu-arm. See docs/handhelds.md.
$(ARM_ARCHES): deps
	@bash scripts/arm-sysroot.sh build-$@ $@ bullseye
	@$(CONFIGURE) build-$@ -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-sdl2.cmake \
		-DSNOWTREK_ARCH=$@ -DSNOWTREK_SYSROOT=$(abspath build-$@)/sysroot
	@cmake --build build-$@ -j $(JOBS) $(if $(ARM_TARGETS),--target $(ARM_TARGETS))

# Every test under the emulator: the golden record, the replays, the game in a
# window under Xvfb, and the C library symbols the programs need. ARM_CTEST
# passes ctest a choice, ARM_TARGETS the programs to build for it (CI: see .ci/run).
ARM_CTEST ?=
ARM_TARGETS ?=
$(ARM_ARCHES:%=%-test): %-test: %
	cd build-$* && ctest --output-on-failure --no-tests=error -j $(JOBS) $(ARM_CTEST)

# Their Debian packages, build-arm64/snowtrek_<version>_arm64.deb and the armhf
# one, made like the amd64 one from the same install rules, their dependencies
# read from the target's own Debian 11 packages; then lintian, and the package
# unpacked and played under qemu.
$(ARM_ARCHES:%=deb-%): deb-%: %
	@bash scripts/deps.sh package
	@cd build-$* && cpack --config CPackConfig.cmake
	SNOWTREK_EMULATOR="$(QEMU_$*) -L $(abspath build-$*)/sysroot" bash tests/package_check.sh build-$*

# The port for handheld firmwares' port managers: build-port/snowtrek-port.zip
# with the game for aarch64 and armhf, libmikmod for both, its launcher
# SNOWTREK.sh, port.json, README.md, gameinfo.xml, a screenshot and the
# licences; port-test checks it file by file and plays it under qemu.
PORT_OUT ?= build-port
port: arm64 armhf
	@JOBS=$(JOBS) bash scripts/port.sh $(PORT_OUT) build-arm64 build-armhf

port-test: port
	bash tests/port/run.sh $(PORT_OUT) build-arm64

# The Windows edition: SDL 2 and libmikmod built from Debian's sources with
# mingw-w64 (once per build folder), the game, its tools and tests for 64-bit
# Windows, and what a player downloads: $(WIN_BUILD)/snowtrek-<version>-windows-x64.zip
# and its -setup.exe. Its tests run under Wine, in a prefix of its own in
# $(WIN_BUILD)/wine. See docs/windows.md.
WIN_BUILD ?= build-windows
windows: deps
	@bash scripts/deps.sh windows
	@JOBS=$(JOBS) bash scripts/windows-libs.sh $(WIN_BUILD)/libs
	@bash scripts/windows-wine.sh $(WIN_BUILD)/wine
	@$(CONFIGURE) $(WIN_BUILD)/game -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DSNOWTREK_WINDOWS_LIBS=$(abspath $(WIN_BUILD))/libs/prefix -DSNOWTREK_WINDOWS_OUT=$(abspath $(WIN_BUILD))
	@cmake --build $(WIN_BUILD)/game -j $(JOBS)

# Under Wine: every portable test through CTest, then the golden replay, the
# README's screenshots, the zip and the installer as a player meets them in a
# window under Xvfb, and the imports of the .exe, against the Linux build.
windows-test: build windows
	cd $(WIN_BUILD)/game && ctest --output-on-failure --no-tests=error -j $(JOBS)
	bash tests/windows/run.sh $(BUILD) $(WIN_BUILD)

# The page and the leaderboard from one origin, http://127.0.0.1:$(WEB_PORT)/,
# the runs kept in an SQLite file in $(BUILD)/ (docs/leaderboard.md).
serve: configure web
	@cmake --build $(BUILD) --target snowtrek-server -j $(JOBS)
	@echo "SNOWTREK and its leaderboard: http://127.0.0.1:$(WEB_PORT)/"
	./$(BUILD)/snowtrek-server port=$(WEB_PORT) site=$(WEB) database=sqlite:$(abspath $(BUILD))/leaderboard.db

# The leaderboard server's Debian package, $(BUILD)/snowtrek-server_<version>_<arch>.deb.
deb-server: configure
	@bash scripts/deps.sh package
	@cmake --build $(BUILD) --target snowtrek-server snowtrek-server-docs -j $(JOBS)
	@cd $(BUILD) && cpack --config CPackServerConfig.cmake

# The leaderboard server's slower tests (make test runs its API tests on SQLite):
# the API again on PostgreSQL, which the tests start themselves as an
# unprivileged user in a temporary folder; the load figures on each engine
# (bench-server); the server killed mid-burst, the database stopped mid-burst, two
# servers on one database; the Debian package. See docs/leaderboard.md.
LOAD_SECONDS ?= 10
SERVER_TESTS := server_api_test server_store_test server_verify_test server_load_test server_fault_test
server-test: configure
	@bash scripts/deps.sh server
	@cmake --build $(BUILD) --target $(SERVER_TESTS) -j $(JOBS)
	SNOWTREK_SERVER_ENGINE=postgresql ./$(BUILD)/tests/server_api_test
	SNOWTREK_SERVER_ENGINE=postgresql ./$(BUILD)/tests/server_store_test
	SNOWTREK_SERVER_ENGINE=postgresql ./$(BUILD)/tests/server_verify_test
	./$(BUILD)/tests/server_fault_test
	SNOWTREK_SERVER_ENGINE=postgresql ./$(BUILD)/tests/server_fault_test
	@$(MAKE) --no-print-directory bench-server
	@$(MAKE) --no-print-directory deb-server
	bash tests/server/package_check.sh $(BUILD)

# The load test's figures on each engine (tests/server/load_test.cpp): 64 clients
# for LOAD_SECONDS, runs stored a second against the CPU bound, latency, CPU;
# 256 clients; /api/health with 3 000 idle connections; the peak resident
# memory during a flood of chunked bodies and gzip bombs.
bench-server: configure
	@bash scripts/deps.sh server
	@cmake --build $(BUILD) --target server_load_test -j $(JOBS)
	@for engine in sqlite postgresql; do \
		SNOWTREK_SERVER_ENGINE=$$engine SNOWTREK_LOAD_SECONDS=$(LOAD_SECONDS) ./$(BUILD)/tests/server_load_test \
			--gtest_brief=1 || exit 1; \
	done

# Every folder the targets above make (tests/clean_test.sh checks that none is missed).
clean:
	rm -rf $(BUILD) build-sanitize build-fuzz fuzz-out $(WEB) $(WEB_WORK) $(ARM_BUILD) $(ARM_ARCHES:%=build-%) \
		$(PORT_OUT) $(WIN_BUILD)
