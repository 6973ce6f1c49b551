# make run   -- builds the game and starts it from build/game/
# make test  -- builds everything and runs every test, also under the sanitizers
# make bench -- builds and runs the benchmarks

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench deps build build-asan build-tsan clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DSLOT_SANITIZE=address
	cmake --build build-asan -j $(JOBS) --target unit_tests

build-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DSLOT_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target runtime_tests runtime_probe

run: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target slot-machine
	cd build/game && ./slot-machine

test: build build-asan build-tsan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -L unit
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -L runtime

bench: build
	bash scripts/run-benchmarks.sh build

clean:
	rm -rf build build-asan build-tsan
