# The two commands of the README. Everything else is CMake's.
JOBS ?= $(shell nproc)

.PHONY: run test

run:
	bash scripts/install-packages.sh
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELLARY_BENCH=ON
	cmake --build build/release -j $(JOBS)
	cd data && ../build/release/timberfall

test:
	bash scripts/install-packages.sh
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELLARY_SANITIZE=ON -DQUELLARY_TESTS=ON
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)
