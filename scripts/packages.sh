# Debian packages that building, running and testing need. Sourced by the other scripts.

# What building and running the program (and its help file) needs.
MERESSZIM_PROGRAM_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev fonts-dejavu-extra
  libchm-dev libchm-bin fp-utils
  libreadstat-dev libminizip-dev libexpat1-dev
  librsvg2-bin
  libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libssl-dev
)
# What the tests, the benchmarks, the fuzzers and the packaging add.
MERESSZIM_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth imagemagick hyperfine
  dpkg-dev desktop-file-utils appstream man-db bash-completion lintian
  emscripten node-acorn chromium
)
# Node.js and npm for the browser tests, from Debian's packages unless npm is there already (a
# Node.js from elsewhere that brings its own npm conflicts with Debian's npm package).
command -v npm >/dev/null || MERESSZIM_TEST_PACKAGES+=(nodejs npm)
# The locale sources, from which a test generates a locale of its own. Installed in an apt-get
# line of their own: named together with the others they pull in an upgrade of the C library.
MERESSZIM_OWN_LINE_PACKAGES=(locales)

# The packages of the arguments that are not installed yet.
missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
  done
}

# Installs what the program needs; with "all", also what the tests, fuzzers and packaging add;
# any other arguments are single packages of the second list that the caller needs as well.
# Run as root it installs the missing packages; otherwise it prints the lines to run and fails.
ensure_packages() {
  local wanted=("${MERESSZIM_PROGRAM_PACKAGES[@]}") own_line_wanted=()
  if [ "${1:-}" = all ]; then
    wanted+=("${MERESSZIM_TEST_PACKAGES[@]}")
    own_line_wanted=("${MERESSZIM_OWN_LINE_PACKAGES[@]}")
  else
    wanted+=("$@")
  fi
  local missing own_line
  missing=$(missing_packages "${wanted[@]}" | xargs)
  own_line=$(missing_packages "${own_line_wanted[@]}" | xargs)
  [ -z "$missing" ] && [ -z "$own_line" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Hiányzó csomagok. Telepítse őket, majd indítsa újra:" >&2
    local group
    for group in "$missing" "$own_line"; do
      [ -n "$group" ] && echo "  sudo apt-get install -y --no-install-recommends $group" >&2
    done
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  # shellcheck disable=SC2086 # each group is a list of package names
  [ -z "$missing" ] || apt-get install -y --no-install-recommends $missing
  # shellcheck disable=SC2086
  [ -z "$own_line" ] || apt-get install -y --no-install-recommends $own_line
}
