# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps deps-test configure configure-tests build program run install package test test-sanitize clean format check-format check-layers check-docs

all: build

# What the program needs to build and run (scripts/deps.txt); deps-test adds what the tests, the
# benchmarks and the package's checks need (scripts/deps-test.txt).
deps:
	scripts/install-deps

deps-test:
	scripts/install-deps --test

# The sanitizer build lives beside the normal one.
ASAN_BUILD ?= build-asan
# `make test WERROR=ON` (as CI runs it) makes a compiler warning stop the build; the setting stays
# in the build folder until given again.
ifdef WERROR
OPTIONS += -DROLVEK_WERROR=$(WERROR)
endif

# A build folder made for the program alone leaves the tests and benchmarks out, and with them the
# packages only they need; `make build` and `make test` turn them on.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
		cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROLVEK_BUILD_TESTS=OFF $(OPTIONS); \
	elif [ -n "$(OPTIONS)" ]; then cmake $(BUILD) $(OPTIONS); fi

configure-tests: deps-test
	@if [ ! -f $(BUILD)/build.ninja ]; then \
		cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROLVEK_BUILD_TESTS=ON $(OPTIONS); \
	elif [ -n "$(OPTIONS)" ] || ! grep -q '^ROLVEK_BUILD_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt; then \
		cmake $(BUILD) -DROLVEK_BUILD_TESTS=ON $(OPTIONS); fi

build: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

# What the program needs to run: the executable, the updater and the program folder; no test.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target program

run: program
	$(BUILD)/bin/rolvek

# `make install [PREFIX=/usr] [DESTDIR=/tmp/stage]`: the program, its files and its desktop entry.
PREFIX ?= /usr/local
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, rolvek_<version>_<arch>.deb in $(BUILD)/package/.
package: program
	cd $(BUILD) && cpack -G DEB

test: build
	scripts/run-tests $(BUILD)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; a report from any process
# the tests start fails it.
test-sanitize: deps-test
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then \
		cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROLVEK_SANITIZE=ON $(OPTIONS); \
	elif [ -n "$(OPTIONS)" ]; then cmake $(ASAN_BUILD) $(OPTIONS); fi
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	tests/sanitize/run $(ASAN_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

format:
	scripts/format

check-format: deps-test
	scripts/format --check

check-layers:
	scripts/check-layers

check-docs:
	scripts/check-docs
