#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the installed tree.
# Usage: install_test.sh <build dir> <project version>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
while read -r file; do
  [ -e "$prefix/$file" ] || fail "install is missing $file"
done < <(expected_files)
check_desktop_files "$prefix"
check_manual_pages "$prefix"
for id in "${APP_IDS[@]}"; do
  grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "$id.metainfo.xml has no release entry for version $version"
done
zcat "$prefix/share/doc/sensornet-field-tools/changelog.gz" | head -1 | grep -qF "($version)" ||
  fail "the newest changelog entry is not version $version"
check_programs_start "$prefix/bin" "$tmp/home"
echo "install test passed"
