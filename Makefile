# Convenience targets over CMake: `make demo` and `make test` build and try
# the program, `make fuzz` runs the fuzzer for FUZZ_SECONDS; the README's
# part for developers names the others.
BUILD ?= build
CMAKE_FLAGS ?=
REQUIRE_TESTS ?= OFF
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CORPUS ?= $(FUZZ_BUILD)/corpus
FUZZ_RULES_CORPUS ?= $(FUZZ_BUILD)/rules-corpus
FUZZ_LIST_CORPUS ?= $(FUZZ_BUILD)/list-corpus
FUZZ_ARTIFACTS ?= $(FUZZ_BUILD)/artifacts
FUZZ_LOGS ?= $(FUZZ_BUILD)/logs

WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?=

.PHONY: all build demo test build-windows test-windows bench bench-windows fuzz dist clean help

all: build

# Each target and what it makes, one line each.
help:
	@echo "make [TARGET] [VARIABLE=VALUE]...; the targets:"
	@echo "  all, build      the program in BUILD (build/), the default"
	@echo "  demo            build, write the sample season and print its report"
	@echo "  test            build and run every test (needs GoogleTest)"
	@echo "  build-windows   rovarank.exe in WINDOWS_BUILD (build-windows/), with MinGW-w64"
	@echo "  test-windows    the Windows build's tests under Wine, beside the Linux program"
	@echo "  web             the page in WEB_BUILD (build-web/): rovarank.html and site/"
	@echo "  web-serve       serve the page's site on 127.0.0.1:WEB_PORT (8000)"
	@echo "  web-deps        the page tests' Node packages (npm ci in web/)"
	@echo "  test-web        the suite under Node's WASI, then the page in headless Chromium"
	@echo "  web-screenshot  renew the page's screenshots in SCREENSHOTS (docs/)"
	@echo "  bench           time rovarank against the I/O floor (bench/run.sh)"
	@echo "  bench-windows   time rovarank.exe under Wine against its Win32 floor"
	@echo "  bench-web       time the page in headless Chromium beside the Linux program"
	@echo "  fuzz            fuzz the season and the rules for FUZZ_SECONDS (60) each"
	@echo "  dist            the release packages and SHA256SUMS in dist/"
	@echo "  clean-web       remove WEB_BUILD"
	@echo "  clean           remove every build folder and dist/"
	@echo "  help            this list"

build:
	cmake -S . -B $(BUILD) -DROVARANK_REQUIRE_TESTS=$(REQUIRE_TESTS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	examples/make-sample-season.sh $(BUILD)/sample-season
	cd $(BUILD)/sample-season && ../rovarank

# The program builds without GoogleTest, the tests do not: make test asks for it.
test: REQUIRE_TESTS = ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# rovarank.exe and the test suite cross-built with MinGW-w64; the tests run
# under Wine, in a prefix of the build's own ($(WINDOWS_BUILD)/wine-prefix,
# readied by the build), and compare the two builds' reports on the same
# seasons.
build-windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: build
	$(MAKE) build-windows WINDOWS_CMAKE_FLAGS="-DROVARANK_LINUX_PROGRAM=$(abspath $(BUILD))/rovarank"
	cd $(WINDOWS_BUILD) && WINEDEBUG=-all ctest --output-on-failure -j $(JOBS)

# The web page as one file, $(WEB_BUILD)/rovarank.html, and as the files of
# $(WEB_BUILD)/site/, built for WebAssembly; its tests run the test suite
# under Node's WASI and the page in headless Chromium against the Linux
# program.  WEB_PORT is where web-serve listens on 127.0.0.1; web-screenshot
# writes its six screenshots into SCREENSHOTS.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
SCREENSHOTS ?= docs
WEB_TEST = cd web && ROVARANK_LINUX=$(abspath $(BUILD))/rovarank \
    ROVARANK_SITE=$(abspath $(WEB_BUILD))/site ROVARANK_PAGE=$(abspath $(WEB_BUILD))/rovarank.html

.PHONY: web web-serve web-deps test-web bench-web web-screenshot clean-web

web:
	cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
	    -DCMAKE_BUILD_TYPE=MinSizeRel $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS) --target rovarank_site
	@echo "rovarank.wasm: $$(wc -c <$(WEB_BUILD)/site/rovarank.wasm) bytes," \
	    "$$(gzip -9 -c $(WEB_BUILD)/site/rovarank.wasm | wc -c) gzipped;" \
	    "rovarank.html: $$(wc -c <$(WEB_BUILD)/rovarank.html) bytes"

web-serve: web
	node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

web-deps:
	cd web && npm ci --no-audit --no-fund --ignore-scripts

test-web: web build web-deps
	cmake --build $(WEB_BUILD) -j $(JOBS)
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(WEB_TEST) node --test test/browser.test.mjs test/results-page.test.mjs

bench-web: web build web-deps
	$(WEB_TEST) node test/bench.mjs

web-screenshot: web build web-deps
	mkdir -p $(SCREENSHOTS)
	$(WEB_TEST) ROVARANK_SCREENSHOTS=$(abspath $(SCREENSHOTS)) \
	    node --test --test-name-pattern='^screenshots' test/browser.test.mjs

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)

# Times rovarank against the I/O floor on generated seasons; see bench/run.sh.
bench:
	bench/run.sh

# Times rovarank.exe against the Win32 I/O floor under Wine, the report to a
# file and to NUL; see bench/run-windows.sh.
bench-windows:
	bench/run-windows.sh

# The three fuzz targets run at once, each for FUZZ_SECONDS: the season's
# on the seeds of fuzz/corpus/, the rules' on those of fuzz/corpus/rules/,
# the entrant list's on those of fuzz/corpus/lists/.  Each corpus grows in
# a copy, so the seeds in the repository stay as they are; inputs that fail
# land in FUZZ_ARTIFACTS (the rules' named rules-..., the list's list-...).
# Each target writes to its own log in FUZZ_LOGS; the last line of each is
# shown, and the last 60 lines of one that failed.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DROVARANK_FUZZ=ON -DROVARANK_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	rm -rf $(FUZZ_CORPUS) $(FUZZ_RULES_CORPUS) $(FUZZ_LIST_CORPUS) $(FUZZ_LOGS)
	mkdir -p $(FUZZ_CORPUS) $(FUZZ_RULES_CORPUS) $(FUZZ_LIST_CORPUS) $(FUZZ_ARTIFACTS) $(FUZZ_LOGS)
	find fuzz/corpus -maxdepth 1 -type f -exec cp {} $(FUZZ_CORPUS)/ ';'
	cp fuzz/corpus/rules/* $(FUZZ_RULES_CORPUS)/
	cp fuzz/corpus/lists/* $(FUZZ_LIST_CORPUS)/
	$(FUZZ_BUILD)/fuzz/rovarank_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(abspath $(FUZZ_ARTIFACTS))/ $(abspath $(FUZZ_CORPUS)) \
	    >$(FUZZ_LOGS)/season.log 2>&1 & season=$$!; \
	$(FUZZ_BUILD)/fuzz/rovarank_list_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(abspath $(FUZZ_ARTIFACTS))/list- $(abspath $(FUZZ_LIST_CORPUS)) \
	    >$(FUZZ_LOGS)/list.log 2>&1 & list=$$!; \
	$(FUZZ_BUILD)/fuzz/rovarank_rules_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(abspath $(FUZZ_ARTIFACTS))/rules- $(abspath $(FUZZ_RULES_CORPUS)) \
	    >$(FUZZ_LOGS)/rules.log 2>&1; rules=$$?; wait $$season; season=$$?; wait $$list; list=$$?; \
	for target in season:$$season rules:$$rules list:$$list; do \
	    echo "== $${target%:*} fuzzer"; \
	    tail -n $$([ $${target#*:} -eq 0 ] && echo 1 || echo 60) $(FUZZ_LOGS)/$${target%:*}.log; \
	done; \
	[ $$season -eq 0 ] && [ $$rules -eq 0 ] && [ $$list -eq 0 ]

# The release packages and SHA256SUMS in dist/, built in build-dist/.
dist:
	JOBS=$(JOBS) packaging/make-dist.sh

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) build-bench build-bench-windows build-dist dist
