#!/usr/bin/env bash
# The Debian package's checks, one ctest step each:  check.sh STEP BUILD_FOLDER WORK_FOLDER
#   build          the package (cpack) into WORK/deb, unpacked into the fresh folder WORK/root
#   lintian        lintian finds neither an error nor a warning in it
#   desktop-entry  its menu entry passes desktop-file-validate without a remark
#   metainfo       its AppStream metadata, named after its id, passes appstreamcli
#                  validate-tree --no-net (the metadata and the menu entry it launches)
#   fonts          it names the package of the faces the windows are laid out for
#   polkit         its polkit action validates against polkit's DTD (xmllint), with the
#                  defaults of the action and the path of the helper it carries
#   install        what README's 'cmake --install ... --strip' lays out names no source or build
#                  folder, and its polkit action names its helper (WORK unused)
# A step whose tool is missing, or that finds no package, is skipped (exit 77).
set -euo pipefail
step=$1 build=$2 work=$3
skip() { echo "skipped: $*" >&2; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/setup installs it)"; }
package() {
    local debs=("$work"/deb/brontel_*.deb)
    [ -f "${debs[0]}" ] || skip "no package in $work/deb (the step package.build makes it)"
    echo "${debs[0]}"
}
# The polkit action below ROOT of a copy installed for PREFIX: its id and defaults, and its
# helper, an installed program off the PATH.
action() {
    local root=$1 prefix=$2 file="$1$2/share/polkit-1/actions/org.example.brontel.tcpip.policy"
    [ -f "$file" ] || { echo "no polkit action $file"; return 1; }
    local helper=$prefix/libexec/brontel/brontel-tcpip
    local want="org.example.brontel.tcpip auth_admin auth_admin auth_admin_keep $helper"
    local got
    got=$(xmllint --xpath 'concat(//action/@id, " ", //defaults/allow_any, " ",
        //defaults/allow_inactive, " ", //defaults/allow_active, " ",
        //annotate[@key="org.freedesktop.policykit.exec.path"])' "$file")
    [ "$got" = "$want" ] || { echo "the polkit action says \"$got\", not \"$want\""; return 1; }
    [ -x "$root$helper" ] || { echo "the helper $root$helper is not installed"; return 1; }
}
case $step in
build)
    need cpack; need dpkg-deb; need dpkg-shlibdeps
    rm -rf "$work"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb"
    dpkg-deb -x "$(package)" "$work/root"
    ;;
lintian)
    need lintian
    deb=$(package)
    lintian --fail-on error,warning "$deb"
    ;;
desktop-entry)
    need desktop-file-validate
    package >/dev/null
    out=$(desktop-file-validate "$work/root/usr/share/applications/brontel.desktop" 2>&1) || true
    [ -z "$out" ] || { echo "$out"; exit 1; }
    ;;
metainfo)
    need appstreamcli
    package >/dev/null
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$work"/root/usr/share/metainfo/*.xml)
    [ -f "$work/root/usr/share/metainfo/$id.metainfo.xml" ] || { echo "no metadata named $id.metainfo.xml"; exit 1; }
    appstreamcli validate-tree --no-net "$work/root"
    ;;
fonts)
    need fc-match; need dpkg-query
    deb=$(package)
    face=$(fc-match -f '%{file}' 'Liberation Sans')
    case $face in */LiberationSans*) ;; *) skip "no Liberation Sans on this machine" ;; esac
    owner=$(dpkg-query -S "$(realpath "$face")" 2>/dev/null | cut -d: -f1) ||
        skip "$face belongs to no package"
    peers=$(dpkg-deb -f "$deb" Depends Recommends | tr ',|' '\n\n' | sed 's/(.*//; s/^.*: //; s/ //g')
    grep -qx "$owner" <<<"$peers" || { echo "the package neither depends on nor recommends $owner"; exit 1; }
    ;;
polkit)
    need xmllint
    dtd=/usr/share/polkit-1/policyconfig-1.dtd
    [ -f "$dtd" ] || skip "no $dtd (scripts/setup installs polkitd)"
    package >/dev/null
    xmllint --noout --dtdvalid "$dtd" "$work"/root/usr/share/polkit-1/actions/*.policy
    action "$work/root" /usr
    ;;
install)
    need cmake
    need xmllint
    [ "${BRONTEL_SANITIZED:-}" != 1 ] || skip "a sanitizer build names its source files for its reports"
    src=$(cd "$(dirname "$0")/../.." && pwd)
    # a prefix outside both trees, so that a file naming its own prefix is no finding
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    cmake --install "$build" --prefix "$prefix" --strip >/dev/null
    named=$(grep -rlF -e "$src" -e "$(realpath "$build")" "$prefix" || true)
    [ -z "$named" ] || { echo "installed files that name the source or build tree:"; echo "$named"; exit 1; }
    action "" "$prefix"
    ;;
*)
    echo "check.sh: unknown step $step" >&2
    exit 2
    ;;
esac
