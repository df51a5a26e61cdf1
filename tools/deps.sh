# Installs what building and running the game needs on Debian 12, only what is missing.
# Sourced by ./play and ./test.
SK_PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libgl1-mesa-dri libegl1 libgles2 libegl-dev libgles-dev libgl-dev libopengl-dev
  xvfb xauth libstb-dev libpng-dev libbullet-dev libopenal-dev libopenal1 nlohmann-json3-dev
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libtinygltf-dev libglm-dev libdbus-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev fonts-dejavu-core
)
SK_TEST_PACKAGES=(clang libclang-rt-14-dev dbus-daemon)

sk_install_missing() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
