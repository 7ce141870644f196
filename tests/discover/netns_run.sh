#!/bin/sh
# Runs one test program inside a private network namespace, the only place
# where tests send broadcast or multicast: loopback up and a veth pair
# (snt0 10.77.0.1/24 <-> snt1 10.77.0.2/24) with the default route on snt0,
# which multicast needs to join a group. Exit 77 means skipped.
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

fail() {
  echo "netns_run.sh: $1" >&2
  exit 1
}
# In a fresh namespace no link is up yet, not even loopback (tunnel modules may
# add fallback links, but those stay down).
[ -z "$(ip -o link show up)" ] || fail "refusing to set up: this network namespace is not a fresh private one"

export SNT_IN_NETNS=1
export SNT_NETNS_LOCAL=10.77.0.1
export SNT_NETNS_PEER=10.77.0.2
ip link set lo up || fail "cannot bring loopback up"
ip link add snt0 type veth peer name snt1 || fail "cannot create the veth pair (is the veth module available?)"
ip addr add "$SNT_NETNS_LOCAL/24" dev snt0 || fail "cannot address snt0"
ip addr add "$SNT_NETNS_PEER/24" dev snt1 || fail "cannot address snt1"
ip link set snt0 up || fail "cannot bring snt0 up"
ip link set snt1 up || fail "cannot bring snt1 up"
ip route add default dev snt0 || fail "cannot add the default route"
# Wait for the carrier so that the first datagrams are not lost.
i=0
while ! ip link show snt0 | grep -q LOWER_UP; do
  i=$((i + 1))
  [ $i -gt 50 ] && fail "snt0 has no carrier after 5 s"
  sleep 0.1
done
exec "$@"
