#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
# With --dev also what the benchmarks and the by-hand checks use (Google Benchmark, Lua, a
# virtual X server, PDF to PNG), with --fuzz clang's sanitizer and libFuzzer runtime. clang
# itself is always there: the test run compiles the fuzz targets' sources with it.
# Quiet and quick when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang ccache pkg-config
  libgtest-dev libgmock-dev
  xvfb xauth openbox libxtst-dev  # X-server tests: a window manager and real input
  xdotool python3-xlib  # the acceptance test: keys and text typed, the X server read
  gdb  # the acceptance test: the thread stacks of a program that stopped answering
  libicu-dev zlib1g-dev libjpeg-dev libpng-dev libsqlite3-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  fonts-dejavu-extra fonts-droid-fallback fonts-urw-base35  # fallback faces: math, CJK; CFF faces
  fonts-wqy-microhei  # a font collection (.ttc) of two faces
  qt6-base-dev libgl-dev libcups2-dev libxlsxwriter-dev libdeflate-dev libxcb1-dev qt6-translations-l10n
  python3-openpyxl python3-pil  # openpyxl reads pictures back only with PIL
  qpdf poppler-utils unrtf xclip
  cups-daemon cups-client cups-filters
  locales  # the users' locale, ru_RU.UTF-8, and he_IL.UTF-8 (right to left), generated below
)
if [ "${1:-}" = "--dev" ]; then
  packages+=(libbenchmark-dev liblua5.4-dev duktape-dev libxml2-dev poppler-utils libqt6sql6-sqlite libpoppler-cpp-dev libkreport3-dev libcairo2-dev)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(libclang-rt-dev)  # scripts/fuzz.sh: libFuzzer with ASan and UBSan
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The program's users run it under ru_RU.UTF-8 (decimal comma); the acceptance test does too.
# The right-to-left test of the controls on X runs under he_IL.UTF-8.
generate_locale() {
  local name
  for name in ru_RU he_IL; do
    locale -a 2>/dev/null | grep -qix "$name\.utf-\?8" && continue
    echo "Generating the locale $name.UTF-8"
    $SUDO localedef -i "$name" -f UTF-8 "$name.UTF-8"
  done
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  generate_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
generate_locale
