#!/bin/bash
# A real SMB share on this machine: a Samba server of our own and the FUSE
# client smbnetfs mounting it, both in a network namespace of their own, so
# that the server's port 445 (the only one the client uses) meets no other
# run's. The mount is in the machine's mount namespace: every program here,
# Wine's too, sees the share through it. Everything lives under DIR.
#   smbshare.sh start DIR  the share at DIR/mnt/127.0.0.1/office, the same
#                          folder on the server's side at DIR/share; exits 77
#                          when it cannot be set up here (not root, a tool or
#                          /dev/fuse missing), 1 when it did not come up
#   smbshare.sh stop DIR   unmounts, ends the client and the server by the
#                          pids recorded under DIR; does nothing when nothing
#                          runs. The caller removes DIR afterwards.
set -euo pipefail

port_busy() {  # port 445 listening in this process's network namespace
  grep -qiE '^ *[0-9]+: [0-9A-F]{8}:01BD [0-9A-F]{8}:0000 0A' /proc/net/tcp 2>/dev/null
}

# configure DIR: the server's and the client's configuration files.
configure() {
  local T=$1
  mkdir -p "$T"/{run,lock,state,cache,private,log,share,home/.smb,mnt}
  cat >"$T/smb.conf" <<CONF
[global]
  workgroup = OFFICE
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = 445
  pid directory = $T/run
  lock directory = $T/lock
  state directory = $T/state
  cache directory = $T/cache
  private dir = $T/private
  log file = $T/log/%m.log
  map to guest = Bad User
  guest account = root
  unix charset = UTF-8
  disable spoolss = yes
  load printers = no
[office]
  path = $T/share
  read only = no
  guest ok = yes
  force user = root
CONF
  printf '[global]\nclient min protocol = SMB2\nunix charset = UTF-8\n' >"$T/home/.smb/smb.conf"
  printf 'include "smbnetfs.auth"\ninclude "smbnetfs.host"\n' >"$T/home/.smb/smbnetfs.conf"
  printf 'auth "guest" ""\n' >"$T/home/.smb/smbnetfs.auth"
  printf 'host 127.0.0.1 OFFICE visible=true\n' >"$T/home/.smb/smbnetfs.host"
  chmod 600 "$T"/home/.smb/*
}

# inside DIR: run in the new namespace; its loopback, the server, then the
# client in the foreground of a process whose pid is recorded. Both outlive
# this shell and keep the namespace alive until they end.
inside() {
  local T=$1 _
  ip link set lo up
  smbd -s "$T/smb.conf" -D
  for _ in $(seq 100); do [ -s "$T/run/smbd.pid" ] && port_busy && break; sleep 0.1; done
  if ! [ -s "$T/run/smbd.pid" ] || ! port_busy; then
    echo "smbd did not start" >&2
    cat "$T"/log/*.log >&2 || true
    return 1
  fi
  HOME=$T/home smbnetfs -f "$T/mnt" </dev/null >>"$T/log/smbnetfs.log" 2>&1 &
  echo $! >"$T/run/smbnetfs.pid"
}

start() {
  local T=$1 tool seen='' _
  [ "$(id -u)" = 0 ] || { echo "a Samba server of our own needs root" >&2; exit 77; }
  for tool in unshare ip smbd smbnetfs fusermount mountpoint; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 77; }
  done
  [ -e /dev/fuse ] || { echo "no /dev/fuse" >&2; exit 77; }
  configure "$T"
  unshare -n "$BASH" "${BASH_SOURCE[0]}" inside "$T" || { stop "$T"; exit 1; }
  # Up once a file on the server's side shows through the mount.
  echo up >"$T/share/.up"
  for _ in $(seq 100); do
    if [ -e "$T/mnt/127.0.0.1/office/.up" ]; then seen=1; break; fi
    sleep 0.1
  done
  rm -f "$T/share/.up"
  [ -z "$seen" ] || return 0
  echo "the share did not show through the mount" >&2
  cat "$T/log/smbnetfs.log" >&2 || true
  stop "$T"
  exit 1
}

# end PIDFILE: ends the process it names, waits for it (5 s at most), and
# forgets it.
end() {
  local pid _
  pid=$(cat "$1" 2>/dev/null) || return 0
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$1"
}

stop() {
  local T=$1
  if mountpoint -q "$T/mnt" 2>/dev/null; then
    fusermount -u "$T/mnt" 2>/dev/null || fusermount -uz "$T/mnt" 2>/dev/null || true
  fi
  end "$T/run/smbnetfs.pid"
  end "$T/run/smbd.pid"
}

case ${1:-} in
  start | stop | inside) [ $# = 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
    "$1" "$(realpath -m "$2")" ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
