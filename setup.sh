#!/usr/bin/env bash
# Set-up, build, run and test Kelvadore on Debian.
#   bash setup.sh run    install what is missing, build the game, start it
#   bash setup.sh test   install what is missing, build the normal and the
#                        sanitizer configuration and run every test in both
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config git locales
          libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
          zlib1g-dev libbz2-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
          otf2bdf fonts-dejavu-core liblua5.4-dev libboost-graph-dev)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# The tests check that number texts stay independent of a user's locale; they
# need one locale whose decimal separator is not ".".
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: no de_DE locale, locale tests will be skipped"
  fi
}

jobs() { nproc 2>/dev/null || echo 4; }

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

build() { # dir, extra cmake args...
  configure "$@"
  cmake --build "$1" -j "$(jobs)"
}

run_tests() { # dir
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest --test-dir "$1" -j "$(jobs)" --output-on-failure --timeout 600
}

case "${1:-}" in
  run)
    install_missing
    # only the program and the files it reads: the tests, fuzz replays and
    # benchmarks are built by "bash setup.sh test"
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/release -j "$(jobs)" --target kel_game
    shift
    # the demo pakset the build writes beside the program
    exec build/release/kelvadore -objects pak.demo/ "$@"
    ;;
  test)
    install_missing
    ensure_test_locale
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON
    run_tests build/release
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON -DKEL_WERROR=ON -DKEL_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize
    ;;
  *)
    echo "usage: bash setup.sh run|test" >&2
    exit 2
    ;;
esac
