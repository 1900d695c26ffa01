#!/usr/bin/env bash
# The program as a user installs it and as a module author builds against it:
# install into a temporary prefix, build the module template against that
# prefix from outside the source tree, run the installed program on the result
# and on its own reference module, validate the desktop files and the session
# file type, check that a Release configuration hardens the binaries, then
# build the Debian package and inspect it. Nothing is installed on the system.
#
#   install.sh CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION APPSTREAM_ID
#
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail

cmake=$1
cpack=$2
build=$3
source_dir=$4
version=$5
appstream_id=$6

for tool in ninja cc readelf nm dpkg dpkg-deb dpkg-shlibdeps man \
    desktop-file-validate appstreamcli lintian timeout xmllint update-mime-database \
    xdg-mime gio; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'kill "${app_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a command; on failure shows its output and fails with the message given.
run() {
    local what=$1
    shift
    if ! "$@" >"$work/run.log" 2>&1; then
        cat "$work/run.log" >&2
        fail "$what"
    fi
}

# The installed program, with nothing from the build tree or the caller's
# environment that could lead it to a module or a display, and a home of its
# own for the recovery file that a killed instance leaves behind.
mkdir -p "$work/home"
clean_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH
    -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME "HOME=$work/home")
installed() {
    (cd "$work/cwd" && "${clean_env[@]}" timeout 60 "$prefix/bin/crv415" "$@")
}

# The current directory is never searched: a file there by the module's name
# that is no module must not get in the way.
mkdir -p "$work/cwd"
echo "not a module" >"$work/cwd/usercode.so"

echo "== cmake --install into a temporary prefix"
prefix=$work/prefix
run "cmake --install failed" "$cmake" --install "$build" --prefix "$prefix"
for file in \
    bin/crv415 \
    libexec/crv415/crv415-module \
    lib/crv415/usercode.so \
    include/crv415/usercode.h \
    lib/cmake/CRV415/CRV415Config.cmake \
    lib/cmake/CRV415/CRV415ConfigVersion.cmake \
    lib/cmake/CRV415/CRV415Targets.cmake \
    lib/cmake/CRV415/CRV415ModuleFunctions.cmake \
    share/applications/crv415.desktop \
    share/icons/hicolor/scalable/apps/crv415.svg \
    share/icons/hicolor/scalable/mimetypes/application-x-crv415-session.svg \
    "share/metainfo/$appstream_id.metainfo.xml" \
    share/mime/packages/crv415-session.xml \
    share/man/man1/crv415.1.gz \
    share/doc/crv415/module-guide.md \
    share/doc/crv415/copyright \
    share/doc/crv415/changelog.gz \
    share/doc/crv415/examples/module-template/CMakeLists.txt \
    share/doc/crv415/examples/module-template/template.c \
    share/doc/crv415/examples/module-template/curvehelpers.h; do
    [[ -f "$prefix/$file" ]] || fail "the installation lacks $file"
done
top=$(cd "$prefix" && echo *)
[[ "$top" == "bin include lib libexec share" ]] || fail "unexpected folders under the prefix: $top"
for program in bin/crv415 libexec/crv415/crv415-module; do
    if readelf -d "$prefix/$program" | grep -E 'R(UN)?PATH'; then
        fail "the installed $program carries a run path, which would widen the module search"
    fi
done
# Started by hand, the module's program says what it is for instead of waiting on a channel.
if "${clean_env[@]}" timeout 10 "$prefix/libexec/crv415/crv415-module" >"$work/module.out" 2>&1 ||
    ! grep -qF "run crv415 instead" "$work/module.out"; then
    fail "the module's program started by hand: $(cat "$work/module.out")"
fi
# The module's program starts light: no widgets, no fonts.
if readelf -d "$prefix/libexec/crv415/crv415-module" | grep -E 'NEEDED.*libQt6(Widgets|Gui)'; then
    fail "the module's program links Qt Gui or Qt Widgets"
fi

echo "== the installed program"
installed --version >"$work/version.out" 2>&1 || fail "crv415 --version failed: $(cat "$work/version.out")"
grep -qF "$version" "$work/version.out" || fail "crv415 --version does not print $version: $(cat "$work/version.out")"
# Without --module the search must reach ../lib/crv415/usercode.so beside bin/.
if ! installed check >"$work/check-reference.out" 2>&1; then
    cat "$work/check-reference.out" >&2
    fail "the installed crv415 check did not pass on the installed reference module"
fi
grep -qxF "Module: $prefix/lib/crv415/usercode.so" "$work/check-reference.out" ||
    fail "crv415 check did not use the installed reference module: $(grep Module: "$work/check-reference.out")"
# The window, started headless, must not report a module problem.
(cd "$work/cwd" && exec "${clean_env[@]}" QT_QPA_PLATFORM=offscreen "$prefix/bin/crv415") \
    >"$work/gui.log" 2>&1 &
app_pid=$!
sleep 3
kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended at start-up: $(cat "$work/gui.log")"
ps -o args= --ppid "$app_pid" >"$work/gui-processes" || true
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
if grep -iE "unable to load|can't find" "$work/gui.log"; then
    fail "the installed program did not find its reference module"
fi
grep -qF "$prefix/libexec/crv415/crv415-module --internal-module" "$work/gui-processes" ||
    fail "the installed window did not start its module in the module's program: $(cat "$work/gui-processes")"

echo "== the module template, built against the installation"
# A copy far from the source tree, so that nothing but the installed package
# can supply the header and the build function.
cp -r "$source_dir/examples/module-template" "$work/template"
# A function with external linkage, which hidden visibility must keep inside the module.
printf 'int InternalHelper(void);\nint InternalHelper(void) { return 1; }\n' >>"$work/template/template.c"
run "the template does not configure against the installation" \
    "$cmake" -S "$work/template" -B "$work/template-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"
found=$(sed -n 's/^CRV415_DIR:PATH=//p' "$work/template-build/CMakeCache.txt")
[[ "$found" == "$prefix/lib/cmake/CRV415" ]] || fail "the template found CRV415 in '$found', not in the prefix"
run "the template does not build" "$cmake" --build "$work/template-build"
module=$work/template-build/usercode.so
[[ -f "$module" ]] || fail "the template's build gave no usercode.so: $(ls "$work/template-build")"
exports=$(nm -D --defined-only "$module" | awk '{ print $3 }' | sort | tr '\n' ' ')
expected="DrawBB DrawBSpline DrawMidpoint DrawNLI DrawPolynomial DrawSpline UserInit "
[[ "$exports" == "$expected" ]] || fail "the module exports '$exports', expected '$expected'"
if readelf -d "$module" | grep -q TEXTREL; then
    fail "the module is not position-independent"
fi
# The run target starts the installed program on the module just built.
run "the template has no run target" ninja -C "$work/template-build" -t commands run
grep -qF "$prefix/bin/crv415 --module $module" "$work/run.log" ||
    fail "the run target does not start the installed program on the module: $(tail -n 1 "$work/run.log")"
if ! installed check --module "$module" >"$work/check-template.out" 2>&1; then
    cat "$work/check-template.out" >&2
    fail "the installed crv415 check did not pass on the template module"
fi
grep -qxF "Module: $module" "$work/check-template.out" ||
    fail "crv415 check --module did not check the template module: $(grep Module: "$work/check-template.out")"
# The same template with the sanitizer's option: the module asks for the sanitizer's runtime.
run "the template does not configure with CRV415_MODULE_ASAN" \
    "$cmake" -S "$work/template" -B "$work/template-asan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH="$prefix" -DCRV415_MODULE_ASAN=ON
run "the template does not build with CRV415_MODULE_ASAN" "$cmake" --build "$work/template-asan"
readelf -d "$work/template-asan/usercode.so" | grep -q 'NEEDED.*\[libasan\.so' ||
    fail "the module built with CRV415_MODULE_ASAN does not use the sanitizer"

echo "== desktop entry, AppStream metadata and man page"
run "desktop-file-validate rejects the desktop entry" \
    desktop-file-validate "$prefix/share/applications/crv415.desktop"
[[ ! -s "$work/run.log" ]] || fail "desktop-file-validate: $(cat "$work/run.log")"
run "appstreamcli rejects the metainfo" \
    appstreamcli validate --no-net "$prefix/share/metainfo/$appstream_id.metainfo.xml"
xpath() {
    xmllint --xpath "$1" "$prefix/share/metainfo/$appstream_id.metainfo.xml"
}
[[ "$(xpath 'string(/component/project_license)')" == MIT ]] ||
    fail "the metainfo does not name the MIT licence as the project's"
[[ "$(xpath 'string(/component/provides/mediatype)')" == application/x-crv415-session ]] ||
    fail "the metainfo does not name the session file type"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$prefix/share/man/man1/crv415.1.gz" 2>&1 >/dev/null)
[[ -z "$man_warnings" ]] || fail "the man page has problems: $man_warnings"

echo "== the session file type"
mime_dir=$prefix/share/mime
run "the MIME package file is not well-formed XML" xmllint --noout "$mime_dir/packages/crv415-session.xml"
grep -qxF 'MimeType=application/x-crv415-session;' "$prefix/share/applications/crv415.desktop" ||
    fail "the desktop entry does not declare the session file type"
# The database built from this package file alone, searched before the system's, as a
# desktop looks types up once the package's trigger has run update-mime-database.
mime_env=(env "HOME=$work/home" "XDG_DATA_HOME=$work/home/no-data"
    "XDG_DATA_DIRS=$prefix/share:/usr/share")
run "update-mime-database rejects the MIME package file" \
    "${mime_env[@]}" update-mime-database "$mime_dir"
[[ ! -s "$work/run.log" ]] || fail "update-mime-database: $(cat "$work/run.log")"
# Keys as the program writes them, in alphabetical order, each before the format name as long
# as it can be: the format name is then as far from the start as it ever is.
mkdir -p "$work/files"
cat >"$work/files/session.crv415" <<'SESSION'
{
    "algorithm": "DrawPolynomial",
    "approximationLevels": 10,
    "degree": 10,
    "displayPolyline": false,
    "displayShells": false,
    "displayedShell": 100,
    "endpointContinuity": false,
    "format": "crv415-session",
    "knotText": "",
    "points": [
    ],
    "tValues": 100,
    "version": 1
}
SESSION
cp "$work/files/session.crv415" "$work/files/session-without-suffix"
echo '{ "format": "something-else" }' >"$work/files/other.json"
# Outside a desktop session xdg-mime asks file(1), which knows nothing of this database;
# as under GNOME it asks GIO, which reads it.
filetype() {
    "${mime_env[@]}" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$work/files/$1"
}
for name in session.crv415 session-without-suffix other.json; do
    expected=application/x-crv415-session
    [[ "$name" == other.json ]] && expected=application/json
    type=$(filetype "$name")
    [[ "$type" == "$expected" ]] || fail "xdg-mime takes $name for '$type', not $expected"
done
# The file type's icon is one the installation provides.
icon=$(xmllint --xpath 'string(//*[local-name()="icon"]/@name)' \
    "$mime_dir/application/x-crv415-session.xml")
[[ -f "$prefix/share/icons/hicolor/scalable/mimetypes/$icon.svg" ]] ||
    fail "the session file type's icon '$icon' is not installed"

echo "== hardening of a Release build"
# Configured only: building it would take as long as the whole test. The commands that
# would build the program and the reference module must carry the hardening flags.
run "the Release configuration failed" "$cmake" -S "$source_dir" -B "$work/release" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCRV415_BUILD_TESTS=OFF
for target in crv415 crv415_reference_module; do
    ninja -C "$work/release" -t commands "$target" >"$work/commands"
    compiles=$(grep -E ' -c [^ ]+\.(c|cpp)$' "$work/commands")
    [[ -n "$compiles" ]] || fail "no compile commands for $target"
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2; do
        if grep -vqF -- " $flag " <<<"$compiles"; then
            fail "$target is compiled without $flag"
        fi
    done
    link=$(grep -E -- ' -o bin/(crv415|usercode\.so) ' "$work/commands")
    [[ "$link" == *" -Wl,-z,relro,-z,now "* ]] || fail "$target is linked without -z relro -z now: $link"
    if [[ "$target" == crv415 && "$link" != *" -pie "* ]]; then
        fail "the program is not linked as a position-independent executable: $link"
    fi
done

echo "== the Debian package"
run "cpack failed" "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package"
arch=$(dpkg --print-architecture)
deb=$work/package/crv415_${version}_${arch}.deb
[[ -f "$deb" ]] || fail "no $(basename "$deb"): $(ls "$work/package")"

field() {
    dpkg-deb -f "$deb" "$1"
}
[[ "$(field Package)" == crv415 ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Section)" == math ]] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n "$(field Description)" ]] || fail "the package has no description"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libdw1 libelf1; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "Depends lacks $library: $depends"
done
# A module is built with CMake and a C compiler; the toolkit is not needed for that.
recommends=$(field Recommends)
[[ "$recommends" == *cmake* && "$recommends" == *gcc* && "$recommends" != *qt* ]] ||
    fail "Recommends does not name what building a module takes: $recommends"
# Nothing to run at installation: no library search path to refresh, and the MIME
# database, the desktop entries and the man pages are updated by their own triggers.
control_members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./' | sort | tr '\n' ' ')
[[ "$control_members" == "./control ./md5sums " ]] ||
    fail "the package carries more than control and md5sums: $control_members"

dpkg-deb -c "$deb" >"$work/contents"
files=$(awk '{ print $6 }' "$work/contents")
for file in \
    ./usr/bin/crv415 \
    ./usr/libexec/crv415/crv415-module \
    ./usr/lib/crv415/usercode.so \
    ./usr/include/crv415/usercode.h \
    ./usr/lib/cmake/CRV415/CRV415Config.cmake \
    ./usr/share/applications/crv415.desktop \
    ./usr/share/icons/hicolor/scalable/apps/crv415.svg \
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-crv415-session.svg \
    "./usr/share/metainfo/$appstream_id.metainfo.xml" \
    ./usr/share/mime/packages/crv415-session.xml \
    ./usr/share/man/man1/crv415.1.gz \
    ./usr/share/doc/crv415/copyright \
    ./usr/share/doc/crv415/changelog.gz \
    ./usr/share/doc/crv415/module-guide.md; do
    grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
if grep -vE '^\./(usr/.*)?$' <<<"$files"; then
    fail "the package installs outside /usr"
fi
if grep -E '^\./usr/local/' <<<"$files"; then
    fail "the package installs into /usr/local"
fi
if awk '$2 != "root/root"' "$work/contents" | grep .; then
    fail "files in the package are not owned by root"
fi
packaged() {
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "$1"
}
packaged ./usr/share/doc/crv415/copyright >"$work/copyright"
[[ "$(head -n 1 "$work/copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file is not in Debian's machine-readable format"
grep -qxF "License: Expat" "$work/copyright" || fail "the copyright file does not give the MIT (Expat) licence"
for file in ./usr/include/crv415/usercode.h \
    ./usr/share/doc/crv415/examples/module-template/template.c \
    ./usr/share/doc/crv415/examples/module-template/curvehelpers.h \
    ./usr/share/doc/crv415/examples/module-template/CMakeLists.txt; do
    [[ "$(packaged "$file" | head -n 1)" == *"SPDX-License-Identifier: MIT"* ]] ||
        fail "$file does not begin with its licence identifier"
done
# Pedantic tags count too. What stays are notes (info): for a Debug build tree among them the
# missing fortify and bind-now, which only the Release build's flags bring.
run "lintian finds problems in the package" lintian --pedantic --display-info \
    --fail-on error,warning,pedantic "$deb"
cat "$work/run.log"

echo "PASS"
