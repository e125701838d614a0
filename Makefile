# Everything a fresh machine needs, in two commands: `make demo` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all test demo bench fuzz clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Packs the sample document behind the viewer and opens it.
demo: all
	$(BUILD)/selfdoc pack docs/sample.txt -o $(BUILD)/sample
	$(BUILD)/sample

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-bench
