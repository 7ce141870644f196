# Checks shared by the install test and the package test: what an installed tree
# under a prefix must hold, and that its programs start from there.

APP_IDS=(net.sensornet.Traffic net.sensornet.Discover)
ICON_SIZES=(16 24 32 48 64 128 256)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files every install holds, relative to the prefix.
expected_files() {
  echo bin/Traffic
  echo bin/Discover
  echo bin/ReceiverSim
  echo bin/DeviceSim
  local program
  for program in Traffic Discover ReceiverSim DeviceSim; do
    echo "share/man/man1/$program.1.gz"
  done
  echo share/doc/sensornet-field-tools/copyright
  echo share/doc/sensornet-field-tools/changelog.gz
  local id size
  for id in "${APP_IDS[@]}"; do
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in "${ICON_SIZES[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
  done
}

# The desktop entries and metainfo validate, and each entry starts a program and
# names an icon that the install holds.
check_desktop_files() {
  local prefix=$1 id exec icon
  for id in "${APP_IDS[@]}"; do
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "$id.desktop does not validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
      fail "$id.metainfo.xml does not validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$id.desktop")
    [ -x "$prefix/bin/$exec" ] || fail "$id.desktop starts '$exec', which is not in $prefix/bin"
    icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/$id.desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$id.desktop names icon '$icon', which is not installed"
  done
}

# The manual pages are gzipped roff that groff reads without a warning (checked where
# groff is installed; the build does not need it).
check_manual_pages() {
  local prefix=$1 page warnings
  for page in "$prefix"/share/man/man1/*.1.gz; do
    gzip -t "$page" || fail "$page is not gzipped"
    zcat "$page" | head -1 | grep -q '^\.TH ' || fail "$page does not start with .TH"
    command -v groff >/dev/null || continue
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff cannot read $page"
    [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  done
}

# Discover lists (no device answers in no time) and Traffic opens its window and
# keeps running, both from the installed bin/ with HOME in a scratch folder.
check_programs_start() {
  local bin=$1 home=$2 pid rc
  mkdir -p "$home"
  HOME=$home QT_QPA_PLATFORM=offscreen "$bin/Discover" --list --seconds 0 ||
    fail "installed Discover --list --seconds 0 exited with $?"
  HOME=$home QT_QPA_PLATFORM=offscreen "$bin/Traffic" &
  pid=$!
  sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && rc=0 || rc=$?
    fail "installed Traffic ended at start with $rc"
  fi
  kill "$pid"
  wait "$pid" || true
}
