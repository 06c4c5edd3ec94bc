# Tagloom: `make run` starts the program, `make test` builds everything and runs every test.
# Both install what is missing first (as root on Debian 12), so they work on a fresh machine.
# `make cli` builds the optimised tagloom-link alone; `make install` installs it under
# PREFIX (and DESTDIR); `make package` makes the .deb and the Windows .zip.

WIN32_BUILD := build/win32
CLI_BUILD   := build/cli
PACKAGES    := build/packages
WINE_PREFIX := $(CURDIR)/$(WIN32_BUILD)/wineprefix
SESSION     := scripts/wine-session.sh --prefix $(WINE_PREFIX)
PREFIX      ?= /usr/local

.PHONY: all setup native win32 bench-build test test-native test-win32 run bench fuzz clean
.PHONY: setup-cli cli install uninstall package test-packages

all: native win32

setup:
	@scripts/setup.sh

setup-cli:
	@scripts/setup.sh cli

native: setup
	cmake --preset native >/dev/null
	cmake --build --preset native

win32: setup
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

cli: setup-cli
	cmake --preset cli >/dev/null
	cmake --build --preset cli

install: cli
	DESTDIR="$(DESTDIR)" cmake --install $(CLI_BUILD) --prefix "$(PREFIX)"

uninstall: cli
	@DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(CLI_BUILD) "$(PREFIX)"

package: setup cli win32
	rm -rf $(PACKAGES)
	cpack --config $(CLI_BUILD)/CPackConfig.cmake -B $(PACKAGES)
	cpack --config $(WIN32_BUILD)/CPackConfig.cmake -B $(PACKAGES)
	@rm -rf $(PACKAGES)/_CPack_Packages
	@ls -l $(PACKAGES)

bench-build: setup
	cmake --preset bench >/dev/null
	cmake --build --preset bench

test: native win32 package
	ctest --preset native
	$(SESSION) ctest --preset win32
	$(TEST_PACKAGES)

test-native: native
	ctest --preset native

test-win32: win32
	$(SESSION) ctest --preset win32

# The install rules, the .deb and the .zip, each tried as its user would.
define TEST_PACKAGES
scripts/test-install.sh $(CLI_BUILD)
scripts/test-deb.sh $(PACKAGES)/tagloom-link_*.deb
scripts/test-zip.sh $(PACKAGES)/tagloom-*-win32.zip $(WINE_PREFIX)
endef

test-packages: package
	$(TEST_PACKAGES)

run: win32
	@scripts/run.sh $(WIN32_BUILD)/tagloom.exe

bench: bench-build win32
	@scripts/bench.sh

# `make fuzz` runs each fuzz target of tests/fuzz with libFuzzer for FUZZ_SECONDS seconds
# (clang, with AddressSanitizer and UndefinedBehaviorSanitizer); see scripts/fuzz.sh.
FUZZ_SECONDS ?= 60
FUZZ_BUILD   := build/fuzz
FUZZ_TARGETS := LinkEngineFuzz TableFileFuzz HtmlScannerFuzz

fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DTAGLOOM_SANITIZE=ON -DTAGLOOM_FUZZ=ON -DTAGLOOM_TESTS=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j2 --target $(FUZZ_TARGETS)
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
