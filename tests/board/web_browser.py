#!/usr/bin/env python3
"""The board's web page in a real browser: Debian's chromium, headless, with
a profile of its own, driven through the DevTools protocol on 127.0.0.1.
The real PelmoriaBoard serves a shared directory that the main program's
writer changes; the page must follow without a reload, show a hostile
file as text, and reconnect by itself after the server restarts. Read-only
by default; with --allow-messages the 伝言 form on a row writes one message
file, and a POST from elsewhere is refused.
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
import urllib.error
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


def start_board(port=0, extra=()):
    log = open(os.path.join(work, "board.log"), "ab")
    p = subprocess.Popen(
        [board_program, "--no-window", "--serve", f"127.0.0.1:{port}", "--share", shared, "--interval", str(INTERVAL),
         *extra],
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
    # Its singleton folder in the run's own folder, which goes with the run.
    browser_tmp = os.path.join(work, "tmp")
    os.makedirs(browser_tmp, exist_ok=True)
    p = subprocess.Popen(args, env=dict(env, TMPDIR=browser_tmp), stdout=subprocess.DEVNULL,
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
  [...tr.cells].slice(0, 6).map(td => td.textContent).concat([tr.className, tr.cells[1].className, tr.cells[3].className])))"""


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


def message_files():
    top = os.path.join(shared, ".伝言")
    return sorted(os.path.join(d, f) for d, _, files in os.walk(top) for f in files)


def post(url, body, headers):
    request = urllib.request.Request(url + "message", data=body, method="POST", headers=headers)
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(request, timeout=10) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


def messages_cell(page, name):
    return json.loads(page.evaluate(
        f"(() => {{ const tr = [...document.querySelectorAll('#rows tr')].find(tr => tr.cells[0].textContent === {json.dumps(name)});"
        " const td = tr && tr.querySelector('td.msgs');"
        " return JSON.stringify(td ? [td.getAttribute('aria-label'), (td.querySelector('.count') || {}).textContent || ''] : null); })()"))


def messages_page(read_only_url, port):
    """--allow-messages: the form on a row writes one file; refusals write none."""
    global board
    code, _ = post(read_only_url, b"to=00", {"Content-Type": "application/x-www-form-urlencoded",
                                             "Origin": read_only_url.rstrip("/")})
    if code != 405:
        fail(f"a POST to the read-only board was answered {code}")
    write("山田", "messages")  # as 山田's own Pelmoria makes the folder
    stop(board)
    board, url = start_board(port, ["--allow-messages"])
    page.call("Page.navigate", url=url)
    if page.wait_for("document.documentElement.dataset.stream === 'open' && document.querySelectorAll('button.leave').length > 0", 15) is None:
        fail("the page with --allow-messages offers no form")
    # The count column: 0 unread for 山田, nothing for one without a folder.
    if page.wait_for("[...document.querySelectorAll('#rows tr')].some(tr => tr.cells[0].textContent === '山田'"
                     " && tr.querySelector('td.msgs').getAttribute('aria-label') === '未読の伝言 0 件')", BOUND + 5) is None:
        fail(f"山田's count: {messages_cell(page, '山田')}")
    if messages_cell(page, "佐藤")[0] is not None:
        fail(f"佐藤 has no folder, yet: {messages_cell(page, '佐藤')}")

    def open_form(name):
        page.evaluate(f"[...document.querySelectorAll('#rows tr')].find(tr => tr.cells[0].textContent === {json.dumps(name)})"
                      ".querySelector('button.leave').click()")
        if page.wait_for("document.getElementById('leave').open", 5) is None:
            fail("the form did not open")

    # The memo, typed: 相手, two 用件, 電話番号, a text of two lines, 受付者.
    open_form("山田")
    if page.evaluate("document.getElementById('leave-title').textContent") != "伝言 — 山田 さんへ":
        fail("the form's title: " + page.evaluate("document.getElementById('leave-title').textContent"))
    if page.evaluate("document.activeElement.name") != "from":
        fail("the form does not start at 相手")
    page.call("Input.insertText", text="株式会社山本 鈴木様")
    page.evaluate("document.querySelectorAll('#leave input[name=subject]')[0].click();"
                  "document.querySelectorAll('#leave input[name=subject]')[1].click();"
                  "document.querySelector('#leave input[name=phone]').focus()")
    page.call("Input.insertText", text="03-1234-5678")
    page.evaluate("document.querySelector('#leave textarea').focus()")
    page.call("Input.insertText", text="見積書の件です。\n明日までにお願いします")
    page.evaluate("document.querySelector('#leave input[name=taker]').focus()")
    page.call("Input.insertText", text="受付 田中")
    if page.evaluate("document.querySelector('#leave .chars').textContent") != "あと 380 文字":
        fail("the room left: " + page.evaluate("document.querySelector('#leave .chars').textContent"))
    screenshot(page, "web-message-form.png", 1280, 800, 1, False)
    screenshot(page, "web-message-form-phone.png", 390, 844, 2, True)
    if page.evaluate("document.getElementById('leave').getBoundingClientRect().right") > 390:
        fail("the form is wider than the phone")
    page.call("Emulation.setDeviceMetricsOverride", width=1280, height=800, deviceScaleFactor=1, mobile=False)
    page.evaluate("document.querySelector('#leave button[type=submit]').click()")
    if page.wait_for("!document.getElementById('leave').open", 5) is None:
        fail("the form stayed open: " + page.evaluate("document.querySelector('#leave .refused').textContent"))
    if page.wait_for("document.getElementById('said').textContent === '山田 さんに伝言を残しました'", 5) is None:
        fail("no word of the message left: " + page.evaluate("document.getElementById('said').textContent"))
    files = message_files()
    if len(files) != 1 or os.path.dirname(files[0]) != os.path.join(shared, ".伝言", "山田"):
        fail(f"message files: {files}")
    text = open(files[0], "rb").read().decode("cp932")
    for line in ["宛先: 山田", "相手: 株式会社山本 鈴木様", "用件: 電話がありました、折り返しお電話ください",
                 "電話番号: 03-1234-5678", "受付者: 受付 田中", "本文:\r\n見積書の件です。\r\n明日までにお願いします\r\n"]:
        if line not in text:
            fail(f"the file lacks {line!r}: {text!r}")
    print("a message from the form: " + os.path.basename(files[0]), flush=True)
    # The count follows with the poll; the page never holds the text.
    if page.wait_for("[...document.querySelectorAll('#rows tr')].some(tr => tr.cells[0].textContent === '山田'"
                     " && tr.querySelector('td.msgs .count').textContent === '1')", BOUND + 5) is None:
        fail(f"山田's count after a message: {messages_cell(page, '山田')}")
    if messages_cell(page, "山田")[0] != "未読の伝言 1 件":
        fail(f"山田's count for a screen reader: {messages_cell(page, '山田')}")
    if "見積書" in page.evaluate("document.body.innerText"):
        fail("the page shows a message's text")

    # A refused field: the reason shown, what was typed kept, nothing written.
    open_form("山田")
    if page.evaluate("document.querySelector('#leave input[name=taker]').value") != "受付 田中":
        fail("受付者 is not remembered")
    page.evaluate("document.querySelector('#leave textarea').focus()")
    page.call("Input.insertText", text="雪だるま☃")
    page.evaluate("document.querySelector('#leave button[type=submit]').click()")
    if page.wait_for("document.querySelector('#leave .refused').textContent !== ''", 5) is None:
        fail("a refused text said nothing")
    reason = page.evaluate("document.querySelector('#leave .refused').textContent")
    if not page.evaluate("document.getElementById('leave').open") or \
            page.evaluate("document.querySelector('#leave textarea').value") != "雪だるま☃":
        fail("the refused form did not keep what was typed")
    screenshot(page, "web-message-refused.png", 1280, 800, 1, False)
    print("a refused field: " + reason, flush=True)
    page.call("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape", windowsVirtualKeyCode=27)
    page.call("Input.dispatchKeyEvent", type="keyUp", key="Escape", code="Escape", windowsVirtualKeyCode=27)
    if page.wait_for("!document.getElementById('leave').open", 5) is None:
        fail("Esc did not close the form")
    if len(message_files()) != 1:
        fail(f"a refused or cancelled form wrote: {message_files()}")
    screenshot(page, "web-messages.png", 1280, 800, 1, False)
    screenshot(page, "web-messages-phone.png", 390, 844, 2, True)
    page.call("Emulation.setDeviceMetricsOverride", width=1280, height=800, deviceScaleFactor=1, mobile=False)

    # The same POST from elsewhere: no token, another Origin, too large.
    here = url.rstrip("/")
    served = urllib.request.build_opener(urllib.request.ProxyHandler({})).open(url, timeout=10).read().decode()
    token = served.split('{"token":"', 1)[1].split('"', 1)[0]
    body = ("to=" + "山田.txt".encode().hex() + "&text=x").encode()
    form = {"Content-Type": "application/x-www-form-urlencoded"}
    for what, headers, data, status in [
            ("no token", dict(form, Origin=here), body, 403),
            ("another Origin", dict(form, Origin="http://evil.example", **{"X-Board-Token": token}), body, 403),
            ("too large", dict(form, Origin=here, **{"X-Board-Token": token}), body + b"&from=" + b"a" * 9000, 413)]:
        code, said = post(url, data, headers)
        if code != status:
            fail(f"a POST with {what}: {code} {said}")
        print(f"a POST with {what}: {code} {said.strip()}", flush=True)
    if len(message_files()) != 1:
        fail(f"a refused POST wrote: {message_files()}")
    code, said = post(url, body, dict(form, Origin=here, **{"X-Board-Token": token}))
    if code != 200 or len(message_files()) != 2:
        fail(f"the page's own POST: {code} {said}")
    for f in message_files():
        os.remove(f)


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

    # Read-only by default: no form, no token, a POST refused.
    if page.evaluate("document.querySelectorAll('button.leave, dialog, form').length") != 0:
        fail("the read-only page offers a form")
    messages_page(url, port)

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
