#!/usr/bin/env bash
# install-deps.sh: installs every Debian package the build and the tests need.
# Does nothing (quickly) when all are present; works as root, or as a user with sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev gzip
  libxml2-dev libcpp-httplib-dev
  libssl-dev openssl libarchive-dev
  libsqlite3-dev
  libcurl4-openssl-dev ca-certificates
  python3-ezdxf
  libdxflib-dev
  tzdata
  libcairo2-dev libpango1.0-dev libfontconfig-dev fontconfig fonts-dejavu-core libx11-dev libxfixes-dev
  libjpeg-dev libpng-dev libgif-dev libtiff-dev
  liblitehtml-dev
  mdbtools-dev mdbtools
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
