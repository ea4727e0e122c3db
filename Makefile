# Two commands do everything: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: all setup configure build run test tour bench monkey asan clean

all: build

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | setup
	@cmake --preset default >/dev/null

configure: setup $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash tools/run.sh $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

tour: build
	@$(BUILD)/quorvel --headless --script scripts/tour.txt --shots $(BUILD)/tour --data $(BUILD)/tour-data --seed 1
	@echo "tour: screenshots in $(BUILD)/tour/"

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@bash tools/bench.sh

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)

monkey: asan
	@build-asan/tests/monkey_run $(or $(EVENTS),20000) $(or $(SEED),1)

clean:
	rm -rf $(BUILD) build-asan
