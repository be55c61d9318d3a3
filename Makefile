# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean format check-format check-layers

all: build

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
		cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/rolvek

test: build
	scripts/run-tests $(BUILD)

clean:
	rm -rf $(BUILD)

format:
	scripts/format

check-format: deps
	scripts/format --check

check-layers:
	scripts/check-layers
