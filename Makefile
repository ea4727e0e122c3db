# Two commands do everything: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: all setup setup-run configure build build-app run test tour bench monkey asan fuzz web web-test clean

all: build

# What the job at hand needs: `make run` only the app's build and assets, everything else the rest.
setup:
	@JOBS=$(JOBS) bash tools/setup.sh test

setup-run:
	@JOBS=$(JOBS) bash tools/setup.sh run

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | setup-run
	@cmake --preset default >/dev/null

# Configured again after the full setup, so that frameworks installed since the last configure
# (a `make run` first) bring their tests and benchmarks in.
configure: setup
	@cmake --preset default >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The app and its assets only: no tests, benchmarks or fuzz replay.
build-app: setup-run $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target quorvel assets

# Flags for the app go through ARGS, e.g. make run ARGS="--size 720x1280".
run: build-app
	@bash tools/run.sh $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The tour at full size into build/tour/, and at half size into docs/gallery/ for the README.
tour: build
	@rm -rf $(BUILD)/tour $(BUILD)/tour-data $(BUILD)/gallery-data
	@$(BUILD)/quorvel --headless --script scripts/tour.txt --shots $(BUILD)/tour --data $(BUILD)/tour-data --seed 1
	@$(BUILD)/quorvel --headless --size 320x480 --script scripts/tour.txt --shots docs/gallery --data $(BUILD)/gallery-data --seed 1
	@rm -rf $(BUILD)/current-data $(BUILD)/gallery-current-data
	@$(BUILD)/quorvel --headless --script scripts/current.txt --shots $(BUILD)/tour --data $(BUILD)/current-data --seed 1
	@$(BUILD)/quorvel --headless --size 320x480 --script scripts/current.txt --shots docs/gallery --data $(BUILD)/gallery-current-data --seed 1
	@echo "tour: screenshots in $(BUILD)/tour/, the README gallery in docs/gallery/"

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@bash tools/bench.sh

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)

monkey: asan
	@build-asan/tests/monkey/monkey_run $(or $(EVENTS),20000) $(or $(SEED),1)

# The three libFuzzer targets (bank, page, script), $(SECONDS) seconds each (default 60), one after
# the other, each printing libFuzzer's final stats. New inputs land in build-fuzz/corpus/NAME; the
# committed seeds in fuzz/corpus/NAME are read only. Assets come from $(BUILD)/assets.
# Sessions and the files scripts write live in memory: the settings store syncs every write to disk.
FUZZ_ENV = TMPDIR=/dev/shm SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp
# max_len: above the real english.sqlite (240 KB with its sentence cues), so whole databases mutate.
FUZZ_FLAGS = -max_len=524288 -rss_limit_mb=4096 -timeout=20 -print_final_stats=1 -max_total_time=$(or $(SECONDS),60)

# The build is the `fuzz` preset (CMakePresets.json: clang, the sanitizers, libFuzzer's coverage).
fuzz: build
	@cmake --preset fuzz -DQUORVEL_FUZZ_ASSETS=$(CURDIR)/$(BUILD)/assets >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@for t in bank page script; do \
	  mkdir -p build-fuzz/corpus/$$t; \
	  dict=; if [ -f fuzz/$$t.dict ]; then dict=-dict=$(CURDIR)/fuzz/$$t.dict; fi; \
	  echo "== $$t (full log: build-fuzz/$$t.log)"; \
	  (cd build-fuzz && $(FUZZ_ENV) fuzz/$${t}_fuzz corpus/$$t $(CURDIR)/fuzz/corpus/$$t $$dict $(FUZZ_FLAGS) \
	    >$$t.log 2>&1); rc=$$?; \
	  grep -E '^(stat::|Done [0-9]+ runs|#[0-9]+[[:space:]]+(INITED|DONE))' build-fuzz/$$t.log; \
	  if [ $$rc -ne 0 ]; then tail -n 60 build-fuzz/$$t.log; exit $$rc; fi; \
	done

# The browser build in build-web/: Debian's emscripten and chromium, the libraries built from Debian's
# source packages at the desktop's versions (cached in build-web/deps/, rebuilt only when a version
# or a recipe changes), the desktop build's assets packaged for the page.
web:
	@bash tools/setup.sh web
	@cmake --preset default >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target assets
	@JOBS=$(JOBS) bash tools/web_deps.sh build-web/deps
	@NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	@NODE_PATH=/usr/share/nodejs EM_FROZEN_CACHE=1 cmake --build build-web -j $(JOBS)
	@echo "web: build-web/index.html (serve build-web/ over http, e.g. python3 -m http.server -d build-web)"

# The page in headless Chromium: taps through it, screenshots beside the desktop's, a reload.
web-test: web build-app
	@cd build-web && ctest --output-on-failure --no-tests=error

clean:
	rm -rf $(BUILD) build-asan build-fuzz
