# The two commands of the README, and a few conveniences around the CMake presets.
.PHONY: run test deps native asan windows windows64 clean

run: deps
	cmake --preset native
	cmake --build --preset native

test:
	scripts/test.sh

deps:
	scripts/install-deps.sh

native asan windows windows64:
	scripts/test.sh $@

clean:
	rm -rf build
