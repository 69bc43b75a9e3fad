# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps test-deps configure build test test-release bench fuzz run install package clean

all: build

# `make run` installs only what running needs; the tests also need their desktops.
deps:
	@scripts/install-deps run

test-deps:
	@scripts/install-deps test

# TESTS=OFF builds the program alone, with only what running needs installed.
TESTS ?= ON
configure: $(if $(filter ON,$(TESTS)),test-deps,deps)
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DLULLWICK_BUILD_TESTS=$(TESTS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same on another Debian release, in a chroot kept under /var/cache/lullwick-releases.
RELEASE ?= trixie
test-release:
	@scripts/test-release $(RELEASE) $(JOBS)

bench: test-deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DLULLWICK_BUILD_TESTS=OFF -DLULLWICK_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@scripts/run-benchmarks $(BUILD)-bench

fuzz: deps
	@scripts/install-deps fuzz
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DLULLWICK_CORE_ONLY=ON -DLULLWICK_BUILD_TESTS=OFF -DLULLWICK_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@scripts/run-fuzzers $(BUILD)-fuzz $(FUZZ_SECONDS)

# Starts Lullwick on this desktop, or on a private headless one when there is no display.
run:
	@$(MAKE) --no-print-directory build TESTS=OFF
	@scripts/permit-on-kde $(BUILD)/app/lullwick
	@scripts/install-gnome-extension $(BUILD)
	@if [ -n "$${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then \
		QT_QPA_PLATFORM=xcb $(BUILD)/app/lullwick; \
	else \
		scripts/run-headless $(BUILD)/app/lullwick; \
	fi

# PREFIX=/usr/local by default; DESTDIR stages the files for a package.
PREFIX ?= /usr/local
install:
	@$(MAKE) --no-print-directory build TESTS=OFF
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package (lullwick_VERSION_ARCH.deb) in the build folder; its dependencies are
# computed from the libraries the program links.
package:
	@scripts/install-deps package
	@$(MAKE) --no-print-directory build TESTS=OFF
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
