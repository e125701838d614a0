# A bare `make` builds the programs, and `make install` installs them; neither builds a test nor
# needs GoogleTest. `make test` builds the tests too (TESTS=ON). On a fresh machine, `make demo`
# and `make test` first install the Debian packages they need when any is missing
# (scripts/install-packages); `make setup` does only that.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
# ON turns warnings into errors (CI builds with it).
WERROR ?= OFF
# ON builds the tests as well (make test sets it).
TESTS ?= OFF
# Where `make install` puts selfdoc: $(DESTDIR)$(PREFIX)/bin, lib/selfdoc, share/man, share/doc,
# share/bash-completion and share/zsh.
PREFIX ?= /usr/local
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*.cpp)))

.PHONY: all install uninstall deb dist test demo bench fuzz clean setup setup-build setup-deb

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFDOC_WERROR=$(WERROR) \
	  -DSELFDOC_TESTS=$(TESTS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The same as `cmake --install --strip`, which also takes DESTDIR: the programs stripped.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes what the last `make install` from $(BUILD) installed, and the folders it made that are
# left empty.
uninstall:
	cmake --build $(BUILD) --target uninstall

# $(BUILD)/selfdoc_VERSION_ARCH.deb, which installs to /usr.
deb: setup-deb
	$(MAKE) --no-print-directory all
	cd $(BUILD) && cpack

# $(BUILD)/selfdoc-VERSION.tar.gz: the source, the files git tracks and nothing else.
dist:
	scripts/dist $(BUILD)

# The Debian packages: for building only, for the Debian package, and for the tests too (installed
# when missing).
setup-build:
	scripts/install-packages build

setup-deb:
	scripts/install-packages deb

setup:
	scripts/install-packages test

# The tests, then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test: setup
	$(MAKE) --no-print-directory all TESTS=ON
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFDOC_SANITIZE=ON -DSELFDOC_WERROR=$(WERROR) \
	  -DSELFDOC_TESTS=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, on a fresh copy of its seed corpus (fuzz/corpus/TARGET).
# A crash stops the run and leaves its input in $(FUZZ_BUILD)/TARGET-crash-*.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSELFDOC_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	set -e; for target in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ_BUILD)/corpus/$$target; mkdir -p $(FUZZ_BUILD)/corpus; \
	  cp -r fuzz/corpus/$$target $(FUZZ_BUILD)/corpus/$$target; \
	  $(FUZZ_BUILD)/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$target- -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$target; \
	done

# The microbenchmarks and the whole-process comparisons with less and grep, in one table
# (also left in $(BENCH_BUILD)/bench-results.md).
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSELFDOC_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	python3 bench/compare.py $(BENCH_BUILD)

# Lays out the sample document (Markdown), packs it behind the viewer and opens it.
demo: setup-build
	$(MAKE) --no-print-directory all
	$(BUILD)/selfdoc pack docs/sample.md -o $(BUILD)/sample
	$(BUILD)/sample

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
