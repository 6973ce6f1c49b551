# make       -- lists these targets; installs and builds nothing
# make run   -- installs what building and playing need, builds the game, starts it from build/game/
# make test  -- also installs the test tools, builds everything, runs every test (also under sanitizers)
# make bench -- also installs the benchmarks' tools, builds and runs the benchmarks
# make clean -- removes the builds but keeps the save, build/game/Log.txt

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: help run test bench deps-game deps-test deps-bench build build-asan build-tsan clean

help:
	@echo "make run     install what the game needs (Debian packages), build it and play"
	@echo "make test    install the test tools too, build everything and run every test"
	@echo "make bench   install the benchmarks' tools too, build and run the benchmarks"
	@echo "make clean   remove the builds; the save, build/game/Log.txt, is kept"

deps-game deps-test deps-bench:
	@bash scripts/install-deps.sh $(@:deps-%=%)

build:
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan:
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DSLOT_SANITIZE=address
	cmake --build build-asan -j $(JOBS) --target unit_tests

build-tsan:
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DSLOT_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target runtime_tests runtime_probe

run: deps-game
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target slot-machine
	cd build/game && ./slot-machine

# The builds start only once the packages are in, also under make -j.
test: deps-test
	$(MAKE) --no-print-directory build build-asan build-tsan
	cd build && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd build-asan && ctest --output-on-failure --no-tests=error -j $(JOBS) -L unit
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure --no-tests=error -L runtime

bench: deps-bench
	$(MAKE) --no-print-directory build
	bash scripts/run-benchmarks.sh build

# Everything but the player's save: the game reads build/game/Log.txt again after a rebuild.
clean:
	rm -rf build-asan build-tsan
	if [ -d build ]; then find build -mindepth 1 -maxdepth 1 ! -name game -exec rm -rf {} +; fi
	if [ -d build/game ]; then find build/game -mindepth 1 -maxdepth 1 ! -name Log.txt -exec rm -rf {} +; fi
