# A thin wrapper over CMake. The two commands of the README:
#   make run    install what is missing, build, start Vellumi (on the sample pictures)
#   make test   install what is missing, build with ASan + UBSan, run the whole suite
# Also: make fuzz (libFuzzer targets, clang), make bench (benchmarks, optimised build),
# make tsan (the threaded tests under ThreadSanitizer), make deb (a Debian package),
# make lint (clang-tidy's checks of .clang-tidy on every source file), make format and
# make format-check (the layout of .clang-format).

JOBS ?= $(shell nproc)
ARGS ?=
BUILD := build

# The tests on a real X server: they wait for the program as a user would, so they run one at
# a time after the rest, on a machine that is not busy with other tests.
X_TESTS := ^(EndToEnd|DiashowEndToEnd|DragOut)\.

# The tests that run threads, under ThreadSanitizer (a race fails them).
THREADED_TESTS := BatchThumbnails|FullSizeAnimation|BatchExport|ThreadMessageCapture|Workers|DecoderPool|OnThePool|OnTheWindowThread|DecodeBudget|CurrentUmask

# The folders of the C++ sources that the layout and the static checks cover.
SOURCE_DIRS := app bench codecs dib foundation fuzz mosaic picture platform resources tests
SOURCES = $(shell find $(SOURCE_DIRS) -name '*.cpp' -o -name '*.h')
CLANG_FORMAT ?= clang-format-14

.PHONY: run build test tsan fuzz bench deb lint format format-check clean

build:
	scripts/bootstrap run
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DVELLUMI_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

# The program keeps VELLUMI.INI and TEMP in its working directory (its start directory):
# here a folder inside the build tree. A relative ARGS is taken from here. A first run
# lists every file of the samples, not only the BMP pictures that the default type shows.
run: build
	mkdir -p $(BUILD)/release/start
	test -e $(BUILD)/release/start/VELLUMI.INI || printf '[Settings]\nWildcardSpec=*.*\n' > $(BUILD)/release/start/VELLUMI.INI
	cd $(BUILD)/release/start && ../bin/vellumi-bin $(if $(ARGS),"$(abspath $(ARGS))")

test:
	scripts/bootstrap run test
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVELLUMI_SANITIZE=ON
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS) --timeout 600 -E '$(X_TESTS)'
	cd $(BUILD)/asan && ctest --output-on-failure --timeout 600 -R '$(X_TESTS)'

tsan:
	scripts/bootstrap run test
	cmake -S . -B $(BUILD)/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVELLUMI_TSAN=ON
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && ctest --output-on-failure -j $(JOBS) --timeout 600 -R '$(THREADED_TESTS)'

fuzz:
	scripts/bootstrap run fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMI_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)

bench:
	scripts/bootstrap run bench
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DVELLUMI_TESTS=OFF -DVELLUMI_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# A Debian package of the release build: build/vellumi_<version>_<arch>.deb.
deb: build
	scripts/bootstrap run deb
	cd $(BUILD)/release && cpack -G DEB -B $(CURDIR)/$(BUILD)/deb
	cp $(BUILD)/deb/vellumi_*.deb $(BUILD)/

# clang-tidy on every source file of the ASan build (its compile commands), in parallel;
# a finding is an error (.clang-tidy). Only configures the build: the checks need no binaries.
lint:
	scripts/bootstrap run test
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVELLUMI_SANITIZE=ON
	scripts/lint $(BUILD)/asan $(JOBS)

# The layout of .clang-format, applied in place; format-check only tells the files it would change.
format:
	scripts/bootstrap run test
	$(CLANG_FORMAT) -i $(SOURCES)

format-check:
	scripts/bootstrap run test
	$(CLANG_FORMAT) --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD)
