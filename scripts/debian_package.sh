#!/usr/bin/env bash
# The Debian package, as CI makes and checks it: builds pellicor_VERSION_amd64.deb with cpack in
# a preset's build folder, lints it (no error and no warning may remain), installs it with apt
# as a person would, runs the installed builder from its installed path, checks the installed
# layout, opens the installed window under Xvfb, and removes the package again.
# Usage: bash scripts/debian_package.sh [preset]   (default preset: release; CI passes ci)
# Installs and removes a system package: run it as root (or with sudo) on a machine of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
# The presets' folders (CMakePresets.json): build/ for release, build-PRESET/ for the others.
build=build
[ "$preset" = release ] || build=build-$preset

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
fail() { echo "debian package: $*" >&2; exit 1; }

bash scripts/install_packages.sh lintian dpkg-dev

[ -f "$build/CMakeCache.txt" ] || cmake --preset "$preset" -G Ninja > /dev/null
cmake --build --preset "$preset" -j "${PELLICOR_JOBS:-$(nproc)}"
version=$(sed -n 's/^project(pellicor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/pellicor_${version}_amd64.deb
rm -f "$deb"
(cd "$build" && cpack -G DEB > cpack-deb.log) || { cat "$build/cpack-deb.log"; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack made no $deb"

# Errors and warnings fail; informational tags are listed for the log only.
lintian --info --display-info "$deb" > "$build/lintian.log" 2>&1 || true
grep -E '^[IWE]: ' "$build/lintian.log" || true
if grep -qE '^[EW]: ' "$build/lintian.log"; then
  fail "lintian reports errors or warnings (see $build/lintian.log)"
fi

# The dependencies come from the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libwxgtk3.2-1 libgtk-3-0 zlib1g; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

# Installed as a person installs a downloaded package: apt fetches what it depends on.
$sudo apt-get install -y "./$deb"
trap '$sudo apt-get remove -y --purge pellicor > /dev/null 2>&1 || true' EXIT
installed=$(dpkg-query -W -f='${Version}' pellicor)
[ "$installed" = "$version" ] || fail "installed version is $installed, not $version"
/usr/bin/pellicor-build --version | grep -q "$version" || fail "/usr/bin/pellicor-build --version"

# Each profile of the build's list brings its two programs, desktop entry, pages and the
# program icon at every size a desktop asks for.
mapfile -t profiles < "$build/profiles.txt"
programs=()
expected=(/usr/share/doc/pellicor/copyright /usr/share/doc/pellicor/changelog.gz
          /usr/share/lintian/overrides/pellicor)
for profile in "${profiles[@]}"; do
  programs+=("$profile" "$profile-build")
  expected+=(
    "/usr/bin/$profile" "/usr/bin/$profile-build" "/usr/share/applications/$profile.desktop"
    "/usr/share/man/man1/$profile.1.gz" "/usr/share/man/man1/$profile-build.1.gz"
  )
  for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$profile.png")
  done
  "/usr/bin/$profile-build" --version > /dev/null || fail "/usr/bin/$profile-build does not run"
done
listed=$(dpkg -L pellicor)
for path in "${expected[@]}"; do
  [ -e "$path" ] || fail "$path is not installed"
  grep -qx "$path" <<< "$listed" || fail "$path is not the package's"
done
for program in "${programs[@]}"; do
  [ -x "/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
  # Each page opens, a linked page through its target.
  zcat "/usr/share/man/man1/$program.1.gz" | grep -q '^\.TH ' || fail "the man page of $program"
done
# The installed window opens, on a display of its own: its libraries are all there.
if command -v Xvfb > /dev/null && command -v xdotool > /dev/null; then
  exec {display_fd}<> <(:)
  folder=$(mktemp -d)
  Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  read -r -t 20 -u "$display_fd" number || fail "Xvfb did not start"
  (cd "$folder" && DISPLAY=:$number GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
     exec /usr/bin/pellicor > "$folder/log" 2>&1) &
  window=$!
  found=$(DISPLAY=:$number timeout 15 xdotool search --sync --onlyvisible --name '^Pellicor$' || true)
  kill "$window" "$xvfb" 2> /dev/null || true
  wait "$window" "$xvfb" 2> /dev/null || true
  [ -n "$found" ] || { cat "$folder/log"; fail "/usr/bin/pellicor showed no window"; }
  rm -rf "$folder"
fi

# Nothing beyond the list, but the folders that hold it.
extra=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") <<< "$listed" |
        while read -r path; do [ -d "$path" ] || echo "$path"; done)
[ -z "$extra" ] || fail "the package holds files nobody asked for: $extra"

$sudo apt-get remove -y --purge pellicor
trap - EXIT
[ ! -e /usr/bin/pellicor-build ] || fail "/usr/bin/pellicor-build is still there after removal"
echo "debian package: $deb built, lint-clean, installed, run, checked and removed"
