# The two commands of the README, and a few conveniences around the CMake presets.
.PHONY: run test deps deps-run native asan tsan windows windows64 fuzz clean

PORT ?= 8080
ROOT ?= www
# NO_DEPS=1 skips the dependency check (scripts/install-deps.sh) of every target below.
NO_DEPS ?=
export NO_DEPS

# Serves the sample site (or ROOT=dir) on PORT until Ctrl+C. Installs and builds only the
# headless program (build/run, no tests), so that a fresh machine serves within a minute.
run: deps-run
	cmake --preset run
	cmake --build --preset run
	build/run/cli/zarnwebserver --port $(PORT) --root $(ROOT)

test:
	scripts/test.sh

deps deps-run:
	@if [ -n "$(NO_DEPS)" ] && [ "$(NO_DEPS)" != 0 ]; then \
	  echo "deps: NO_DEPS=$(NO_DEPS): the dependencies are not checked"; \
	else scripts/install-deps.sh $(if $(filter deps-run,$@),--run); fi

native asan tsan windows windows64:
	scripts/test.sh $@

# Runs the fuzz targets (FUZZ_TARGETS, default all) for FUZZ_SECONDS each, at once as far as the
# cores allow; make test runs them for 20 seconds.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=
fuzz:
	scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build

# Formats every C and C++ file as .clang-format has it; runs clang-tidy over the portable code.
.PHONY: format tidy
format:
	scripts/check-format.sh --fix
tidy:
	scripts/tidy.sh

# Measures the headless server beside nginx and python's http.server (see bench/README.md).
.PHONY: bench
bench:
	bench/run.sh

# Runs the Windows program under Wine on your display (DISPLAY must be set), in a Wine prefix of
# its own (build/windows/gui-prefix), none of the tests'.
.PHONY: gui
gui: deps
	scripts/run-gui.sh
