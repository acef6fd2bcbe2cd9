# The README's commands. Everything else is CMake's.
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

.PHONY: run test fuzz tsan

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

fuzz:
	bash scripts/install-packages.sh
	CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLARY_SANITIZE=ON -DQUELLARY_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

tsan:
	bash scripts/install-packages.sh
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELLARY_TSAN=ON -DQUELLARY_TESTS=ON
	cmake --build build/tsan -j $(JOBS)
	ctest --test-dir build/tsan --output-on-failure -j $(JOBS)
