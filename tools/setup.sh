#!/usr/bin/env bash
# Installs what Solvane needs on Debian 12, builds it, and then either starts the
# standalone application (`app`) or runs every test (`test`).
#   tools/setup.sh app     build and start the application
#   tools/setup.sh test    build and run all tests, then the engine tests under ASan/UBSan
#                          and built with Clang, and with the hot loops' narrower versions
#   tools/setup.sh build   build only
#   tools/setup.sh bench   also install the peer plug-ins and lilv, build, and run the peer benchmark
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
mode=${1:-build}
build=${SOLVANE_BUILD_DIR:-$here/build}

packages=(
    build-essential clang cmake ninja-build ccache pkg-config git
    juce-modules-source libgtest-dev libgmock-dev
    libasound2-dev libjack-jackd2-dev jackd2 libcurl4-openssl-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxcomposite-dev libxext-dev libgl1-mesa-dev libegl-dev libgtk-3-dev
    libflac-dev libogg-dev libvorbis-dev libwebp-dev libjpeg-dev libsndfile1-dev
    xvfb xauth xdotool imagemagick mesa-utils openssl
    liblilv-dev lv2-dev valgrind
)
# The two peer plug-ins of the peer benchmark; not needed to build or test.
if [ "$mode" = bench ]; then
    packages+=(dragonfly-reverb-lv2 guitarix-lv2)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs=${SOLVANE_JOBS:-$(nproc)}

configure_and_build() { # dir, extra cmake args...
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    else
        cmake -S "$here" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs"
}

# The standalone program's tests play through JACK: unless a server already runs, start one
# with the dummy driver (no sound card needed) and stop it again when the script ends.
jackd_pid=""
jack_running() { JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; }
stop_test_jackd() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
        jackd_pid=""
    fi
}
start_test_jackd() {
    jack_running && return 0
    jackd --no-realtime -d dummy -r 48000 -p 256 >"$build/jackd.log" 2>&1 &
    jackd_pid=$!
    trap stop_test_jackd EXIT
    for _ in $(seq 50); do
        jack_running && return 0
        sleep 0.2
    done
    echo "jackd did not start (see $build/jackd.log)" >&2
    return 1
}

case "$mode" in
    build)
        configure_and_build "$build"
        ;;
    bench)
        configure_and_build "$build"
        "$build/bench/peer/peer_bench"
        ;;
    app)
        configure_and_build "$build"
        exec "$here/tools/start-app.sh" "$build"
        ;;
    test)
        configure_and_build "$build"
        # Several checkouts on one machine share the JACK server and the display: one test run
        # at a time.
        exec 9>"${TMPDIR:-/tmp}/solvane-tests.lock"
        flock 9
        start_test_jackd
        (cd "$build" && ctest --output-on-failure -j "$jobs")
        stop_test_jackd
        flock -u 9
        # The DSP once more under AddressSanitizer and UndefinedBehaviorSanitizer.
        configure_and_build "$build-asan" -DSOLVANE_ENGINE_ONLY=ON -DSOLVANE_SANITIZE=ON
        (cd "$build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --output-on-failure -j "$jobs")
        # And built with Clang: the same tests, the same golden bits.
        (export CC=clang CXX=clang++ && configure_and_build "$build-clang" -DSOLVANE_ENGINE_ONLY=ON)
        (cd "$build-clang" && ctest --output-on-failure -j "$jobs")
        # The main builds run the widest vector version of the hot loops that the CPU has;
        # the baseline and the AVX2 versions must give the same bits too.
        for version in none avx2; do
            configure_and_build "$build-$version" -DSOLVANE_ENGINE_ONLY=ON -DSOLVANE_DISPATCH=$version
            (cd "$build-$version" && ctest --output-on-failure -j "$jobs")
        done
        ;;
    *)
        echo "usage: $0 app|test|build|bench" >&2
        exit 2
        ;;
esac
