#!/bin/bash
# 伝言 on a real SMB share: a Samba server on 127.0.0.1 of a network
# namespace of its own, mounted through a FUSE client (smbnetfs). There the
# move that refuses to replace (renameat2's RENAME_NOREPLACE) fails with
# EINVAL and hard links with EPERM, so a message gets its name by an empty
# file of the writer's own, made exclusively, that the written file is
# renamed over; and chmod is taken but changes nothing (the server's own
# modes hold). The bytes arrive on the server as written; a message is
# listed, marked read and counted; two writers at once lose none; a writer
# killed before the rename leaves a hidden file that nothing lists.
#   messages_smb.sh MESSAGE_HELPER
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
folder=$server/.伝言/佐藤

hex() { od -An -tx1 "$1" | tr -d ' \n'; }
fail() { echo "FAIL: $*"; ls -laR "$server"; exit 1; }
names() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
# The helper's message for 佐藤 with the text "t 1".
memo=50656c6d6f7269612093608cbe20310d0a88b690e63a208db293a10d0a93fa8e9e3a20323032362f31322f32312031343a30353a30390d0a918a8ee83a208e5293638fa48e96208e5293630d0a97708c8f3a209364986282aa82a082e882dc82b582bd0d0a9364986294d48d863a2030332d313233342d353637380d0a8ef395748ed23a208ef395740d0a967b95b63a0d0a7420310d0a
form='^20261221-140509-[A-Za-z0-9-]+-[0-9a-f]{16}\.txt$'

out=$("$helper" "$share" leave 佐藤 1 t) && fail "a message for someone without a folder was taken"
[ "$out" = "佐藤 さんはまだ伝言を受け取れません（Pelmoria を起動すると受け取れるようになります）" ] ||
  fail "the refusal said: $out"

out=$("$helper" "$share" prepare 佐藤) || fail "prepare: $out"
[ -d "$folder/read" ] || fail "no folder on the server"
echo "prepare: .伝言/佐藤/read on the server, modes $(stat -c %a "$server/.伝言" "$folder" "$folder/read" | tr '\n' ' ')(the server's, not 3775)"

out=$("$helper" "$share" leave 佐藤 1 t) || fail "leave: $out"
file=$(names "$folder" | tr ' ' '\n' | grep -v '^read$')
[ "$(names "$folder")" = "$file read " ] || fail "the folder holds: $(names "$folder")"
[[ $file =~ $form ]] || fail "a file name out of form: $file"
[ "$(hex "$folder/$file")" = "$memo" ] || fail "the server holds other bytes"
echo "leave: $file on the server, $(stat -c %s "$folder/$file") bytes as written, nothing else beside it"

[ "$("$helper" "$share" list 佐藤)" = "$file	t 1" ] || fail "the list is not the one message"
[ "$("$helper" "$share" count)" = "佐藤	1" ] || fail "the count is not 1"
out=$("$helper" "$share" read 佐藤 "$file") || fail "read: $out"
[ "$(names "$folder")" = "read " ] || fail "after read the folder holds: $(names "$folder")"
[ "$(hex "$folder/read/20261222-$file")" = "$memo" ] || fail "read/ holds other bytes"
[ "$("$helper" "$share" count)" = "佐藤	0" ] || fail "the count after read is not 0"
echo "read: moved to read/20261222-$file, the count 0"

"$helper" "$share" leave 佐藤 20 a >"$T/a.out" & a=$!
"$helper" "$share" leave 佐藤 20 b >"$T/b.out" & b=$!
wait "$a" || fail "writer a: $(cat "$T/a.out")"
wait "$b" || fail "writer b: $(cat "$T/b.out")"
listed=$("$helper" "$share" list 佐藤 | wc -l)
[ "$listed" = 40 ] || fail "two writers of 20 left $listed messages"
[ "$(find "$folder" -maxdepth 1 -type f | wc -l)" = 40 ] || fail "the server holds other files than the 40"
echo "two writers at once: 40 messages, none lost"

rc=0
"$helper" "$share" crash 佐藤 || rc=$?
[ "$rc" = 137 ] || fail "the helper was not killed part way (exit $rc)"
left=$(find "$folder" -maxdepth 1 -name '.20261221-*.txt.pelmoria-*' | wc -l)
[ "$left" = 1 ] || fail "the kill left $left temporary files"
[ "$("$helper" "$share" list 佐藤 | wc -l)" = 40 ] || fail "the killed write is listed"
[ "$("$helper" "$share" count)" = "佐藤	40" ] || fail "the killed write is counted"
echo "a kill before the rename: one hidden temporary file, not listed, not counted"
