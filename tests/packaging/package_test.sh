#!/usr/bin/env bash
# Checks a built Debian package: it holds the installed tree under /usr, its
# run-time dependencies were computed, and the programs start from the unpacked
# package's bin/.
# Usage: package_test.sh <package.deb>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
deb=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

dpkg-deb -c "$deb" | awk '{print $NF}' >"$tmp/contents"
while read -r file; do
  grep -qxF "./usr/$file" "$tmp/contents" || fail "package is missing /usr/$file"
done < <(expected_files)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 ||
  fail "package depends on no Qt library: were the dependencies computed? ($(dpkg-deb -f "$deb" Depends))"

dpkg-deb -x "$deb" "$tmp/root"
check_desktop_files "$tmp/root/usr"
check_manual_pages "$tmp/root/usr"
check_programs_start "$tmp/root/usr/bin" "$tmp/home"
echo "package test passed: $deb"
