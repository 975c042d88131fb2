#!/bin/bash
# The status file on a real SMB share: a Samba server on 127.0.0.1, mounted
# through a FUSE client (smbnetfs). Execute's bytes arrive on the server as
# written; kills between making the temporary file and renaming it leave it
# behind (a share has no O_TMPFILE), and the next start removes those, and
# only those.
#   share_writes.sh STATUS_HELPER
set -euo pipefail
helper=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "a server on port 445 needs root"
command -v smbd >/dev/null && command -v smbnetfs >/dev/null || skip "samba or smbnetfs is not installed"
# libsmbclient takes no other port; another server there is not ours.
if (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null; then skip "port 445 is taken"; fi

T=$(mktemp -d)
# A share name of this run's own: should another server win port 445 after
# all, its shares are not ours and the mount finds nothing.
name=writes$$
cleanup() {
  fusermount -u "$T/mnt" 2>/dev/null || true
  if [ -f "$T/run/smbd.pid" ]; then kill "$(cat "$T/run/smbd.pid")" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap cleanup EXIT
mkdir -p "$T"/{run,lock,state,cache,private,log,share,mnt,home/.smb}
cat > "$T/smb.conf" <<CONF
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
[$name]
  path = $T/share
  read only = no
  guest ok = yes
  force user = root
CONF
smbd -s "$T/smb.conf" -D || skip "smbd did not start"
for _ in $(seq 50); do [ -s "$T/run/smbd.pid" ] && break; sleep 0.1; done
kill -0 "$(cat "$T/run/smbd.pid" 2>/dev/null)" 2>/dev/null || skip "smbd did not stay up"
H=$T/home
printf '[global]\nclient min protocol = SMB2\nunix charset = UTF-8\n' > "$H/.smb/smb.conf"
printf 'include "smbnetfs.auth"\ninclude "smbnetfs.host"\n' > "$H/.smb/smbnetfs.conf"
printf 'auth "guest" ""\n' > "$H/.smb/smbnetfs.auth"
printf 'host 127.0.0.1 OFFICE visible=true\n' > "$H/.smb/smbnetfs.host"
chmod 600 "$H"/.smb/*
share=$T/mnt/127.0.0.1/$name
HOME=$H smbnetfs "$T/mnt" || skip "smbnetfs could not mount"
for _ in $(seq 50); do [ -d "$share" ] && break; sleep 0.2; done
[ -d "$share" ] || skip "the share could not be mounted"

hex() { od -An -tx1 "$1" | tr -d ' \n'; }
fail() { echo "FAIL: $*"; ls -la "$T/share"; exit 1; }
# The worked example's away text with its timestamp, and 私's at-seat line.
away=8e84202082cd89ba8b4c82c982a282dc82b70d0a8d7390e63a2082bb82cc95d382e80d0a928590c8975c92e83a2082bb82cc82a482bf0d0a81409364986282cd826e826a82c582b70d0a323032362f31322f323020343a32353a35300d0a
atseat=8e84202082cd8ea990c882c982a282dc82b70d0a

cd "$T"
out=$("$helper" "$share" 私 away)
[ -z "$out" ] || fail "Execute told: $out"
[ "$(hex "$T/share/私.txt")" = "$away" ] || fail "the server holds other bytes"
echo "Execute: 私.txt on the server, $(stat -c %s "$T/share/私.txt") bytes as written"

# Someone else's file and leftover, which the start must not touch.
printf 'yamada\r\n' > "$T/share/山田.txt"
printf 'half\r\n' > "$T/share/.山田.txt.pelmoria-Ab12Cd"
kills=3
for _ in $(seq $kills); do
  rc=0
  "$helper" "$share" 私 crash || rc=$?
  [ "$rc" = 137 ] || fail "the helper was not killed part way (exit $rc)"
done
left=$(find "$T/share" -maxdepth 1 -name '.私.txt.pelmoria-*' | wc -l)
[ "$left" = "$kills" ] || fail "$kills kills left $left temporary files"
[ "$(hex "$T/share/私.txt")" = "$away" ] || fail "a kill changed the status file"
echo "$kills kills between create and rename: the status file whole, $left temporary files on the server"

out=$("$helper" "$share" 私 atseat)
[ -z "$out" ] || fail "start-up told: $out"
[ "$(hex "$T/share/私.txt")" = "$atseat" ] || fail "start-up did not write the at-seat line"
names=$(cd "$T/share" && ls -A | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = ".山田.txt.pelmoria-Ab12Cd 山田.txt 私.txt " ] || fail "after the start the share holds: $names"
echo "start-up: our temporary files gone, 山田's files kept, 私.txt at the seat"
