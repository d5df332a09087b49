#!/usr/bin/env bash
# package-check.sh SOURCE_DIR BUILD_DIR SCRATCH: makes the Debian package from the built tree with scripts/package
# --no-build into SCRATCH and checks it as a distribution would: its name and fields, the files it installs, the
# desktop entry, the MIME package and the AppStream metainfo through their validators, the program and its launcher
# unpacked into a scratch root answering --version without a display, the launcher linked with the C library alone,
# and lintian with no error and no missing hardening.
set -euo pipefail
source_dir=$1
build_dir=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Packaging with --no-build leaves the build folder as it was. What it could leave there: a file at its top (CMake's
# install_manifest.txt) or anything in packaging/, where the install rules are. Other tests write under tests/ and
# Testing/ meanwhile.
build_folder_state() {
    find "$build_dir" -mindepth 1 -maxdepth 1 -printf '%P\n'
    find "$build_dir" -mindepth 1 -maxdepth 1 -type f -printf '%P %s %T@\n'
    find "$build_dir/packaging" -printf '%P %y %s %T@\n'
}
before=$(build_folder_state | sort)
deb=$(PALLIMOR_BUILD_DIR="$build_dir" PALLIMOR_PACKAGE_DIR="$scratch" "$source_dir/scripts/package" --no-build)
echo "package: $deb"
changed=$(diff <(echo "$before") <(build_folder_state | sort) || true)
[[ -z $changed ]] || fail "packaging with --no-build wrote into the build folder:"$'\n'"$changed"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "pallimor_${version}_${arch}.deb" ]] || fail "unexpected file name $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == pallimor ]] || fail "the package is not named pallimor"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 libqt6widgets6 libavformat59 libsecret-1-0 pocketsphinx-en-us fonts-inter; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed"
done

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
echo "$listing"
expected=(
    ./usr/bin/pallimor
    ./usr/bin/pallimor-open
    ./usr/share/applications/com.pallimor.Pallimor.desktop
    ./usr/share/dbus-1/services/com.pallimor.Pallimor.service
    ./usr/share/mime/packages/pallimor.xml
    ./usr/share/metainfo/com.pallimor.Pallimor.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/pallimor.svg
    ./usr/share/man/man1/pallimor.1.gz
    ./usr/share/man/man1/pallimor-open.1.gz
    ./usr/share/doc/pallimor/copyright
    ./usr/share/doc/pallimor/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/pallimor.png"); done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$listing" || fail "the package lacks $file"
done
# Nothing for a home folder, nothing outside /usr.
if grep -v '^\./$' <<<"$listing" | grep -qv '^\./usr/'; then fail "files outside /usr"; fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/com.pallimor.Pallimor.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'MimeType=x-scheme-handler/pallimor;application/x-pallimor-project;' "$entry" || fail "MimeType of the entry"
# Activated over the session bus, the program is started by the service file with the package's own path; a desktop
# that runs the entry's command runs the launcher, which keeps a sign-in address off the program's command line.
grep -qx 'DBusActivatable=true' "$entry" || fail "the entry is not D-Bus activatable"
grep -qx 'Exec=pallimor-open %U' "$entry" || fail "the entry does not run the launcher"
service="$root/usr/share/dbus-1/services/com.pallimor.Pallimor.service"
[[ $(cat "$service") == $'[D-BUS Service]\nName=com.pallimor.Pallimor\nExec=/usr/bin/pallimor --gapplication-service' ]] ||
    fail "the D-Bus service file: $(cat "$service")"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.pallimor.Pallimor.metainfo.xml" ||
    fail "appstreamcli validate"
# shared-mime-info compiles the package as a desktop would (and fails on a malformed one).
mkdir -p "$scratch/mime/packages"
cp "$root/usr/share/mime/packages/pallimor.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" >/dev/null || fail "update-mime-database"
grep -qx '50:application/x-pallimor-project:\*\.pallimor' "$scratch/mime/globs2" ||
    fail "the bundle's glob did not reach the MIME database"
for size in 16 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/pallimor.png"
    [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] || fail "icon $png: $(file -b "$png")"
done

answer=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/pallimor" --version)
[[ $answer == "pallimor $version" ]] || fail "the unpacked program answered '$answer'"
# The launcher starts the program beside it, and reaches its own `main` with no library to load but the C library's.
answer=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/pallimor-open" --version)
[[ $answer == "pallimor $version" ]] || fail "the unpacked launcher answered '$answer'"
libraries=$(readelf -d "$root/usr/bin/pallimor-open" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[[ $libraries == libc.so.6 ]] || fail "the launcher needs more than the C library: $libraries"

# Every tag lintian knows is kept: a local build has nothing it must be excused for.
lint="$scratch/lintian.txt"
lintian --display-info --tag-display-limit 0 "$deb" >"$lint" 2>&1 || true
cat "$lint"
if grep -q '^E: ' "$lint"; then fail "lintian reports errors"; fi
# Built as Debian hardens its packages: lintian names each protection the program lacks.
if grep -q ' hardening-' "$lint"; then fail "the program lacks hardening lintian expects"; fi
if grep -q '^\(lintian: \|internal error\)' "$lint"; then fail "lintian did not run"; fi
echo "package check passed"
