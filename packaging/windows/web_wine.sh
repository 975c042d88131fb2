#!/bin/bash
# The board as a web page from a Windows PC: PelmoriaBoard.exe from the zip
# serves a share under Wine, without a display, and curl on Linux fetches
# the page, the JSON and the event stream; every answer is compared with
# what the Linux board serves for the same share at the same time.
#   web_wine.sh ZIP LINUX_BOARD WRITER
# LINUX_BOARD: the Linux PelmoriaBoard; WRITER: the Linux build's
# board_writer, which writes a person's status file as the main program does.
set -euo pipefail
zip=$(realpath "$1")
linux_board=$(realpath "$2")
writer=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
for tool in curl python3 unzip iconv wine; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmoria-web-wine.XXXXXX")
# A Wine prefix of this run's own: its wineserver (and the board in it) is
# ended at the exit, and the Linux board by its pid.
export PELMORIA_WINEPREFIX=$work/wine
pids=()
finish() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$PELMORIA_WINEPREFIX wineserver -k 2>/dev/null || true
  if [ $status -eq 0 ]; then rm -rf "$work"; else echo "work folder kept: $work" >&2; fi
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unzip -q "$zip" -d "$work/unzipped"
share=$work/share
mkdir -p "$share"
export LANG=ja_JP.UTF-8
write() { "$writer" "$share" "$@" >/dev/null; }
# 〜 as a Linux input method types it (U+301C): 81 60 in the file.
write 佐藤 away 会議室〜二階 15:00 ok
write 鈴木 trip 大阪 明日
write 高橋 home
write 'A&B' away '<b>打合せ</b>' 16:00 ng
# Another day's file: grey on both.
iconv -f CP932 -t UTF-8 "$share/鈴木.txt" | sed 's/^鈴木/田中/; s|^20[0-9/]* [0-9:]*\r$|2020/01/06 9:30:00\r|' |
  iconv -f UTF-8 -t CP932 >"$share/田中.txt"
# A hostile file: markup, a quote, a control character, bytes code page 932
# does not decode.
printf '<script>alert(1)</script>"</td>\001 \377\240\r\nx\r\n' >"$share/hostile.txt"

# Both boards on the same share, polling twice a second; each says its
# address on its standard output. The Windows one without any display.
"$linux_board" --no-window --serve 0 --share "$share" --interval 0.5 >"$work/linux.out" 2>"$work/linux.err" &
pids+=($!)
winshare="Z:${share//\//\\}"
(cd "$work/unzipped/Pelmoria" &&
 exec env -u DISPLAY -u WAYLAND_DISPLAY "$here/wine-run.sh" ./PelmoriaBoard.exe --no-window --serve 0 \
   --share "$winshare" --interval 0.5 >"$work/windows.out" 2>"$work/windows.err") &
pids+=($!)
url_of() {
  local _
  for _ in $(seq 600); do
    grep -ao 'http://127\.0\.0\.1:[0-9]*/' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$2 said no address: $(cat "$1" "${1%.out}.err")"
}
linux=$(url_of "$work/linux.out" "the Linux board")
windows=$(url_of "$work/windows.out" "PelmoriaBoard.exe")
echo "Linux board on $linux, PelmoriaBoard.exe under Wine on $windows"

# The same answers: status line and headers (but the date and the page's
# nonce), and each refusal's body.
answer() {  # answer URL NAME [curl options]: headers to NAME.h, body to NAME.b
  local url=$1 name=$2
  shift 2
  curl -sS --max-time 10 -D "$work/$name.h" -o "$work/$name.b" "$@" "$url" ||
    fail "curl $* $url failed"
  sed -i '/^Date: /d; s/nonce-[A-Za-z0-9+\/=_-]*/nonce-N/g' "$work/$name.h"
}
for side in linux windows; do
  base=${!side}
  answer "$base" "$side-page"
  answer "$base" "$side-head" -I
  answer "${base}board.json" "$side-json"
  answer "${base}no-such-file" "$side-404"
  answer "${base}..%2f..%2fwindows%2fwin.ini" "$side-traversal"
  answer "$base" "$side-post" -X POST -d x=1
  answer "$base" "$side-host" -H 'Host: board.example'
done
# The bodies' lengths are compared below, through the bodies.
for name in page head json; do
  sed -i '/^Content-Length: /d' "$work/linux-$name.h" "$work/windows-$name.h"
done
for name in page head json 404 traversal post host; do
  cmp -s "$work/linux-$name.h" "$work/windows-$name.h" ||
    fail "$name: the headers differ: $(diff "$work/linux-$name.h" "$work/windows-$name.h")"
done
for name in 404 traversal post host; do
  cmp -s "$work/linux-$name.b" "$work/windows-$name.b" || fail "$name: the answers differ"
done
grep -q '^HTTP/1.1 404' "$work/windows-traversal.h" || fail "an encoded traversal was not 404"
grep -q '^HTTP/1.1 421' "$work/windows-host.h" || fail "another host name was not refused"

# The JSON and the page: the same bytes, but the poll's time and the nonce.
# A row's id is its file name's bytes as the board keeps them, UTF-8 on both
# systems. The order of the rows is each system's collation of the names; it
# is shown, not compared.
python3 - "$work" <<'EOF' || exit 1
import json, re, sys
work = sys.argv[1]
def read(name):
    with open(f"{work}/{name}", "rb") as f:
        return f.read()
def ids_checked(rows, codec, side):
    for row in rows:
        want = (row["name"] + ".txt").encode(codec).hex()
        if row["id"] != want:
            sys.exit(f"FAIL: {side}: id {row['id']} of {row['name']} is not its file name's bytes {want}")
def rows_by_name(rows):
    return {r["name"]: r for r in rows}
linux, windows = json.loads(read("linux-json.b")), json.loads(read("windows-json.b"))
ids_checked(linux["rows"], "utf-8", "Linux")
ids_checked(windows["rows"], "utf-8", "Windows")
for key in ("ok", "columns"):
    if linux[key] != windows[key]:
        sys.exit(f"FAIL: board.json's {key} differs: {linux[key]} / {windows[key]}")
a, b = rows_by_name(linux["rows"]), rows_by_name(windows["rows"])
if a != b:
    sys.exit(f"FAIL: board.json's rows differ:\n{json.dumps(a, ensure_ascii=False)}\n{json.dumps(b, ensure_ascii=False)}")
if len(a) != 6 or not a["田中"]["stale"] or a["佐藤"]["destination"] != "会議室～二階":
    sys.exit(f"FAIL: not the share's six rows: {json.dumps(a, ensure_ascii=False)}")
print("board.json: the same rows; order on Linux:", " ".join(r["name"] for r in linux["rows"]),
      "/ under Wine:", " ".join(r["name"] for r in windows["rows"]))
def page(name):
    text = read(name).decode("utf-8")
    text = re.sub(r'nonce="[^"]*"', 'nonce="N"', text)
    text = re.sub(r'<span id="poll">[^<]*</span>', '<span id="poll">T</span>', text)
    lines = text.split("\n")
    rows = sorted(l for l in lines if l.startswith("<tr data-id="))
    return [l for l in lines if not l.startswith("<tr data-id=")], rows
pa, pb = page("linux-page.b"), page("windows-page.b")
if pa != pb:
    import difflib
    sys.exit("FAIL: the pages differ:\n" + "\n".join(difflib.unified_diff(pa[0] + pa[1], pb[0] + pb[1], lineterm="")))
if len(pa[1]) != 6 or "&lt;script&gt;" not in "".join(pa[1]):
    sys.exit("FAIL: the page has not the six rows, escaped")
print(f"the page: the same {len(read('linux-page.b'))} bytes but the nonce and the poll's time")
EOF

# The event stream: the whole board first, then after a status file
# changes and one goes, one update with that row and that id.
for side in linux windows; do
  curl -sSN --max-time 60 "${!side}events" >"$work/$side.events" 2>"$work/$side.events.err" &
  pids+=($!)
done
for side in linux windows; do
  for _ in $(seq 100); do grep -q '^event: snapshot' "$work/$side.events" && break; sleep 0.1; done
  grep -q '^event: snapshot' "$work/$side.events" || fail "$side: no snapshot on /events"
done
write 佐藤 away 銀行 16:30 ng
rm "$share/高橋.txt"
python3 - "$work" <<'EOF' || exit 1
import json, sys, time
work = sys.argv[1]
def change(side, codec):
    deadline = time.time() + 20
    while time.time() < deadline:
        with open(f"{work}/{side}.events", "rb") as f:
            events = f.read().decode("utf-8").split("\n\n")
        upsert, removed = {}, []
        for event in events:
            lines = event.split("\n")
            if lines[0] == "event: update" and len(lines) > 1 and lines[1].startswith("data: "):
                data = json.loads(lines[1][6:])
                for row in data["upsert"]:
                    upsert[row["name"]] = row
                removed += data["removed"]
        if "佐藤" in upsert and removed:
            row = upsert["佐藤"]
            if row["id"] != "佐藤.txt".encode(codec).hex() or removed != ["高橋.txt".encode(codec).hex()]:
                sys.exit(f"FAIL: {side}: the update's ids: {row['id']}, {removed}")
            del row["id"]
            return row
        time.sleep(0.1)
    sys.exit(f"FAIL: {side}: no update with the change on /events")
a, b = change("linux", "utf-8"), change("windows", "utf-8")
if a != b or a["destination"] != "銀行" or a["back"] != "16:30":
    sys.exit(f"FAIL: the updates differ: {a} / {b}")
print("/events: the same update:", json.dumps(a, ensure_ascii=False))
EOF
echo "PASS: PelmoriaBoard.exe --serve under Wine serves what the Linux board serves"
