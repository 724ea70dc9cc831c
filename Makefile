# The two commands: `make demo` runs the simulated host session with the plug-in loaded;
# `make test` builds everything and runs every test. Both install what is missing first.
#
# Every target a reader runs has a "## " comment on its rule's line: `make help` prints them, and a
# goal that is none of them (a typo, or a folder's name such as docs) fails with the same list.
JOBS ?= $(shell nproc)
LINUX := build/linux32
WIN := build/win32
ASAN := build/asan32
FUZZ := build/fuzz32
FUZZ_SECONDS ?= 300

# The targets of the "## " comments, one "NAME<tab>WHAT IT DOES" a line.
TARGET_LINES = sed -n 's/^\([a-z][a-z-]*\):[^\#]*\#\# \(.*\)/\1\t\2/p' $(firstword $(MAKEFILE_LIST))
PRINT_TARGETS = $(TARGET_LINES) | awk -F'\t' '{ printf "  make %-15s %s\n", $$1, $$2 }'
# Besides them, what the recipes below make on their way (the trees' configurations, the builds that
# are reported quietly) may be named too.
INNER_TARGETS := deps release-archive fuzz-build $(LINUX)/CMakeCache.txt $(WIN)/CMakeCache.txt \
	$(ASAN)/CMakeCache.txt
TARGETS := $(shell $(TARGET_LINES) | cut -f1)
UNKNOWN_GOALS := $(filter-out $(TARGETS) $(INNER_TARGETS),$(MAKECMDGOALS))
ifneq ($(UNKNOWN_GOALS),)
# Each named (a folder of that name is no target either), with a target it may stand for: one that
# begins it or that it begins ("tests": test).
$(shell for goal in $(UNKNOWN_GOALS); do \
	  like=""; for t in $(TARGETS); do case $$goal in ($$t?*) [ -z "$$like" ] && like=$$t ;; esac; \
	    case $$t in ($$goal?*) [ -z "$$like" ] && [ $${#goal} -ge 3 ] && like=$$t ;; esac; done; \
	  what="there is no target $$goal"; [ -d "$$goal" ] && what="$$goal is a folder here, not a target"; \
	  echo "make: $$what$${like:+; did you mean make $$like?}" >&2; done; \
	echo "The targets:" >&2; $(PRINT_TARGETS) >&2)
$(error unknown target: $(UNKNOWN_GOALS))
endif

.PHONY: all help deps linux win asan fuzz fuzz-build soak soak-wine asi release release-archive test demo \
	demo-pictures bench bench-wine clean format

all: deps ## builds build/linux32 and build/win32 (their output: build/build.log)
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux win

help: ## this list
	@$(PRINT_TARGETS)
	@echo "Set JOBS=N for the builds' parallel jobs ($(JOBS) here), SOAK_FRAMES, BENCH_FRAMES and FUZZ_SECONDS"
	@echo "for the soaks, the benchmarks and the fuzzing (docs/building.md, docs/checks.md)."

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

# The Windows simulator runs under Wine in the tests (32-bit Wine only: the launcher is PE32). The
# Wine cross-check runs once, from the plain build. The builds' output goes to build/build.log (shown
# when a build fails); each tree's tests report their progress, the whole output of each failing test
# and one line for the tree, and both trees' lines come again at the end.
TEST_SUMMARY := build/test-summary.txt
test: deps ## builds the Linux, Windows and sanitizer trees, runs every test
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux win asan
	@rm -f $(TEST_SUMMARY); status=0; \
	tools/run_tests.py --summary $(TEST_SUMMARY) $(LINUX) -j $(JOBS) || status=1; \
	tools/run_tests.py --summary $(TEST_SUMMARY) $(ASAN) -j $(JOBS) -E '^(Artifacts|Release|Wine)' || status=1; \
	echo; cat $(TEST_SUMMARY); tools/run_tests.py --verdict $(TEST_SUMMARY) || status=1; exit $$status

# The demo writes into out/demo/ and runs the plug-in there (its settings file lands there too). Its
# build is reported as make test reports it: the output in build/build.log, a line for the tree.
demo: deps ## plays a scripted session in the simulator with the plug-in loaded
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@$(LINUX)/vantorel-sim

# docs/demo-frame.png and docs/demo-plot.png made again from the current demo (tools/make_demo_pictures.sh).
demo-pictures: deps ## docs/demo-frame.png and docs/demo-plot.png again from the demo
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@tools/make_demo_pictures.sh $(LINUX)/vantorel-sim build/demo-pictures docs

# The players' archive build/release/Vantorel-VERSION.zip and, beside it, the DLL's debug
# information (the Windows build makes both; this builds only what they need). Reported as make test
# reports its build, the archive's path last.
VERSION := $(shell sed -n 's/^project.Vantorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release: deps ## the players' archive build/release/Vantorel-VERSION.zip
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory release-archive
	@echo "debug information: build/release/Vantorel-$(VERSION).asi.debug"
	@echo "release: build/release/Vantorel-$(VERSION).zip"
release-archive: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS) --target release

# The release DLL only.
asi: deps $(WIN)/CMakeCache.txt ## only the release DLL, build/win32/Vantorel.asi
	cmake --build $(WIN) -j $(JOBS) --target Vantorel

# What the plug-in costs the host per frame: vantorel.so here, and Vantorel.asi under Wine
# (BENCH_FRAMES per situation). Their builds are reported as make test reports its own.
BENCH_FRAMES ?= 3000
bench: deps ## the frame benchmark with vantorel.so (docs/checks.md)
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@$(LINUX)/vantorel-frame-bench $(BENCH_FRAMES)
bench-wine: deps ## the frame benchmark with Vantorel.asi under Wine
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory win
	@tools/wine_run.sh $(WIN)/vantorel-frame-bench.exe $(BENCH_FRAMES)

# A million randomised host frames with the plug-in loaded (SOAK_FRAMES to change); the build and the
# soak are reported as make test reports its own, the soak's output in build/soak.log.
SOAK_FRAMES ?= 1000000
soak: deps ## a million randomised frames with vantorel.so (SOAK_FRAMES to change)
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory linux
	@tools/run_quietly.py build/soak.log "soak of $(SOAK_FRAMES) frames" $(LINUX)/vantorel-soak $(SOAK_FRAMES) 1

# The same with the release DLL under Wine, in the tests' prefix.
soak-wine: deps ## the same soak with Vantorel.asi under Wine
	@mkdir -p build
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory win
	@tools/run_quietly.py build/soak-wine.log "soak of $(SOAK_FRAMES) frames under Wine" \
		tests/soak_wine.sh $(WIN)/vantorel-soak.exe build/wine $(SOAK_FRAMES) 1

# A coverage-guided campaign over the settings file and frame input for FUZZ_SECONDS; new cases
# are kept in $(FUZZ)/corpus (copy the interesting ones to tests/fuzz/corpus, which every test run
# replays), a case that fails in $(FUZZ) as crash-*. Its output goes to build/fuzz.log; the last line
# says how many new cases it kept.
fuzz: deps ## a coverage-guided fuzzing campaign of FUZZ_SECONDS (300) s
	@mkdir -p build $(FUZZ)/corpus
	@tools/build_quietly.py build/build.log $(MAKE) --no-print-directory fuzz-build
	@TMPDIR=/dev/shm tools/run_quietly.py --hide '^#[0-9]+\s' --count-new $(FUZZ)/corpus build/fuzz.log \
		"fuzzing for $(FUZZ_SECONDS) s" $(FUZZ)/frame_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
		-artifact_prefix=$(abspath $(FUZZ))/ $(abspath $(FUZZ)/corpus) $(abspath tests/fuzz/corpus)
fuzz-build: deps
	cmake -S . -B $(FUZZ) -DCMAKE_TOOLCHAIN_FILE=cmake/linux32-clang.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_WERROR=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target frame_fuzzer

linux: deps $(LINUX)/CMakeCache.txt ## builds build/linux32 alone, with cmake's whole output
	cmake --build $(LINUX) -j $(JOBS)

win: deps $(WIN)/CMakeCache.txt ## builds build/win32 alone, with cmake's whole output
	cmake --build $(WIN) -j $(JOBS)

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps $(ASAN)/CMakeCache.txt ## builds build/asan32 alone, with cmake's whole output
	cmake --build $(ASAN) -j $(JOBS)

format: ## clang-format over every C++ file
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean: ## removes build/ and out/
	rm -rf build out
