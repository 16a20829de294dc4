#!/usr/bin/env bash
# Installs the Debian packages that the project needs, when they are missing.
# Sourced by scripts/test and scripts/run.

ZENTOR_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-serialport-dev qtkeychain-qt6-dev libgl-dev qt6-translations-l10n locales
  libbenchmark-dev
  libsqlite3-dev
  zlib1g-dev
  dbus-daemon
  xvfb xauth
  fonts-dejavu-core libzint-dev libzxing-dev
)
# Only for the fuzz targets (fuzz/, -DZENTOR_FUZZ=ON): clang with libFuzzer.
ZENTOR_FUZZ_PACKAGES=(clang)

# What scripts/screenshots needs beyond that.
ZENTOR_SCREENSHOT_PACKAGES=(xvfb xauth xdotool imagemagick)

# Installs the packages named (ZENTOR_PACKAGES when none are).
zentor_install_deps() {
  local missing=()
  local p
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${ZENTOR_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q || return 1
    apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
  else
    echo "Missing Debian packages. Run as root:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    return 1
  fi
}

# The tests run some checks under the Russian locale too.
zentor_install_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && return 0
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen || return 1
  else
    echo "The locale ru_RU.UTF-8 is missing. Run as root:"
    echo "  sudo sed -i 's/^# *ru_RU.UTF-8/ru_RU.UTF-8/' /etc/locale.gen && sudo locale-gen"
    return 1
  fi
}

zentor_build() {
  local top="$1" build="$2"
  local gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  fi
  cmake --build "$build" -j "$(nproc)" || return 1
}
