# The README's commands. Everything else is CMake's.
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

# A tree is configured only when it has no build.ninja yet: after that,
# `cmake --build` configures it again itself when a list file changes.
configure = test -f build/$(1)/build.ninja || $(2) cmake -S . -B build/$(1) -G Ninja $(3)

.PHONY: run test check-data fuzz tsan

run:
	bash scripts/install-packages.sh
	$(call configure,release,,-DCMAKE_BUILD_TYPE=Release -DQUELLARY_BENCH=ON)
	cmake --build build/release -j $(JOBS)
	cd build/release/data && ../timberfall

test:
	bash scripts/install-packages.sh
	$(call configure,test,,-DCMAKE_BUILD_TYPE=Debug -DQUELLARY_SANITIZE=ON -DQUELLARY_TESTS=ON)
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# The data checks in the release tree, whose optimiser drops stores the
# sanitized tree keeps: every data file built twice must match byte for byte,
# and building the test tree's data (when it is configured) leaves the
# release tree's untouched.
check-data:
	bash scripts/install-packages.sh
	$(call configure,release,,-DCMAKE_BUILD_TYPE=Release -DQUELLARY_BENCH=ON)
	cmake --build build/release -j $(JOBS) --target system_data engine_data ui_data intro_data level_data
	ctest --test-dir build/release --output-on-failure -j $(JOBS)
	test ! -f build/test/build.ninja || JOBS=$(JOBS) bash scripts/check-data-isolation.sh build/release build/test

fuzz:
	bash scripts/install-packages.sh
	$(call configure,fuzz,CC=clang-14 CXX=clang++-14,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLARY_SANITIZE=ON -DQUELLARY_FUZZ=ON)
	cmake --build build/fuzz -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

tsan:
	bash scripts/install-packages.sh
	$(call configure,tsan,,-DCMAKE_BUILD_TYPE=Debug -DQUELLARY_TSAN=ON -DQUELLARY_TESTS=ON)
	cmake --build build/tsan -j $(JOBS)
	ctest --test-dir build/tsan --output-on-failure -j $(JOBS)
