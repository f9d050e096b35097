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
#   install        what README's 'cmake --install ... --strip' lays out in a prefix of a user's
#                  own names no source or build folder, and it installs the helper but no polkit
#                  action, saying so in one line (WORK unused)
#   install-system 'cmake --install' for the root-owned prefix /usr/local, staged in a DESTDIR,
#                  installs the polkit action where the system's polkit reads it, naming that
#                  prefix's helper and valid against polkit's DTD (WORK unused)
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
# The folder the system's polkit reads actions from, as the build was configured, and
# polkit's DTD (polkitd ships it).
actions=$(sed -n 's/^BRONTEL_POLKIT_ACTIONDIR:PATH=//p' "$build/CMakeCache.txt")
dtd=/usr/share/polkit-1/policyconfig-1.dtd
# The polkit action below ROOT of a copy installed for PREFIX: valid, its id and defaults,
# and its helper, an installed program off the PATH.
action() {
    local root=$1 prefix=$2 file="$1$actions/org.example.brontel.tcpip.policy"
    [ -f "$file" ] || { echo "no polkit action $file"; return 1; }
    xmllint --noout --dtdvalid "$dtd" "$file" || return 1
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
    [ -f "$dtd" ] || skip "no $dtd (scripts/setup installs polkitd)"
    package >/dev/null
    xmllint --noout --dtdvalid "$dtd" "$work"/root"$actions"/*.policy
    action "$work/root" /usr
    ;;
install)
    need cmake
    [ "${BRONTEL_SANITIZED:-}" != 1 ] || skip "a sanitizer build names its source files for its reports"
    src=$(cd "$(dirname "$0")/../.." && pwd)
    # a prefix outside both trees, so that a file naming its own prefix is no finding; run as
    # root, the prefix is given to another user, as a user's own prefix is
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    [ "$(id -u)" != 0 ] || chown nobody: "$prefix"
    said=$(cmake --install "$build" --prefix "$prefix" --strip 2>&1 >/dev/null)
    named=$(grep -rlF -e "$src" -e "$(realpath "$build")" "$prefix" || true)
    [ -z "$named" ] || { echo "installed files that name the source or build tree:"; echo "$named"; exit 1; }
    helper=$prefix/libexec/brontel/brontel-tcpip
    [ -x "$helper" ] || { echo "the helper $helper is not installed"; exit 1; }
    policies=$(find "$prefix" -name '*.policy')
    [ -z "$policies" ] || { echo "a polkit action for a user's own helper:"; echo "$policies"; exit 1; }
    [ "$(wc -l <<<"$said")" = 1 ] && grep -q "^No polkit action for $helper: .*Apply" <<<"$said" ||
        { echo "the install does not say in one line that it installs no polkit action:"; echo "$said"; exit 1; }
    ;;
install-system)
    need cmake
    need xmllint
    [ -f "$dtd" ] || skip "no $dtd (scripts/setup installs polkitd)"
    [ -z "$(find / /usr /usr/local -maxdepth 0 \( ! -user root -o -perm /022 \))" ] ||
        skip "/usr/local is not root's alone on this machine"
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    said=$(DESTDIR=$stage cmake --install "$build" --prefix /usr/local 2>&1 >/dev/null)
    [ -z "$said" ] || { echo "the install said: $said"; exit 1; }
    action "$stage" /usr/local
    ;;
*)
    echo "check.sh: unknown step $step" >&2
    exit 2
    ;;
esac
