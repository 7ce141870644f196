#!/bin/sh
# Runs one test program inside a private network namespace, the only place where tests
# send broadcast or multicast or sweep subnets. The program's namespace is the PC with
# two network cards, each cabled to a device network of its own; the devices live in
# namespaces of their own behind the cables:
#
#   PC (the test)                          device network 1 ("dev1")
#     snt0 10.77.0.1/24, default route <-> snt1 10.77.0.2/24
#                                          device network 2 ("dev2")
#     snt2 10.78.0.1/20                <-> snt3 10.78.0.2/20 and 10.78.3.7/20
#
# 255.255.255.255 leaves through snt0 only (the default route), as on a laptop whose
# Wi-Fi holds the default route. Each device namespace has a default route on its link,
# which multicast needs to join a group. The test runs programs or makes sockets in a
# device namespace through its path in SNT_NETNS_PEER_NS / SNT_NETNS_PEER2_NS
# ("nsenter --net=<path> ..." or setns). Exit 77 means skipped.
#   netns_run.sh <test program> [arguments]
set -u
SKIP=77

if [ "$#" -lt 1 ]; then
  echo "usage: $0 <test program> [arguments]" >&2
  exit 2
fi

# The inner run is marked by an argument that only unshare below passes, never by
# an inherited variable: a stray SNT_IN_NETNS must not make this script set up
# and broadcast in the caller's own network.
INNER=--inside-new-netns
if [ "$1" != "$INNER" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: broadcast/multicast tests need root to create a private network namespace (unshare -n); run ctest as root."
    exit $SKIP
  fi
  if ! unshare -n true 2>/dev/null; then
    echo "SKIPPED: cannot create a network namespace here (unshare -n failed; the container lacks CAP_SYS_ADMIN)."
    exit $SKIP
  fi
  exec unshare -n sh "$0" "$INNER" "$@"
fi
shift

holders=""
cleanup() {
  for pid in $holders; do kill "$pid" 2>/dev/null; done
}
fail() {
  echo "netns_run.sh: $1" >&2
  cleanup
  exit 1
}
# In a fresh namespace no link is up yet, not even loopback (tunnel modules may
# add fallback links, but those stay down).
[ -z "$(ip -o link show up)" ] || fail "refusing to set up: this network namespace is not a fresh private one"

# Starts a process that holds a new network namespace of its own (it lives as long as
# the process) and prints its pid once the namespace exists.
hold_namespace() {
  # Bounded, so that a run killed on its time-out leaves nothing behind for long.
  unshare -n sleep 900 >/dev/null 2>&1 &
  held=$!
  own=$(readlink /proc/$$/ns/net)
  i=0
  while [ "$(readlink /proc/$held/ns/net 2>/dev/null)" = "$own" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && return 1
    sleep 0.01
  done
  echo "$held"
}

# Cables the PC's link $1 (address $2) to link $3 of the device namespace of pid $4,
# which gets the addresses after that.
cable() {
  link=$1 address=$2 peer=$3 pid=$4
  shift 4
  ip link add "$link" type veth peer name "$peer" netns "$pid" || fail "cannot create the veth pair $link (is the veth module available?)"
  ip addr add "$address" dev "$link" || fail "cannot address $link"
  ip link set "$link" up || fail "cannot bring $link up"
  for a in "$@"; do
    nsenter --net="/proc/$pid/ns/net" ip addr add "$a" dev "$peer" || fail "cannot address $peer"
  done
  nsenter --net="/proc/$pid/ns/net" sh -c "ip link set lo up && ip link set $peer up && ip route add default dev $peer" ||
    fail "cannot bring $peer up"
}

wait_for_carrier() {
  i=0
  while ! ip link show "$1" | grep -q LOWER_UP; do
    i=$((i + 1))
    [ $i -gt 50 ] && fail "$1 has no carrier after 5 s"
    sleep 0.1
  done
}

ip link set lo up || fail "cannot bring loopback up"
dev1=$(hold_namespace) || fail "cannot make the namespace of device network 1"
holders="$dev1"
dev2=$(hold_namespace) || fail "cannot make the namespace of device network 2"
holders="$holders $dev2"
cable snt0 10.77.0.1/24 snt1 "$dev1" 10.77.0.2/24
cable snt2 10.78.0.1/20 snt3 "$dev2" 10.78.0.2/20 10.78.3.7/20
ip route add default dev snt0 || fail "cannot add the default route"
# Wait for the carriers so that the first datagrams are not lost.
wait_for_carrier snt0
wait_for_carrier snt2

export SNT_IN_NETNS=1
export SNT_NETNS_LOCAL=10.77.0.1
export SNT_NETNS_PEER=10.77.0.2
export SNT_NETNS_PEER_NS=/proc/$dev1/ns/net
export SNT_NETNS_LOCAL2=10.78.0.1
export SNT_NETNS_PEER2=10.78.0.2
export SNT_NETNS_FAR2=10.78.3.7
export SNT_NETNS_PEER2_NS=/proc/$dev2/ns/net
"$@"
status=$?
cleanup
exit $status
