#!/usr/bin/env bash
# One command for each set-up path on a fresh Debian 12 machine:
#   ./build.sh run    install what is needed, build, run the main job (embedded)
#   ./build.sh test   install what is needed, build, run the whole test suite
#                     (in parallel; RENDO_TEST_JOBS sets how many tests at once)
#   ./build.sh package  build the Debian package (build/package/*.deb), checked by lintian
#   ./build.sh sanitize  build with AddressSanitizer and UndefinedBehaviorSanitizer
#                     (clang, build-sanitize/) and run the whole test suite
#   ./build.sh format-check  check that every tracked C++ file is formatted as
#                     .clang-format says (clang-format --dry-run --Werror)
#   ./build.sh fuzz   build the fuzzers (clang, build-fuzz/) and run each for
#                     RENDO_FUZZ_SECONDS (default 60) over its corpus
# Further commands: ./build.sh build | ./build.sh deps
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${RENDO_BUILD_DIR:-$here/build}"

packages=(
    build-essential cmake ninja-build pkg-config
    libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-server firebird3.0-utils
    libxml2-dev libsodium-dev libboost-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-translations-l10n fonts-noto-cjk libx11-dev
    xvfb openbox xauth x11-utils imagemagick poppler-utils xdotool
)

# Only the package command needs these.
package_tools=(lintian)
# Only the sanitize and fuzz commands need these (clang, its sanitizer and
# libFuzzer runtimes, and the symbolizer that names the lines of a report).
sanitize_tools=(clang libclang-rt-14-dev llvm-14)
# Only the format check needs this.
format_tools=(clang-format git)

say() { printf '%s\n' "$*" >&2; }

# Installs the Debian packages named, or the project's list.
install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    local missing=()
    local p
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "Installing: ${missing[*]}"
    local run=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            run=(sudo)
        else
            say "These Debian packages are missing: ${missing[*]}"
            say "Run this script as root, or install them with apt-get as an administrator, then run it again."
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${run[@]}" apt-get update -qq
    # The server package must not start a system-wide Firebird service: the
    # project runs its own, on its own port, when the tests need one.
    "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds everything, or only the named targets (and what they need).
configure_and_build() {
    local werror=OFF
    [ "${RENDO_WERROR:-0}" = "1" ] && werror=ON
    # Installed programs live under /usr, as Debian lays software out (the
    # package is built from this folder).
    cmake -S "$here" -B "$build_dir" -G Ninja -DRENDO_WERROR="$werror" \
        -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    local targets=()
    local t
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
}

# The main job on the embedded default: on first start a sample installation
# of the accounting product is built in the user's data folder (stand-alone,
# embedded Firebird). With a display the wizard opens on it; without one the
# individual's sample dataset is exported to an intermediate file with the
# command-line export.
run_main_job() {
    local bin="$build_dir/bin"
    local common="${RENDO_COMMON_APPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}"
    local data="$common/holmenzaimu"
    # The sample product's registry lies in the sample's data folder; the
    # machine's own registry file (/etc/soranis-rendo/hklm.ini) is left alone.
    export RENDO_REGISTRY="${RENDO_REGISTRY:-$data/hklm.ini}"
    # The sample's share folder counts as a network share (shared data).
    export RENDO_MOUNTINFO="${RENDO_MOUNTINFO:-$data/mountinfo}"
    "$bin/rendo-sample" --data-dir "$data" --registry "$RENDO_REGISTRY"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        say "Opening the wizard (log on as operator 12, password tanto; 99/kanri is the administrator)."
        "$bin/soranis-rendo"
        return
    fi
    say "No display: running the command-line export instead of the wizard."
    local docs
    docs="$(xdg-user-dir DOCUMENTS 2>/dev/null || true)"
    [ -n "$docs" ] && [ -d "$docs" ] || docs="$HOME"
    local output="$docs/holmenzaimu/st14-yamada-2024.xml"
    mkdir -p "$(dirname "$output")"
    say "Exporting the sample individual's dataset (data-list number 1) as operator 12:"
    RENDO_PASSWORD=tanto "$bin/soranis-rendo" --export --operator 12 --data-no 1 \
        --output "$output" --summary
    say ""
    say "The program reads the sample product's registry file named by RENDO_REGISTRY."
    say "To export again from this shell:"
    say "  export RENDO_REGISTRY=$(printf '%q' "$RENDO_REGISTRY")"
    say "  RENDO_PASSWORD=tanto $(printf '%q' "$bin/soranis-rendo") --export --operator 12 --data-no 1 --output $(printf '%q' "$output") --summary"
}

# The sanitizers' settings for every program the tests run: any report ends
# the program with an error. Leaks inside the libraries the project uses (the
# Firebird engine, Qt, fontconfig) are theirs and are left out.
# intercept_tls_get_addr=0: the runtime of clang 14 takes a dynamic TLS block
# that happens to start 16 bytes into a page for the header of a glibc older
# than 2.25 and reads a range from before it; LeakSanitizer's tracer then
# dies at exit ("Tracer caught signal 11") and fails a test that passed (by
# chance: three programs that opened databases in one run of the suite).
# Without the interceptor the leak check does not scan dynamic TLS blocks.
sanitizer_environment() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:check_initialization_order=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$here/tests/support/lsan-suppressions.txt:print_suppressions=0"
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
}

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own.
run_sanitized_suite() {
    local dir="${RENDO_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DRENDO_SANITIZE=address,undefined -DRENDO_BUILD_BENCH=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    # The build runs some of its programs (the Firebird root is made by one).
    sanitizer_environment
    cmake --build "$dir" -j "$(nproc)"
    cd "$dir"
    # The sanitized programs run a few times slower: longer limits, and the
    # same number of tests at once as the plain suite.
    ctest --output-on-failure --timeout 1800 -j "${RENDO_TEST_JOBS:-$(($(nproc) + 1))}"
}

# The libFuzzer harnesses of tests/fuzz, each run for a set time over its seed
# corpus (tests/fuzz/corpus/NAME); what a run adds to the corpus stays in the
# build folder, and an input that breaks a harness goes to fuzz/findings/.
run_fuzzers() {
    local dir="${RENDO_FUZZ_BUILD_DIR:-$here/build-fuzz}"
    local seconds="${RENDO_FUZZ_SECONDS:-60}"
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DRENDO_SANITIZE=address,undefined -DRENDO_FUZZ=ON -DRENDO_BUILD_BENCH=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    sanitizer_environment
    cmake --build "$dir" -j "$(nproc)" --target rendo_fuzzers
    local failed=() seeds name log runs
    mkdir -p "$dir/fuzz/findings"
    for seeds in "$here"/tests/fuzz/corpus/*/; do
        name="$(basename "$seeds")"
        log="$dir/fuzz/$name.log"
        mkdir -p "$dir/fuzz/corpus/$name"
        if "$dir/bin/rendo-fuzz-$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$dir/fuzz/findings/$name-" \
            "$dir/fuzz/corpus/$name" "$seeds" >"$log" 2>&1; then
            runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
            say "fuzz $name: ${runs:-?} runs in $seconds s, nothing found"
        else
            failed+=("$name")
            say "fuzz $name: FOUND A FAULT (input in $dir/fuzz/findings/, log $log):"
            grep -A30 -m1 -E '^(==[0-9]+==ERROR|property broken|.*runtime error)' "$log" >&2 || tail -40 "$log" >&2
        fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
        say "The fuzzers found faults: ${failed[*]}"
        return 1
    fi
}

# Every C++ file that git tracks, as .clang-format lays it out; the files that
# differ are named with the lines clang-format would change.
check_format() {
    cd "$here"
    local files=() log
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
    log="$(mktemp)"
    if ! clang-format --dry-run --Werror "${files[@]}" 2>"$log"; then
        say "These files are not formatted as .clang-format says (clang-format -i FILE):"
        grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$log" | cut -d: -f1 | sort -u >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
    say "Format: ${#files[@]} C++ files as .clang-format says."
}

# The .deb of the build (CPack), checked by lintian: any error stops.
build_package() {
    rm -f "$build_dir"/package/*.deb
    (cd "$build_dir" && cpack -G DEB >/dev/null)
    local deb
    deb="$(ls "$build_dir"/package/*.deb)"
    say "Checking $deb with lintian:"
    # Warnings are shown; an error fails the build.
    lintian --fail-on error --no-tag-display-limit "$deb" >&2
    say "Package: $deb"
    say "Install it with: apt-get install $(printf '%q' "$deb")"
}

case "${1:-}" in
    deps)
        install_packages
        ;;
    build)
        install_packages
        configure_and_build
        ;;
    run)
        install_packages
        # Only what the main job needs; the tests and benchmarks are built by
        # ./build.sh test.
        configure_and_build soranis-rendo rendo-sample rendo-server
        run_main_job
        ;;
    test)
        install_packages
        configure_and_build
        cd "$build_dir"
        # Most tests wait on a database, a server or a child program more than
        # they compute: one more test than there are cores keeps the cores busy.
        # Tests that truly share something say so with a RESOURCE_LOCK.
        ctest --output-on-failure --timeout 900 -j "${RENDO_TEST_JOBS:-$(($(nproc) + 1))}"
        ;;
    sanitize)
        install_packages
        install_packages "${sanitize_tools[@]}"
        run_sanitized_suite
        ;;
    format-check)
        install_packages "${format_tools[@]}"
        check_format
        ;;
    fuzz)
        install_packages
        install_packages "${sanitize_tools[@]}"
        run_fuzzers
        ;;
    package)
        install_packages
        install_packages "${package_tools[@]}"
        configure_and_build
        build_package
        ;;
    *)
        say "usage: ./build.sh run | test | package | sanitize | fuzz | format-check | build | deps"
        exit 2
        ;;
esac
