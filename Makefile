# The two set-up commands: `make play` and `make test`.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: play test deps build-release build-debug build-asan test-asan fuzz soak bench bench-readme check format clean web web-serve \
	previews level-times field-reference watch
FUZZ_SECONDS ?= 600
SOAK_FRAMES ?= 20000

deps:
	@bash scripts/install-deps.sh

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

play: build-release
	./build/release/app/lootloop $(ARGS)

# The debug tests include the browser test, which plays the page built by `make web`.
test: build-debug web
	bash scripts/run-tests.sh build/debug

# The browser build (build/web/): emscripten, chromium and the npm pieces installed when
# missing, the WebAssembly libraries built once into build/webdeps/, then the game.
web: deps
	JOBS=$(JOBS) bash scripts/web-build.sh

# Serves build/web/ on localhost; WEB_HOST=0.0.0.0 lets a phone on the same network in.
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8765
web-serve: web
	python3 scripts/web-serve.py --host $(WEB_HOST) --port $(WEB_PORT)

build-asan: deps
	LL_SANITIZERS=1 bash scripts/install-deps.sh
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	bash scripts/run-tests.sh build/asan

# Long runs by hand: every fuzz target for FUZZ_SECONDS, and a release-build soak whose memory
# must stay flat between passes.
fuzz: build-asan
	bash scripts/fuzz.sh build/asan $(FUZZ_SECONDS)

soak: build-release
	./build/release/tests/soak/soak --frames $(SOAK_FRAMES) --passes 3 --max-growth-mb 32

# One core (BENCH_CPU, default 2), one run: the table of ratios against the references measured
# in that run. `make bench-readme` also writes the table into the README.
BENCH_CPU ?= 2
BENCH_OUT ?= build/release/bench/bench_crowd.json
BENCH_RENDER_OUT ?= build/release/bench/bench_render.json
bench: build-release
	taskset -c $(BENCH_CPU) ./build/release/bench/bench_crowd --benchmark_out=$(BENCH_OUT) \
		--benchmark_out_format=json $(BENCH_ARGS)
	python3 scripts/bench_table.py $(BENCH_OUT)
	taskset -c $(BENCH_CPU) ./build/release/bench/bench_render --benchmark_out=$(BENCH_RENDER_OUT) \
		--benchmark_out_format=json
	python3 scripts/bench_render_table.py $(BENCH_RENDER_OUT)

bench-readme: bench
	python3 scripts/bench_table.py $(BENCH_OUT) --readme README.md

check: build-release
	./build/release/app/lootloop --check

# The level designer's tools (docs/levels.md). Debian's python3 (with python3-pil), not a
# python of the user's own.
PYTHON ?= /usr/bin/python3
LOOTLOOP_DEBUG = ./build/debug/app/lootloop
# Every catalogued room just after its start move, and one contact sheet: build/previews/.
previews: build-debug
	$(PYTHON) scripts/previews.py $(LOOTLOOP_DEBUG) assets build/previews --jobs $(JOBS)

# The game time of every room's solution script, into docs/levels.md; fails over the limits.
level-times: build-debug
	$(PYTHON) scripts/level_times.py $(LOOTLOOP_DEBUG) assets --doc docs/levels.md --jobs $(JOBS)

# The reference of every authored field, from the type registry.
field-reference: build-debug
	$(LOOTLOOP_DEBUG) --field-reference > docs/field-reference.md

# Play with hot reload: a saved room (or its level data, templates) reloads.
watch: build-release
	./build/release/app/lootloop --watch $(ARGS)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
