# The two commands of the README, and a few conveniences around the CMake presets.
.PHONY: run test deps native asan windows clean

run: deps
	cmake --preset native
	cmake --build --preset native

test:
	scripts/test.sh

deps:
	scripts/install-deps.sh

native asan windows:
	scripts/test.sh $@

clean:
	rm -rf build

# Measures the headless server beside nginx and python's http.server (see bench/README.md).
.PHONY: bench
bench:
	bench/run.sh
