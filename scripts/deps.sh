# Debian packages that the build, the tests and the player need.
# Sourced by scripts/run and scripts/test.
TAMBORO_PACKAGES=(
  cmake ninja-build pkg-config g++
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libcdio-dev
  libcdio-paranoia-dev libcue-dev libsndfile1-dev
  libcdio-utils sox mpv
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps imagemagick
  clang libclang-rt-14-dev
  desktop-file-utils appstream man-db groff-base libglib2.0-bin
  libsystemd-dev dbus playerctl systemd
)

# scripts/package also needs these (not the tests):
TAMBORO_PACKAGE_TOOLS=(debhelper lintian dpkg-dev fakeroot)

tamboro_ensure_packages() {
  local missing=()
  for p in "${TAMBORO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then return 0; fi
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
