# Convenience targets over CMake; `make demo` and `make test` are the two
# commands of the README.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all build demo test bench clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	examples/make-sample-season.sh $(BUILD)/sample-season
	cd $(BUILD)/sample-season && ../rovarank

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Times rovarank against the I/O floor on generated seasons; see bench/run.sh.
bench:
	bench/run.sh

clean:
	rm -rf $(BUILD)
