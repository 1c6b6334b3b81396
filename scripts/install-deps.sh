#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Idempotent: only missing
# packages are installed, and the package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-pdf-dev libqt6pdfwidgets6 qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libssl-dev libsqlite3-dev libzip-dev libxml2-dev libxml2-utils
  libcurl4-openssl-dev libgmime-3.0-dev
  libxlsxwriter-dev libfreexl-dev pxlib-dev mdbtools
  libgsf-1-dev
  libqrencode-dev
  xdg-utils poppler-utils zbar-tools
  python3-aiosmtpd python3-xlwt dovecot-pop3d openssl
  libgtest-dev libgmock-dev
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The users' locale: the tests run exports under it too.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
