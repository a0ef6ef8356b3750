#!/usr/bin/env bash
# Builds Tavrin from a fresh clone and starts it, or builds it and runs every test. Installs
# the packages the build needs with apt-get when run as root.
#   ./build.sh start   build the engine and run it in the current directory
#   ./build.sh test    build everything and run all tests
#   ./build.sh deps    only install what is missing
# TAVRIN_BUILD_DIR (default: build), TAVRIN_CMAKE_ARGS and TAVRIN_CTEST_ARGS adjust a build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TAVRIN_BUILD_DIR:-$root/build}"
read -r -a cmake_args <<<"${TAVRIN_CMAKE_ARGS:-}"
read -r -a ctest_args <<<"${TAVRIN_CTEST_ARGS:-}"
jobs="$(nproc 2>/dev/null || echo 4)"

# Keeps standard output for the engine alone, so a front end may start it through this script.
exec 3>&1 1>&2

missing_packages() {
    command -v cmake >/dev/null || echo cmake
    command -v g++ >/dev/null || echo g++
    command -v make >/dev/null || command -v ninja >/dev/null || echo make
    [[ -f /usr/include/gtest/gtest.h ]] || echo libgtest-dev
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages)
    ((${#missing[@]} == 0)) && return 0
    if ((EUID != 0)); then
        echo "build.sh: missing packages: ${missing[*]}" >&2
        echo "build.sh: run as root, or install them: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "build.sh: installing ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

configure() {
    local generator=()
    if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}"
}

case "${1:-}" in
deps)
    install_missing
    ;;
start)
    install_missing
    configure
    cmake --build "$build" --parallel "$jobs" --target tavrin
    exec "$build/tavrin" 1>&3 3>&-
    ;;
test)
    install_missing
    configure
    cmake --build "$build" --parallel "$jobs"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 \
        "${ctest_args[@]}" 1>&3
    ;;
*)
    echo "usage: $0 start|test|deps" >&2
    exit 2
    ;;
esac
