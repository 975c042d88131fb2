# shellcheck shell=bash
# A real SMB share on this machine: a Samba server of our own on 127.0.0.1
# and the FUSE client smbnetfs mounting it, everything under one folder.
# Source it after xvfb.sh, then:
#   smb_start FOLDER     sets $smb_share (the mounted share) and
#                        $smb_server_dir (the same folder on the server side)
#   smb_stop             unmounts and ends the server (also at exit)
# Only port 445 works with the client, so two runs on one machine take
# turns through a lock.

smb_root=
smb_mnt=
smb_pid=

smb_port_busy() {  # 127.0.0.1:445 (or any address) listening
  grep -qiE '^ *[0-9]+: [0-9A-F]{8}:01BD [0-9A-F]{8}:0000 0A' /proc/net/tcp 2>/dev/null
}

smb_start() {
  smb_root=$1
  local tool
  for tool in smbd smbnetfs fusermount; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
  done
  [ -e /dev/fuse ] || { echo "no /dev/fuse" >&2; exit 1; }
  exec 9>"${TMPDIR:-/tmp}/pelmoria-smb-445.lock"
  flock -w 600 9 || { echo "port 445 stayed taken" >&2; exit 1; }
  local _
  for _ in $(seq 300); do smb_port_busy || break; sleep 1; done
  smb_port_busy && { echo "something else listens on port 445" >&2; exit 1; }

  local T=$smb_root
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
  smbd -s "$T/smb.conf" -D 9>&-
  for _ in $(seq 100); do [ -s "$T/run/smbd.pid" ] && smb_port_busy && break; sleep 0.1; done
  smb_pid=$(cat "$T/run/smbd.pid" 2>/dev/null || true)
  [ -n "$smb_pid" ] && smb_port_busy || { echo "smbd did not start" >&2; cat "$T"/log/*.log >&2 || true; exit 1; }

  printf '[global]\nclient min protocol = SMB2\nunix charset = UTF-8\n' >"$T/home/.smb/smb.conf"
  printf 'include "smbnetfs.auth"\ninclude "smbnetfs.host"\n' >"$T/home/.smb/smbnetfs.conf"
  printf 'auth "guest" ""\n' >"$T/home/.smb/smbnetfs.auth"
  printf 'host 127.0.0.1 OFFICE visible=true\n' >"$T/home/.smb/smbnetfs.host"
  chmod 600 "$T"/home/.smb/*
  HOME=$T/home smbnetfs "$T/mnt" 9>&- || { echo "smbnetfs did not mount" >&2; exit 1; }
  smb_mnt=$T/mnt
  smb_share=$T/mnt/127.0.0.1/office
  smb_server_dir=$T/share
  for _ in $(seq 100); do ls "$smb_share" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "the share did not come up through the mount" >&2
  exit 1
}

smb_stop() {
  if [ -n "$smb_mnt" ]; then
    fusermount -u "$smb_mnt" 2>/dev/null || fusermount -uz "$smb_mnt" 2>/dev/null || true
    smb_mnt=
  fi
  if [ -n "$smb_pid" ]; then
    kill "$smb_pid" 2>/dev/null || true
    local _
    for _ in $(seq 50); do kill -0 "$smb_pid" 2>/dev/null || break; sleep 0.1; done
    smb_pid=
  fi
  return 0
}
