# The two commands: `make demo` runs the simulated host session with the plug-in loaded;
# `make test` builds everything and runs every test. Both install what is missing first.
JOBS ?= $(shell nproc)
LINUX := build/linux32
WIN := build/win32
ASAN := build/asan32
FUZZ := build/fuzz32
FUZZ_SECONDS ?= 300

.PHONY: all deps linux win asan fuzz soak soak-wine asi release release-archive test demo demo-pictures bench bench-wine clean \
	format

all: linux win

# `make test` and the runs under Wine also need Wine; everything is installed in one go, with one
# apt-get update at most.
WINE_PACKAGES := wine wine32:i386
deps:
	@tools/install_deps.sh $(if $(filter test %-wine,$(MAKECMDGOALS)),$(WINE_PACKAGES))

# A tree is configured only after the packages are in (make -j would otherwise run both at once).
$(LINUX)/CMakeCache.txt: | deps
	cmake -S . -B $(LINUX) -DCMAKE_TOOLCHAIN_FILE=cmake/linux32.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw32.cmake -DCMAKE_BUILD_TYPE=Release

$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -DCMAKE_TOOLCHAIN_FILE=cmake/linux32.cmake -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# A coverage-guided campaign over the settings file and frame input for FUZZ_SECONDS; new cases
# are kept in $(FUZZ)/corpus (copy the interesting ones to tests/fuzz/corpus, which every test run
# replays).
fuzz: deps
	cmake -S . -B $(FUZZ) -DCMAKE_TOOLCHAIN_FILE=cmake/linux32-clang.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_WERROR=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target frame_fuzzer
	mkdir -p $(FUZZ)/corpus
	TMPDIR=/dev/shm $(FUZZ)/frame_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 $(abspath $(FUZZ)/corpus) $(abspath tests/fuzz/corpus)

# A million randomised host frames with the plug-in loaded (SOAK_FRAMES to change).
SOAK_FRAMES ?= 1000000
soak: linux
	$(LINUX)/vantorel-soak $(SOAK_FRAMES) 1

# The same with the release DLL under Wine, in the tests' prefix.
soak-wine: win
	tests/soak_wine.sh $(WIN)/vantorel-soak.exe build/wine $(SOAK_FRAMES) 1

# What the plug-in costs the host per frame: vantorel.so here, and Vantorel.asi under Wine, where
# every file operation is a round trip to the Wine server (BENCH_FRAMES per situation).
# Their builds are reported as make test reports its own.
BENCH_FRAMES ?= 3000
bench: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@$(LINUX)/vantorel-frame-bench $(BENCH_FRAMES)
bench-wine: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory win
	@tools/wine_run.sh $(WIN)/vantorel-frame-bench.exe $(BENCH_FRAMES)

linux: deps $(LINUX)/CMakeCache.txt
	cmake --build $(LINUX) -j $(JOBS)

win: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)

# The release DLL only.
asi: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS) --target Vantorel

# The players' archive build/release/Vantorel-VERSION.zip and, beside it, the DLL's debug
# information (the Windows build makes both; this builds only what they need). Reported as make test
# reports its build, the archive's path last.
VERSION := $(shell sed -n 's/^project.Vantorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory release-archive
	@echo "debug information: build/release/Vantorel-$(VERSION).asi.debug"
	@echo "release: build/release/Vantorel-$(VERSION).zip"
release-archive: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS) --target release

# The Windows simulator runs under Wine in the tests (32-bit Wine only: the launcher is PE32). The
# Wine cross-check runs once, from the plain build. The builds' output goes to build/build.log (shown
# when a build fails); each tree's tests report their progress, the whole output of each failing test
# and one line for the tree, and both trees' lines come again at the end.
TEST_SUMMARY := build/test-summary.txt
test: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux win asan
	@rm -f $(TEST_SUMMARY); status=0; \
	tools/run_tests.py --summary $(TEST_SUMMARY) $(LINUX) -j $(JOBS) || status=1; \
	tools/run_tests.py --summary $(TEST_SUMMARY) $(ASAN) -j $(JOBS) -E '^(Artifacts|Release|Wine)' || status=1; \
	echo; cat $(TEST_SUMMARY); tools/run_tests.py --verdict $(TEST_SUMMARY) || status=1; exit $$status

# The demo writes into out/demo/ and runs the plug-in there (its settings file lands there too). Its
# build is reported as make test reports it: the output in build/build.log, a line for the tree.
demo: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@$(LINUX)/vantorel-sim

# docs/demo-frame.png and docs/demo-plot.png made again from the current demo (tools/make_demo_pictures.sh).
demo-pictures: deps
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@tools/make_demo_pictures.sh $(LINUX)/vantorel-sim build/demo-pictures docs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build out
