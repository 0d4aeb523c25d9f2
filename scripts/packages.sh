# Debian packages that building, running and testing need. Sourced by the other scripts.
MERESSZIM_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev fonts-dejavu-extra
  libchm-dev libchm-bin fp-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick hyperfine
  librsvg2-bin dpkg-dev desktop-file-utils appstream man-db bash-completion lintian
)

# Installs the missing packages when run as root; otherwise prints the one line to run and fails.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "${MERESSZIM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Hiányzó csomagok. Telepítse őket, majd indítsa újra:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y --no-install-recommends "${missing[@]}"
}
