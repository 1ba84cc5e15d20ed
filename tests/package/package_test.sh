#!/usr/bin/env bash
# The Debian package as a user meets it.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION [CPACK]
# Builds the package from the finished build with cpack, unpacks it with
# dpkg-deb -x into an empty folder, and from there creates a demo database,
# produces a report and starts the program, with the build and source
# folders hidden (a private mount namespace lays empty folders over them).
# lintian, when installed, must report no error.
set -uo pipefail
BUILD=$(cd "$1" && pwd -P)
SOURCE=$(cd "$2" && pwd -P)
VERSION=$3
CPACK=${4:-cpack}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/geolira-package.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAILED: $*" >&2; FAILED=1; }
check() { local what=$1; shift; if ! "$@"; then fail "$what"; fi; }

# --- build the package -------------------------------------------------------
if ! "$CPACK" --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log" >&2
    echo "FAILED: cpack" >&2
    exit 1
fi
ARCH=$(dpkg --print-architecture)
DEB="$WORK/out/geolira_${VERSION}_${ARCH}.deb"
if [ ! -f "$DEB" ]; then
    ls -l "$WORK/out" >&2
    echo "FAILED: no package named geolira_${VERSION}_${ARCH}.deb" >&2
    exit 1
fi
echo "package: $(basename "$DEB"), $(stat -c %s "$DEB") bytes"

# --- its control fields --------------------------------------------------------
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
NAMES=$(echo "$DEPENDS" | tr ',|' '\n\n' | awk '{print $1}')
# stated: the Firebird engine and utilities and Qt's Russian texts; found by
# shlibdeps: the libraries the programs link (names end in their soversion)
for need in firebird3.0-server-core firebird3.0-utils qt6-translations-l10n; do
    echo "$NAMES" | grep -qx -- "$need" || fail "the package does not depend on $need"
done
for need in libfbclient libqt6widgets libqt6core libqt6xml libarchive libc; do
    echo "$NAMES" | grep -qE -- "^$need[0-9.]*(t64)?\$" || fail "the package does not depend on $need"
done
check "package name" test "$(dpkg-deb -f "$DEB" Package)" = geolira
check "package version" test "$(dpkg-deb -f "$DEB" Version)" = "$VERSION"

# --- its files -----------------------------------------------------------------
ROOT="$WORK/root"
mkdir "$ROOT"
dpkg-deb -x "$DEB" "$ROOT" || { echo "FAILED: dpkg-deb -x" >&2; exit 1; }
for f in usr/bin/geolira usr/bin/geolira-initdb usr/bin/geolira-repl usr/bin/geolira-report usr/bin/geolira-admin; do
    check "$f is an executable" test -x "$ROOT/$f"
done
for f in usr/share/geolira/database/10_tables.sql usr/share/geolira/help/Main_window.htm \
         usr/share/geolira/tpl/Form22.txt usr/share/geolira/tpl/form22_.xlsx usr/share/geolira/tpl/form26_.xlsx \
         usr/share/applications/geolira.desktop usr/share/mime/packages/geolira.xml \
         usr/share/icons/hicolor/16x16/apps/geolira.png usr/share/icons/hicolor/48x48/apps/geolira.png \
         usr/share/icons/hicolor/256x256/apps/geolira.png \
         usr/share/man/man1/geolira.1.gz usr/share/man/man1/geolira-initdb.1.gz \
         usr/share/man/man1/geolira-repl.1.gz usr/share/man/man1/geolira-report.1.gz \
         usr/share/man/man1/geolira-admin.1.gz \
         usr/share/doc/geolira/copyright usr/share/doc/geolira/changelog.gz; do
    check "$f is in the package" test -s "$ROOT/$f"
done
check "the package holds nothing outside /usr" test "$(ls "$ROOT")" = usr
# The desktop entry opens transport files with the program, and the types
# it names are declared with their globs.
DESKTOP="$ROOT/usr/share/applications/geolira.desktop"
check "desktop entry passes the file" grep -qx 'Exec=geolira %f' "$DESKTOP"
check "desktop entry names its icon" grep -qx 'Icon=geolira' "$DESKTOP"
for t in local-transport global-transport; do
    check "desktop entry opens $t" grep -q "^MimeType=.*application/x-geolira-$t;" "$DESKTOP"
    check "type $t declared" grep -q "type=\"application/x-geolira-$t\"" "$ROOT/usr/share/mime/packages/geolira.xml"
done
check ".LTF glob" grep -q 'pattern="\*\.ltf"' "$ROOT/usr/share/mime/packages/geolira.xml"
check ".GTF glob" grep -q 'pattern="\*\.gtf"' "$ROOT/usr/share/mime/packages/geolira.xml"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate" desktop-file-validate "$DESKTOP"
fi
# The programs carry no path of this build or checkout.
for f in "$ROOT"/usr/bin/*; do
    if grep -aqF -e "$BUILD" -e "$SOURCE" "$f"; then
        fail "$(basename "$f") names the build or source folder"
    fi
done

# --- run from the unpacked folder --------------------------------------------
HOMEDIR="$WORK/home"
mkdir -p "$HOMEDIR" "$WORK/fb"
# Runs a command in $WORK with a clean environment; the build and source
# folders are covered by empty ones when a private mount namespace is allowed.
# Firebird keeps its lock files in a folder of the test's own: the shared one
# belongs to the firebird user, whom the namespace does not know.
HIDE=0
if unshare --map-root-user --mount true 2>/dev/null; then HIDE=1; else
    echo "note: no private mount namespace here; the build folder stays visible" >&2
fi
run() {
    local envs=(env -i PATH=/usr/bin:/bin HOME="$HOMEDIR" XDG_CONFIG_HOME="$HOMEDIR/.config"
                XDG_RUNTIME_DIR="$HOMEDIR" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen TMPDIR="$WORK"
                FIREBIRD_LOCK="$WORK/fb" FIREBIRD_TMP="$WORK/fb")
    if [ "$HIDE" = 1 ]; then
        (cd "$WORK" && "${envs[@]}" unshare --map-root-user --mount /bin/sh -c '
            b=$1; s=$2; shift 2
            mount -t tmpfs none "$b" && { [ ! -d "$s" ] || mount -t tmpfs none "$s"; } || exit 97
            [ ! -e "$b/bin" ] || exit 98
            exec "$@"' sh "$BUILD" "$SOURCE" "$@")
    else
        (cd "$WORK" && "${envs[@]}" "$@")
    fi
}
BIN="$ROOT/usr/bin"
DB="$WORK/demo.fdb"

run "$BIN/geolira-initdb" "$DB" --district 2 --region 02 --demo >"$WORK/initdb.out" 2>&1
rc=$?
[ $rc -eq 0 ] && [ -s "$DB" ] || { cat "$WORK/initdb.out" >&2; fail "geolira-initdb from the package (exit $rc)"; }

run "$BIN/geolira-report" 22 --database "$DB" --out "$WORK/f22.xlsx" >"$WORK/report.out" 2>&1
rc=$?
if [ $rc -ne 0 ] || [ "$(head -c 2 "$WORK/f22.xlsx" 2>/dev/null)" != PK ]; then
    cat "$WORK/report.out" >&2
    fail "geolira-report 22 from the package (exit $rc)"
fi
run "$BIN/geolira-report" 26 --database "$DB" --from 01.01.1990 --to 31.12.2030 --out "$WORK/f26.xlsx" \
    >"$WORK/report26.out" 2>&1
rc=$?
if [ $rc -ne 0 ] || [ "$(head -c 2 "$WORK/f26.xlsx" 2>/dev/null)" != PK ]; then
    cat "$WORK/report26.out" >&2
    fail "geolira-report 26 from the package (exit $rc)"
fi

run "$BIN/geolira" --help >"$WORK/help.out" 2>&1
rc=$?
if [ $rc -ne 0 ] || ! grep -q -- '--database' "$WORK/help.out" || ! grep -q 'FILE' "$WORK/help.out"; then
    cat "$WORK/help.out" >&2
    fail "geolira --help from the package (exit $rc)"
fi
run "$BIN/geolira-repl" --help >"$WORK/repl.out" 2>&1 || { cat "$WORK/repl.out" >&2; fail "geolira-repl --help"; }
run "$BIN/geolira-admin" check "$DB" --no-validate >"$WORK/admin.out" 2>&1 || { cat "$WORK/admin.out" >&2; fail "geolira-admin check of a new database"; }

# A missing folder is named with both places looked in, and nothing else
# (least of all the build folder) stands in for it.
mv "$ROOT/usr/share/geolira/database" "$WORK/database.away"
run "$BIN/geolira-initdb" "$WORK/second.fdb" --main >"$WORK/missing.out" 2>&1
rc=$?
if [ $rc -eq 0 ] || ! grep -qF "$BIN/database" "$WORK/missing.out" \
        || ! grep -qF "$ROOT/usr/share/geolira/database" "$WORK/missing.out"; then
    cat "$WORK/missing.out" >&2
    fail "geolira-initdb without its scripts (exit $rc) does not name where it looked"
fi
mv "$WORK/database.away" "$ROOT/usr/share/geolira/database"
mv "$ROOT/usr/share/geolira/tpl" "$WORK/tpl.away"
run "$BIN/geolira-report" 22 --database "$DB" --out "$WORK/f22b.xlsx" >"$WORK/missing.out" 2>&1
rc=$?
if [ $rc -eq 0 ] || [ -e "$WORK/f22b.xlsx" ] || ! grep -qF "$BIN/tpl" "$WORK/missing.out" \
        || ! grep -qF "$ROOT/usr/share/geolira/tpl" "$WORK/missing.out"; then
    cat "$WORK/missing.out" >&2
    fail "geolira-report without its templates (exit $rc) does not name where it looked"
fi
mv "$WORK/tpl.away" "$ROOT/usr/share/geolira/tpl"

# --- lintian -------------------------------------------------------------------
if command -v lintian >/dev/null; then
    lintian --fail-on error --tag-display-limit 0 "$DEB" >"$WORK/lintian.out" 2>&1
    rc=$?
    cat "$WORK/lintian.out"
    [ $rc -eq 0 ] || fail "lintian reports errors"
fi

[ $FAILED -eq 0 ] && echo "package test passed"
exit $FAILED
