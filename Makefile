# The two commands of the README, and a few conveniences around the CMake presets.
.PHONY: run test deps native asan tsan windows windows64 clean

PORT ?= 8080
ROOT ?= www

# Serves the sample site (or ROOT=dir) on PORT until Ctrl+C.
run: deps
	cmake --preset native
	cmake --build --preset native
	build/native/cli/zarnwebserver --port $(PORT) --root $(ROOT)

test:
	scripts/test.sh

deps:
	scripts/install-deps.sh

native asan tsan windows windows64:
	scripts/test.sh $@

clean:
	rm -rf build

# Measures the headless server beside nginx and python's http.server (see bench/README.md).
.PHONY: bench
bench:
	bench/run.sh

# Runs the Windows program under Wine on your display (DISPLAY must be set), in the build's own
# Wine prefix.
.PHONY: gui
gui: deps
	scripts/run-gui.sh
