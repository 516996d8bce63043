# The two commands a new user needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build run test format-check sanitize-build install clean bench bench-headless bench-journeys fuzz deploy-check

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program; a first run gets an example site list in the program folder.
run: build
	@test -e $(BUILD)/links.txt || cp examples/links.txt $(BUILD)/links.txt
	$(BUILD)/vantrel

XVFB = xvfb-run -a -s "-screen 0 1600x1200x24"

# Every test against the real build, then the fast tests again built with AddressSanitizer
# and UndefinedBehaviorSanitizer: any report fails the run.
test: format-check build sanitize-build
	$(XVFB) ctest --test-dir $(BUILD) --output-on-failure --timeout 600
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    $(XVFB) ctest --test-dir $(BUILD)-asan -L fast --output-on-failure --timeout 600

# The cluster manifests as the API server takes them, and their pods as the Pod Security level
# `restricted` asks (deploy/check-manifest says what is checked). MANIFEST=FILE checks another
# manifest so. (`make test` runs it among the tests.)
MANIFEST ?= deploy/job.yaml deploy/merge-job.yaml
deploy-check: bootstrap
	deploy/check-manifest --restricted $(MANIFEST)

# Every C++ file as .clang-format lays it out: a file it would change fails the run.
format-check: bootstrap
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

sanitize-build: bootstrap
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_WERROR=ON -DVANTREL_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS) --target fast_tests

# Whole-process figures side by side with a reference program (bench/results.md), then the
# headless run side by side with headless chromium driven by chromedriver
# (bench/results-headless.md). Debian's python3, which has Debian's selenium.
bench: build
	@scripts/bootstrap --bench
	cmake --build $(BUILD) -j $(JOBS) --target bench_reference bench_inprocess
	$(XVFB) /usr/bin/python3 bench/run.py
	/usr/bin/python3 bench/headless.py

bench-headless: build
	@scripts/bootstrap --bench
	/usr/bin/python3 bench/headless.py

# Journeys: checkout.json through bench_shop by VanTrel and by @puppeteer/replay on headless
# chromium, 1 and 10 users side by side, then VanTrel's 300 s truth run against the shop's
# counts (bench/results-journeys.md). The peer's npm packages come from its lock file.
bench-journeys: build
	@scripts/bootstrap --bench
	cmake --build $(BUILD) -j $(JOBS) --target bench_shop
	BUILD=$(BUILD) /usr/bin/python3 bench/journeys.py
	BUILD=$(BUILD) /usr/bin/python3 bench/journeys.py --truth

# Fuzzes the site list reader, the settings store and the results reader for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 120
fuzz: bootstrap
	@scripts/bootstrap --fuzz
	CXX=clang++ CC=clang cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_sitelist fuzz_store fuzz_results
	mkdir -p $(BUILD)-fuzz/corpus/sitelist $(BUILD)-fuzz/corpus/store $(BUILD)-fuzz/corpus/results
	cp examples/links.txt $(BUILD)-fuzz/corpus/sitelist/
	cp examples/results.csv $(BUILD)-fuzz/corpus/results/
	QT_QPA_PLATFORM=offscreen $(BUILD)-fuzz/fuzz/fuzz_sitelist -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=5 -rss_limit_mb=2048 $(BUILD)-fuzz/corpus/sitelist
	QT_QPA_PLATFORM=offscreen $(BUILD)-fuzz/fuzz/fuzz_store -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=5 -rss_limit_mb=2048 $(BUILD)-fuzz/corpus/store
	$(BUILD)-fuzz/fuzz/fuzz_results -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=5 -rss_limit_mb=2048 $(BUILD)-fuzz/corpus/results

# Installs into PREFIX (by default your own ~/.local): the program folder, where snapshots
# and the site list live, is PREFIX/lib/vantrel and must be writable by you.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
