#!/usr/bin/env bash
# Installs a build into a staging folder (DESTDIR) and checks the tree: the
# programs, r57cli's Qt module, the library with its SONAME and development
# files, the desktop files (validated), the session bus's activation file,
# the man pages, the completion and the user guide with every picture it
# shows. The staged programs run from there.
# Usage: install_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli readelf man pkg-config; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" >"$stage.log" 2>&1 || { cat "$stage.log"; exit 1; }
rm -f "$stage.log"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
root=$stage$prefix
id=com.daroglyphboard.r57software

for file in bin/r57software bin/r57cli bin/boardsim; do
  [[ -x $root/$file ]] || fail "$file missing or not executable"
done
for file in include/boardlink.h "$libdir/pkgconfig/boardlink.pc" \
  "share/applications/$id.desktop" "share/icons/hicolor/scalable/apps/$id.svg" \
  "share/metainfo/$id.metainfo.xml" share/man/man1/r57cli.1.gz share/man/man1/boardsim.1.gz share/man/man1/r57software.1.gz \
  share/bash-completion/completions/r57cli share/r57software/help/index.html; do
  [[ -f $root/$file ]] || fail "$file missing"
done
# The icon's bitmap sizes, each drawn at its size.
for size in 16 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ $(file -b "$png" 2>/dev/null) == "PNG image data, $size x $size,"* ]] ||
    fail "icon ${size}x$size: $(file -b "$png" 2>&1)"
done

# The library: the real file, the SONAME link beside it, the link for -l.
soname=$(readelf -d "$root/$libdir/libboardlink.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libboardlink.so.[0-9]* ]] || fail "libboardlink.so has SONAME '$soname'"
[[ -L $root/$libdir/$soname && -f $root/$libdir/$soname ]] || fail "$soname link missing"
# r57cli's Qt module (the display grab and printing) in the private folder,
# and r57cli itself free of Qt.
qt_module=$libdir/r57software/libr57cli-qt.so
[[ -f $root/$qt_module ]] || fail "$qt_module missing"
readelf -d "$root/bin/r57cli" | grep -q 'NEEDED.*libQt' && fail "r57cli needs Qt"
# Installed programs carry no path into the build tree.
for file in bin/r57software bin/r57cli bin/boardsim "$qt_module"; do
  dynamic=$(readelf -d "$root/$file")
  if grep -E 'R(UN)?PATH' <<<"$dynamic" | grep -qF "$build"; then
    fail "$file keeps a path into the build tree"
  fi
done

pc=$(PKG_CONFIG_PATH=$root/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage \
  pkg-config --cflags --libs boardlink)
[[ $pc == *"-I$root/include"* && $pc == *"-L$root/$libdir -lboardlink"* ]] ||
  fail "pkg-config gives '$pc'"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo invalid"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "metainfo lacks release $version"
grep -q "^Icon=$id$" "$root/share/applications/$id.desktop" || fail "desktop entry's icon"
# The session bus starts the installed program for a call to its name.
service=$root/share/dbus-1/services/$id.service
[[ $(sed -n 's/^Name=//p' "$service" 2>/dev/null) == "$id" ]] || fail "bus activation file's name"
[[ $(sed -n 's/^Exec=//p' "$service" 2>/dev/null) == "$prefix/bin/r57software" ]] ||
  fail "bus activation file starts '$(sed -n 's/^Exec=//p' "$service" 2>/dev/null)'"

# The guide shows pictures that the installation holds.
guide=$root/share/r57software/help/index.html
while read -r picture; do
  [[ -f $(dirname "$guide")/$picture ]] || fail "guide shows $picture, not installed"
done < <(grep -o '\(src\|href\)="[^"#:]*"' "$guide" | sed 's/^[a-z]*="\(.*\)"$/\1/')

# Man pages from the programs' own help: every option of boardsim appears.
for page in r57cli boardsim; do
  text=$(MANWIDTH=200 man -l "$root/share/man/man1/$page.1.gz" 2>/dev/null) || fail "man -l $page"
  [[ $text == *"$page"* ]] || fail "man page of $page does not name it"
done
while read -r option; do
  [[ $(MANWIDTH=200 man -l "$root/share/man/man1/boardsim.1.gz" 2>/dev/null) == *"$option"* ]] ||
    fail "boardsim man page lacks $option"
done < <("$root/bin/boardsim" --help | grep -o -- '--[a-z-]*' | sort -u)
[[ $(MANWIDTH=200 man -l "$root/share/man/man1/r57cli.1.gz") == *"Command capture:"*"--screenshot"* ]] ||
  fail "r57cli man page lacks the capture command's options"

# The staged programs run from the staging folder (library found).
"$root/bin/r57cli" --help >/dev/null || fail "staged r57cli --help"
"$root/bin/boardsim" --help >/dev/null || fail "staged boardsim --help"
# The staged r57cli prints through its module: with no print system to ask,
# it reaches the module's "Printer Error".
"$root/bin/boardsim" --write-scan "$stage/scan.png" --scan-size 64x64 >/dev/null
printed=$(CUPS_SERVER=/nonexistent/r57/cups.sock QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$stage \
  "$root/bin/r57cli" print "$stage/scan.png" 2>&1) || true
[[ $printed == *"Printer Error"* ]] || fail "staged r57cli print: $printed"

# The completion: subcommands, options of one, and an option's choices.
complete_words() { # WORDS...
  (
    complete() { :; }
    compopt() { :; }
    . "$root/share/bash-completion/completions/r57cli"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _r57cli
    echo "${COMPREPLY[*]}"
  )
}
[[ $(complete_words r57cli ca) == "cancel capture" ]] || fail "completion of 'ca': $(complete_words r57cli ca)"
[[ $(complete_words r57cli capture --screens) == "--screenshot" ]] || fail "completion of capture --screens"
[[ $(complete_words r57cli --settings my.ini feed --connect "") == "auto usb network" ]] ||
  fail "completion after --settings: $(complete_words r57cli --settings my.ini feed --connect "")"
[[ $(complete_words r57cli feed --connect "") == "auto usb network" ]] ||
  fail "completion of --connect: $(complete_words r57cli feed --connect "")"
[[ $(complete_words r57cli boards --) == "--help --json --trace" ]] ||
  fail "completion of boards --: $(complete_words r57cli boards --)"

((failures == 0)) || exit 1
echo "install tree checked under $root"
