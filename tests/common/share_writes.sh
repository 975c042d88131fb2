#!/bin/bash
# The status file on a real SMB share: a Samba server on 127.0.0.1 of a
# network namespace of its own, mounted through a FUSE client (smbnetfs). Execute's bytes arrive on the server as
# written; kills between making the temporary file and renaming it leave it
# behind (a share has no O_TMPFILE), and the next start removes those, and
# only those.
#   share_writes.sh STATUS_HELPER
set -euo pipefail
helper=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "a server on port 445 needs root"
{ command -v smbd >/dev/null && command -v smbnetfs >/dev/null; } || skip "samba or smbnetfs is not installed"
smbshare=$(dirname "$0")/../support/smbshare.sh
T=$(mktemp -d)
trap 'bash "$smbshare" stop "$T/smb"; rm -rf "$T"' EXIT
bash "$smbshare" start "$T/smb"
share=$T/smb/mnt/127.0.0.1/office
server=$T/smb/share

hex() { od -An -tx1 "$1" | tr -d ' \n'; }
fail() { echo "FAIL: $*"; ls -la "$server"; exit 1; }
# The worked example's away text with its timestamp, and 私's at-seat line.
away=8e84202082cd89ba8b4c82c982a282dc82b70d0a8d7390e63a2082bb82cc95d382e80d0a928590c8975c92e83a2082bb82cc82a482bf0d0a81409364986282cd826e826a82c582b70d0a323032362f31322f323020343a32353a35300d0a
atseat=8e84202082cd8ea990c882c982a282dc82b70d0a

cd "$T"
out=$("$helper" "$share" 私 away)
[ -z "$out" ] || fail "Execute told: $out"
[ "$(hex "$server/私.txt")" = "$away" ] || fail "the server holds other bytes"
echo "Execute: 私.txt on the server, $(stat -c %s "$server/私.txt") bytes as written"

# Someone else's file and leftover, which the start must not touch.
printf 'yamada\r\n' > "$server/山田.txt"
printf 'half\r\n' > "$server/.山田.txt.pelmoria-Ab12Cd"
kills=3
for _ in $(seq $kills); do
  rc=0
  "$helper" "$share" 私 crash || rc=$?
  [ "$rc" = 137 ] || fail "the helper was not killed part way (exit $rc)"
done
left=$(find "$server" -maxdepth 1 -name '.私.txt.pelmoria-*' | wc -l)
[ "$left" = "$kills" ] || fail "$kills kills left $left temporary files"
[ "$(hex "$server/私.txt")" = "$away" ] || fail "a kill changed the status file"
echo "$kills kills between create and rename: the status file whole, $left temporary files on the server"

out=$("$helper" "$share" 私 atseat)
[ -z "$out" ] || fail "start-up told: $out"
[ "$(hex "$server/私.txt")" = "$atseat" ] || fail "start-up did not write the at-seat line"
names=$(find "$server" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = ".山田.txt.pelmoria-Ab12Cd 山田.txt 私.txt " ] || fail "after the start the share holds: $names"
echo "start-up: our temporary files gone, 山田's files kept, 私.txt at the seat"
