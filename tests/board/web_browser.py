#!/usr/bin/env python3
"""The board's web page in a real browser: Debian's chromium, headless, with
a profile of its own, driven through the DevTools protocol on 127.0.0.1.
The real PelmoriaBoard serves a shared directory that the main program's
writer changes; the page must follow without a reload, show a hostile
file as text, and reconnect by itself after the server restarts.
Screenshots of the phone and the tablet layouts go to SHOTS_DIR.
  web_browser.py PELMORIABOARD WRITER SHOTS_DIR"""

import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import DevTools, page_socket  # noqa: E402

INTERVAL = 0.5
BOUND = INTERVAL + 1.0  # the page shows a change within one poll and a second

board_program, writer, shots = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="pelmoria-web-")
shared = os.path.join(work, "shared")
os.makedirs(shared)
env = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
env.pop("QT_QPA_PLATFORM", None)  # --no-window needs none
children = []
failed = False


def fail(message):
    global failed
    failed = True
    print("FAIL: " + message, flush=True)
    raise SystemExit(1)


def stop(process):
    if process.poll() is None:
        process.kill()  # by its own pid
        process.wait(timeout=10)


def cleanup():
    for p in children:
        stop(p)
    if failed and os.path.isdir(work):
        print("work folder kept: " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)


def write(*args):
    subprocess.run([writer, shared, *args], env=env, check=True)


def stamp(when):
    return f"{when.year}/{when.month:02}/{when.day:02} {when.hour}:{when.minute:02}:{when.second:02}"


def restamp(name, when):
    """The status file of name with its timestamp line set to when."""
    path = os.path.join(shared, name + ".txt")
    lines = open(path, "rb").read().split(b"\r\n")
    lines[-2] = stamp(when).encode("cp932")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"\r\n".join(lines))
    os.replace(tmp, path)


def start_board(port=0):
    log = open(os.path.join(work, "board.log"), "ab")
    p = subprocess.Popen(
        [board_program, "--no-window", "--serve", f"127.0.0.1:{port}", "--share", shared, "--interval", str(INTERVAL)],
        env=env, stdout=subprocess.PIPE, stderr=log)
    children.append(p)
    line = p.stdout.readline().decode()
    if "http://127.0.0.1:" not in line:
        fail("the board did not say where it serves: " + repr(line))
    url = line.split()[-1]
    return p, url


def start_browser():
    profile = os.path.join(work, "profile")
    args = [shutil.which("chromium") or "/usr/bin/chromium", "--headless=new", f"--user-data-dir={profile}",
            "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", "--no-first-run",
            "--no-default-browser-check", "--disable-gpu", "--disable-extensions", "--disable-sync",
            "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
            "--disable-dev-shm-usage", "--lang=ja", "--hide-scrollbars", "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # chromium refuses root otherwise; the page is our own
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                         stderr=open(os.path.join(work, "chromium.log"), "wb"))
    children.append(p)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
            return p, int(open(port_file).read().split()[0])
        if p.poll() is not None:
            fail("chromium ended: " + open(os.path.join(work, "chromium.log")).read()[-2000:])
        time.sleep(0.1)
    fail("chromium gave no DevTools port")


ROWS = """JSON.stringify([...document.querySelectorAll('#rows tr')].map(tr =>
  [...tr.cells].map(td => td.textContent).concat([tr.className, tr.cells[1].className, tr.cells[3].className])))"""


def rows(page):
    return json.loads(page.evaluate(ROWS))


def row_of(page, name):
    for r in rows(page):
        if r[0] == name:
            return r
    return None


def shows(page, name, column, text, what, bound=BOUND, since=None):
    """Waits until name's cell in column holds text; prints how long."""
    start = since or time.monotonic()
    expression = (f"[...document.querySelectorAll('#rows tr')].some(tr => tr.cells[0].textContent === {json.dumps(name)}"
                  f" && tr.cells[{column}].textContent.includes({json.dumps(text)}))")
    took = page.wait_for(expression, bound + 5)
    if took is None:
        fail(f"{what}: not shown; the page has {rows(page)}")
    total = time.monotonic() - start
    if total > bound:
        fail(f"{what}: shown after {total:.2f} s, bound {bound} s")
    print(f"{what}: shown after {total:.2f} s (bound {bound} s)", flush=True)


def screenshot(page, name, width, height, scale, mobile):
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale, mobile=mobile)
    page.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    shot = page.call("Page.captureScreenshot", format="png")
    import base64
    path = os.path.join(shots, name)
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    print("screenshot " + path, flush=True)


try:
    # The office: three people, as the main program writes them.
    write("私", "away", "会議室", "15:00", "ok")
    write("山田", "trip", "大阪支社", "12/24")
    write("佐藤", "home")
    board, url = start_board()
    browser, devtools_port = start_browser()
    page = DevTools(page_socket(devtools_port))
    page.call("Page.enable")
    page.call("Runtime.enable")
    page.call("Log.enable")
    page.call("Emulation.setDeviceMetricsOverride", width=1280, height=800, deviceScaleFactor=1, mobile=False)
    page.call("Page.navigate", url=url)
    if page.wait_for("document.documentElement.dataset.stream === 'open'", 15) is None:
        fail("the page's script did not open its event stream; console: "
             + json.dumps([e for e in page.events if e["method"] in ("Log.entryAdded", "Runtime.exceptionThrown")])[:2000])

    # The three, sorted by 名前, with their states and cells.
    got = rows(page)
    names = [r[0] for r in got]
    print("rows:", got, flush=True)
    if sorted(names) != sorted(["私", "山田", "佐藤"]):
        fail(f"the page shows {names}")
    expected_order = page.evaluate(
        "JSON.stringify(['私','山田','佐藤'].sort(new Intl.Collator('ja', {numeric: true}).compare))")
    if names != json.loads(expected_order):
        fail(f"not sorted by 名前: {names}")
    me, yamada, sato = row_of(page, "私"), row_of(page, "山田"), row_of(page, "佐藤")
    if me[1:5] != ["外出", "会議室", "15:00", "ＯＫ"] or "s-away" not in me[7]:
        fail(f"私: {me}")
    if yamada[1:4] != ["出張", "大阪支社", "12/24"] or "s-trip" not in yamada[7]:
        fail(f"山田: {yamada}")
    if sato[1] != "帰宅" or "s-home" not in sato[7]:
        fail(f"佐藤: {sato}")
    # The state colours apply: the page's own style ran under its policy.
    colour = page.evaluate("getComputedStyle(document.querySelector('#rows td.s-away')).backgroundColor")
    if colour != "rgb(255, 230, 153)":
        fail(f"the away colour is {colour}")
    for e in page.events:
        text = json.dumps(e)
        if "Content Security Policy" in text or "Content-Security-Policy" in text:
            fail("the page broke its own policy: " + text[:500])

    # A change on disk shows without a reload.
    page.evaluate("window.notReloaded = true")
    write("山田", "away", "銀行", "16:30", "ng")
    shows(page, "山田", 2, "銀行", "a changed status")
    write("鈴木", "away", "食堂", "12:00", "ok")
    shows(page, "鈴木", 2, "食堂", "a new person")
    write("鈴木", "seat")  # the at-seat line rewrites a file that is there
    shows(page, "鈴木", 1, "在席", "back at the seat")
    os.remove(os.path.join(shared, "佐藤.txt"))
    if page.wait_for("![...document.querySelectorAll('#rows td.name')].some(td => td.textContent === '佐藤')", BOUND) is None:
        fail("a removed file still shows")
    print("a removed person: gone", flush=True)
    write("佐藤", "home")
    shows(page, "佐藤", 1, "帰宅", "the person back")
    if not page.evaluate("window.notReloaded === true"):
        fail("the page reloaded")

    # The marks: a return time passed today, a status from yesterday.
    now = datetime.datetime.now()
    if now.hour >= 2:
        back = now - datetime.timedelta(minutes=30)
        write("高橋", "away", "客先", f"{back.hour}:{back.minute:02}", "ok")
        restamp("高橋", now - datetime.timedelta(hours=1))
        shows(page, "高橋", 3, "（超過）", "an overdue return")
        if "overdue" not in row_of(page, "高橋")[8]:
            fail("the overdue cell is not marked")
    write("田中", "away", "打合せ", "17:00", "ok")
    restamp("田中", now - datetime.timedelta(days=1))
    shows(page, "田中", 5, stamp(now - datetime.timedelta(days=1)).split()[0], "a status from yesterday")
    if "stale" not in row_of(page, "田中")[6]:
        fail("yesterday's row is not greyed")

    screenshot(page, "web-tablet.png", 1280, 800, 1, False)
    # The reception view: large text, a big clock showing the time.
    before = datetime.datetime.now()
    size = float(page.evaluate("getComputedStyle(document.body).fontSize").rstrip("px"))
    clock = page.evaluate("JSON.stringify([document.getElementById('clock').textContent,"
                          " getComputedStyle(document.getElementById('clock')).fontSize])")
    clock_text, clock_size = json.loads(clock)
    hours = {f"{before.hour}:", f"{datetime.datetime.now().hour}:"}
    if size < 24 or float(clock_size.rstrip("px")) < 2 * size or not any(h in clock_text for h in hours):
        fail(f"the tablet view: text {size}px, clock {clock_text!r} at {clock_size}")
    # A long 行先 beside a long 着席予定, as people type them.
    write("伊藤", "away", "本社ビル3階 第二会議室（営業部との定例打合せ、終わり次第戻ります）", "打合せが終わり次第", "ok")
    shows(page, "伊藤", 2, "第二会議室", "a long destination")
    screenshot(page, "web-phone.png", 390, 844, 2, True)
    # A phone: cards, no header row, nothing wider than the screen; the long
    # 行先 has the card's width and wraps into a few lines, not a column.
    layout = json.loads(page.evaluate("JSON.stringify([getComputedStyle(document.querySelector('thead')).display,"
                                      " document.documentElement.scrollWidth])"))
    if layout[0] != "none" or layout[1] > 390:
        fail(f"the phone view: header row {layout[0]}, width {layout[1]}")
    card = json.loads(page.evaluate(
        "(() => { const tr = [...document.querySelectorAll('#rows tr')].find(tr => tr.cells[0].textContent === '伊藤');"
        " const dest = tr.cells[2], line = parseFloat(getComputedStyle(dest).lineHeight) || 1.2 * parseFloat(getComputedStyle(dest).fontSize);"
        " return JSON.stringify([dest.getBoundingClientRect().width, tr.clientWidth, dest.getBoundingClientRect().height / line]); })()"))
    if card[0] < 0.8 * card[1] or card[2] > 3.5:
        fail(f"the phone view: the long 行先 is {card[0]:.0f}px of a {card[1]}px card, {card[2]:.1f} lines")
    print(f"layouts: tablet text {size:.0f}px and clock {clock_size}; phone cards within {layout[1]}px", flush=True)
    page.call("Emulation.setDeviceMetricsOverride", width=1280, height=800, deviceScaleFactor=1, mobile=False)

    # A hostile file shows as text, runs nothing.
    hostile = ("<script>window.pwned=1</script>\"</td><img src=x onerror=\"window.pwned=2\">".encode()
               + b"\x01\x1b" + b"\x80\xa0\xfd" + "会議室".encode("cp932") + b"\x81")
    with open(os.path.join(shared, "x.tmp"), "wb") as f:
        f.write(hostile)
    os.replace(os.path.join(shared, "x.tmp"), os.path.join(shared, "悪意.txt"))
    shows(page, "悪意", 2, "<script>window.pwned=1</script>\"</td><img src=x", "a hostile file")
    bad = row_of(page, "悪意")
    if bad[1] != "不明" or "^A^[" not in bad[2] or "\ufffd" not in bad[2]:
        fail(f"the hostile file: {bad}")
    if page.evaluate("typeof window.pwned") != "undefined" or page.evaluate("document.querySelectorAll('#rows img, #rows script').length"):
        fail("the hostile file's markup ran")
    screenshot(page, "web-hostile.png", 1280, 800, 1, False)
    # The page as served holds it escaped too (before the script redraws it).
    page.call("Page.reload")
    if page.wait_for("document.documentElement.dataset.stream === 'open'", 15) is None:
        fail("the page did not open its stream after a reload")
    if page.evaluate("typeof window.pwned") != "undefined":
        fail("the hostile file's markup ran from the served page")
    print("a hostile file: shown as text, nothing ran", flush=True)

    # The server restarts: the page reconnects by itself and catches up.
    port = int(url.rstrip("/").rsplit(":", 1)[1])
    page.evaluate("window.notReloaded = true")
    stop(board)
    if page.wait_for("document.documentElement.dataset.stream === 'lost'", 10) is None:
        fail("the page did not notice the server going")
    write("私", "away", "食堂", "13:00", "ok")
    board, _ = start_board(port)
    restarted = time.monotonic()
    shows(page, "私", 2, "食堂", "after the server's restart", bound=3.0 + 2 * BOUND, since=restarted)
    if not page.evaluate("window.notReloaded === true"):
        fail("the page reloaded to reconnect")

    # The server full (200 streams held by others): the page shows the
    # table it was served, says it is not live, and joins once there is room.
    import socket
    page.call("Page.navigate", url="about:blank")
    time.sleep(3 * INTERVAL)  # its stream is found closed at a poll's write
    holders = []
    start = time.monotonic()
    while time.monotonic() - start < 10:  # until the server says it is full
        h = socket.create_connection(("127.0.0.1", port), timeout=10)
        h.sendall(b"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        answer = h.recv(64)
        if answer.startswith(b"HTTP/1.1 503"):
            h.close()
            break
        if not answer.startswith(b"HTTP/1.1 200"):
            fail("a holder was answered " + repr(answer))
        holders.append(h)
        if len(holders) > 200:
            fail("more than 200 streams open")
    if len(holders) != 200:
        fail(f"the server was full with {len(holders)} streams of others")
    page.call("Page.navigate", url=url)
    if page.wait_for("document.documentElement.dataset.stream === 'lost'", 10) is None:
        fail("the page did not say it is not live with the server full")
    refused = time.monotonic()
    if row_of(page, "私") is None:
        fail("the page served with the server full shows no table: " + str(rows(page)))
    for h in holders:
        h.close()
    # Room at once, but the page comes back only after the server's
    # Retry-After, and at most half as long again.
    retry_after = 5
    took = page.wait_for("document.documentElement.dataset.stream === 'open'", 15)
    if took is None:
        fail("the page did not join once the server had room")
    joined = time.monotonic() - refused
    if joined < retry_after - 0.5 or joined > retry_after * 1.5 + 3:
        fail(f"the page came back {joined:.1f} s after its refusal; Retry-After {retry_after} s")
    print(f"the server full: the page showed its table, and joined {joined:.1f} s after its refusal"
          f" (Retry-After {retry_after} s)", flush=True)

    # With its window too (offscreen here), and beside the reception screen.
    stop(board)
    for extra in ([], ["--reception"]):
        runtime = tempfile.mkdtemp(dir=work)
        os.chmod(runtime, 0o700)
        windowed = subprocess.Popen(
            [board_program, "--serve", "127.0.0.1:0", "--share", shared, *extra],
            env=dict(env, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime),
            stdout=subprocess.PIPE, stderr=open(os.path.join(work, "board-window.log"), "ab"))
        children.append(windowed)
        line = windowed.stdout.readline().decode()
        if "http://127.0.0.1:" not in line:
            fail("the board with a window did not serve: " + repr(line))
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        # Served at once: what the first poll has read so far, until it ends.
        deadline = time.monotonic() + 10
        while True:
            with opener.open(line.split()[-1] + "board.json", timeout=10) as r:
                board_json = json.load(r)
            if board_json.get("loading") is not True or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        names = sorted(row["name"] for row in board_json["rows"])
        if "私" not in names or "山田" not in names:
            fail(f"the board with a window {extra} serves {names}")
        stop(windowed)
        print(f"with a window {extra}: serves {len(names)} rows", flush=True)
    print("PASS", flush=True)
except SystemExit:
    raise
except Exception as e:  # a crash of the test is a failure with its reason
    fail(f"{type(e).__name__}: {e}")
finally:
    cleanup()
