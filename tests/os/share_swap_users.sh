#!/bin/bash
# A share that is a subfolder of a folder the office's group can write: a
# colleague swaps it for a link to a private folder of the user who runs the
# writer and the board. The board's page then shows no row of that folder,
# the writer's next Execute touches nothing in it, and both say why, once. A
# share reached through a link from the start works as before. Two real
# users, made here (root) and removed at the end.
#   share_swap_users.sh STATUS_HELPER BOARD
set -euo pipefail
helper=$1
board=$2
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root for its test users"; exit 77; }
for tool in useradd groupadd setpriv curl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

replaced=共有ディレクトリが別の場所に置き換えられています
work=$(mktemp -d)
chmod 755 "$work"
users=()
pids=()
group=pelmoria-t$$-g
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  for user in "${users[@]}"; do userdel "$user" >/dev/null 2>&1 || true; done
  groupdel "$group" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

groupadd "$group"
victim=pelmoria-t$$-v
colleague=pelmoria-t$$-c
for user in "$victim" "$colleague"; do
  useradd -M -N -g "$group" -d "$work/home-$user" "$user"
  users+=("$user")
done

as_user() {  # user, command...
  local user=$1
  shift
  setpriv --reuid "$user" --regid "$group" --init-groups env HOME="$work" LC_ALL=C.UTF-8 "$@"
}
# The same in the background: the subshell becomes the program, so that $!
# is the program's pid, which the end kills.
spawn_as() {
  exec setpriv --reuid "$1" --regid "$group" --init-groups env HOME="$work" LC_ALL=C.UTF-8 "${@:2}"
}

wait_for() {  # what, command...: true within about 20 s
  local what=$1
  shift
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

board_json() {  # url: ok, notice and every text of the rows, one a line
  curl -sf --noproxy '*' "$1board.json" | python3 -c '
import json, sys
d = json.load(sys.stdin)
print("ok" if d["ok"] else "not ok")
print("notice:" + d.get("notice", ""))
for r in d["rows"]:
    print(json.dumps(r, ensure_ascii=False))'
}
board_shows() {  # url, a line's text (whole with -x)
  local out
  out=$(board_json "$1") || return 1
  grep -q "${3:--F}" -- "$2" <<<"$out"
}
steps_done() { [ "$(grep -c '^done$' "$1" || true)" = "$2" ]; }
state_of() { (cd "$1" && for f in *; do stat -c '%n %i %s %Y %a %U' "$f"; od -An -tx1 "$f"; done); }

run_case() {  # name, "swap" or "link"
  local name=$1 how=$2
  local top=$work/$name
  local office=$top/office home=$top/home
  mkdir -p "$office" "$home"
  chown root:"$group" "$office"
  chmod 2775 "$office"
  chown "$victim" "$home"
  as_user "$victim" mkdir -m 2775 "$office/行先"
  as_user "$victim" mkdir -m 700 "$home/private"
  printf '\x8e\x52\x93\x63\r\n' | as_user "$victim" tee "$home/private/山田.txt" >/dev/null
  printf '\x8e\xd0\x8a\x4f\x94\xe9\r\n' | as_user "$victim" tee "$home/private/社外秘.txt" >/dev/null
  local share=$office/行先
  if [ "$how" = link ]; then
    # The share as the person named it: a link of their own to the office's.
    as_user "$victim" ln -s "$office/行先" "$home/共有"
    share=$home/共有
  fi

  spawn_as "$victim" "$board" --no-window --serve 127.0.0.1:0 --share "$share" --interval 0.2 \
    >"$top/board.out" 2>"$top/board.log" &
  pids+=($!)
  wait_for "the board did not serve" grep -q 'http://127.0.0.1:' "$top/board.out"
  local url
  url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$top/board.out" | head -1)

  mkfifo "$top/steps"
  spawn_as "$victim" "$helper" "$share" 山田 session <"$top/steps" >"$top/writer.out" &
  pids+=($!)
  exec 3>"$top/steps"
  echo away >&3
  wait_for "the first Execute did not end" steps_done "$top/writer.out" 1
  [ -f "$office/行先/山田.txt" ] || fail "$name: the first Execute wrote no 山田.txt"
  # What the later Executes write over, so that a write shows.
  cp "$office/行先/山田.txt" "$top/first.txt"
  printf 'stale\r\n' >"$office/行先/山田.txt"
  wait_for "$name: the board did not show 山田" board_shows "$url" '"name": "山田"'

  local before
  before=$(state_of "$home/private")
  if [ "$how" = swap ]; then
    as_user "$colleague" mv "$office/行先" "$office/行先.old"
    as_user "$colleague" ln -s "$home/private" "$office/行先"
  fi
  echo away >&3
  echo away >&3
  wait_for "the later Executes did not end" steps_done "$top/writer.out" 3
  exec 3>&-

  [ "$(state_of "$home/private")" = "$before" ] || fail "$name: the private folder changed"
  local told
  told=$(grep -cF "$replaced" "$top/writer.out" || true)
  if [ "$how" = swap ]; then
    [ "$told" = 1 ] || fail "$name: the writer said it $told times: $(cat "$top/writer.out")"
    [ "$(cat "$office/行先.old/山田.txt")" = $'stale\r' ] || fail "$name: the old share's file was written"
    wait_for "$name: the page did not say the share was replaced" board_shows "$url" "notice:$replaced"
    board_shows "$url" 'not ok' -xF || fail "$name: the page says the board is live"
    ! board_shows "$url" 社外秘 || fail "$name: the page shows the private file"
    # Polls later, the log still says it once.
    sleep 1
    [ "$(grep -cF "$replaced" "$top/board.log")" = 1 ] || fail "$name: the log: $(cat "$top/board.log")"
    echo "$name: private folder unchanged, the writer and the board said 「$replaced」 once"
  else
    [ "$told" = 0 ] || fail "$name: a legitimate link was taken for a replaced share"
    cmp -s "$office/行先/山田.txt" "$top/first.txt" || fail "$name: the later Execute wrote nothing"
    if grep -qvx 'done' "$top/writer.out"; then fail "$name: the writer said: $(cat "$top/writer.out")"; fi
    board_shows "$url" ok -xF || fail "$name: the board does not read the share"
    echo "$name: written and shown through the link"
  fi
}

run_case swapped swap
run_case through-a-link link
echo PASS
