#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need. Does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev liblzma-dev libbz2-dev uuid-dev
  libgc-dev libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libcurl4-openssl-dev libpugixml-dev libpcre2-dev nlohmann-json3-dev libssl-dev
  libmimalloc-dev libtbb-dev
  libtess2-tulip-5.4 libglu1-mesa-dev
  libvorbis-dev libogg-dev libmpg123-dev
  re2c bison python3
  libbullet-dev
  libenet-dev
  libsqlite3-dev libcpp-httplib-dev
  fonts-dejavu-core fonts-dejavu-extra
  openssl bzip2
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  jq
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
