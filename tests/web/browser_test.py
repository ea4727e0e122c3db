#!/usr/bin/python3
"""The web build in headless Chromium, against the desktop's headless run of the same taps.

    browser_test.py WEB_BUILD_DIR DESKTOP_QUORVEL [SHOTS_DIR]

With QUORVEL_WEB_GALLERY=DIR it also writes half-size copies of the shots there (web-NAME.png),
as docs/gallery/ holds them beside the desktop's.

Serves WEB_BUILD_DIR on 127.0.0.1, opens index.html in headless Chromium (DevTools protocol) and
walks the tour's path: the main page, a Section A page answered, the intensive-listening panel,
each screenshot compared with the desktop's headless shot of the same screen; it checks that the
first tap both unlocked the audio and acted, that the page's listening file was fetched when the
page opened and not before, answers one test question, and checks that the records kept it over a
reload and in a new tab; last, with IndexedDB taken away, that the user-data notice shows.
Then it plays the tour (scripts/tour.txt) inside the page as a headless run plays it (virtual
clock, silent audio, every listening file fetched first) and diffs its scene dumps, screen by
screen, with the desktop's (tools/compare_scenes.py): every text, rect, colour and state.
Prints the sizes and the time to the first frame. Exit 77 (skipped) without chromium, the web
build or the desktop binary.
"""
import base64
import gzip
import json
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))

SKIP = 77
# A shot may differ from the desktop's where the glyph rasteriser rounds differently; a changed
# layout moves whole words and bars, far more than this.
MAX_DIFFERING = 0.01
NOTICE = "学习记录的保存出现了问题，部分成绩可能没有保存。"

# The tour's path (design points: origin at the lower left, y up), the shots named after it.
PRACTICE_PATH = [
    ("shot", "main"),
    ("tap", 320, 575),  # 真题练习: the paper list
    ("tap", 131, 760),  # Section A of the newest paper
    ("tap", 320, 570),  # its second option
    ("shot", "practice-a-answered"),
    ("tap", 360, 230),  # 逐句精听
    ("shot", "intensive"),
]
# Keys: typing into a Section C box and Return, then Esc as Back.
TYPING_PATH = [
    ("tap", 320, 575),  # the paper list
    ("tap", 131, 600),  # Section C of the newest paper
    ("tap", 320, 525),  # its first answer box
    ("type", "throw away"),
    ("key", "return"),
    ("shot", "practice-c-typed"),
]
KEYS = {"return": ("Enter", "Enter", 13), "escape": ("Escape", "Escape", 27)}
TEST_PATH = [
    ("tap", 320, 385),  # 每日一测
    ("tap", 320, 800),  # a Section A item
    ("tap", 320, 690),  # its first option
]


def skip(reason):
    print(f"browser_test: skipped: {reason}")
    sys.exit(SKIP)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def desktop_shots(quorvel, out, path, name):
    """The desktop's headless shots of a path (the same waits as the page's), on fresh data."""
    lines = []
    for step in path:
        if step[0] == "tap":
            lines += [f"tap {step[1]} {step[2]}", "wait 0.5"]
        elif step[0] == "type":
            lines.append(f"type {step[1]}")
        elif step[0] == "key":
            lines += [f"key {step[1]}", "wait 0.5"]
        else:
            lines.append(f"shot {step[1]}.png")
    script = out / f"{name}.txt"
    script.write_text("\n".join(lines) + "\n")
    shutil.rmtree(out / f"data-{name}", ignore_errors=True)
    subprocess.run([str(quorvel), "--headless", "--script", str(script), "--shots", str(out), "--data",
                    str(out / f"data-{name}"), "--seed", "1"], check=True, stdout=subprocess.DEVNULL)


class Page:
    def __init__(self, browser, url):
        self.b, self.url = browser, url

    def open(self):
        start = time.time()
        self.b.call("Page.navigate", url=self.url)
        self.wait_ready()
        return time.time() - start

    def wait_ready(self, old_origin=None, timeout=60):
        # A page being replaced still answers for a moment: wait for the new document's own frame.
        fresh = f"performance.timeOrigin !== {old_origin} && " if old_origin is not None else ""
        self.b.wait_for(fresh + "typeof Module !== 'undefined' && Module.quorvelFirstFrame !== undefined", timeout)
        self.b.frames(3)

    def reload(self):
        origin = self.b.evaluate("performance.timeOrigin")
        self.b.call("Page.reload")
        try:
            self.wait_ready(origin, 20)
        except RuntimeError as e:
            # Seen once on the loaded machine: the reload asked for never began. Asked again.
            print(f"browser_test: the page did not reload within 20 s; reloading again ({str(e)[-200:]})")
            self.b.call("Page.reload")
            self.wait_ready(origin)

    def tap(self, x, y):
        # Design points to the canvas's CSS pixels: the frame fills the 640 x 960 viewport.
        px, py = x, 960 - y
        # A pointer moves there first, as a mouse or a finger does; SDL takes a press where it last
        # saw the pointer.
        self.b.mouse("mouseMoved", px, py)
        self.b.mouse("mousePressed", px, py)
        self.b.frames(2)
        self.b.mouse("mouseReleased", px, py)
        # The desktop's shots wait 0.5 s of its virtual clock; animations here run on the wall clock.
        time.sleep(0.5)
        self.b.frames(2)

    def type(self, text):
        for c in text:
            code = f"Key{c.upper()}" if c.isalpha() else "Space" if c == " " else f"Digit{c}"
            self.b.key(c, code, ord(c.upper()), text=c)
        self.b.frames(2)

    def key(self, name):
        self.b.key(*KEYS[name])
        time.sleep(0.5)
        self.b.frames(2)

    def dump(self):
        return json.loads(self.b.evaluate("UTF8ToString(Module._quorvel_web_dump())"))

    def texts(self):
        found = []

        def walk(node):
            if node.get("visible", True):
                if "text" in node:
                    found.append(node["text"])
                for child in node.get("children", []):
                    walk(child)

        walk(self.dump()["scene"])
        return found

    def settled(self):
        """Waits until every copy of the data dir to IndexedDB has ended."""
        self.b.wait_for("(Module.quorvelPersistAsked || 0) === (Module.quorvelPersisted || 0)", 30)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    web, quorvel = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    shots = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else pathlib.Path(tempfile.mkdtemp(prefix="quorvel-web-"))
    chromium = next((c for c in ("chromium", "chromium-browser") if subprocess.run(
        ["sh", "-c", f"command -v {c}"], stdout=subprocess.DEVNULL).returncode == 0), None)
    if not chromium:
        skip("no chromium (tools/setup.sh web installs it)")
    try:
        import websocket  # noqa: F401
    except ImportError:
        skip("no python3-websocket (tools/setup.sh web installs it)")
    if not (web / "index.html").exists():
        skip(f"no web build in {web} (make web)")
    if not quorvel.exists():
        skip(f"no desktop binary {quorvel} for the reference shots")
    import cdp
    import png

    shots.mkdir(parents=True, exist_ok=True)
    gallery = pathlib.Path(os.environ["QUORVEL_WEB_GALLERY"]) if os.environ.get("QUORVEL_WEB_GALLERY") else None
    desktop = shots / "desktop"
    desktop.mkdir(exist_ok=True)
    desktop_shots(quorvel, desktop, PRACTICE_PATH, "practice")
    desktop_shots(quorvel, desktop, TYPING_PATH, "typing")

    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    def compare_shot(name):
        browser.screenshot(str(shots / f"{name}.png"))
        if gallery:
            browser.screenshot(str(gallery / f"web-{name}.png"), scale=0.5)
        differing, mean = png.compare(str(shots / f"{name}.png"), str(desktop / f"{name}.png"))
        check(differing <= MAX_DIFFERING,
              f"{name}: {differing * 100:.3f} % of pixels differ from the desktop's shot (mean {mean:.2f})")

    server = subprocess.Popen([sys.executable, "-m", "http.server", str(free_port_value := free_port()),
                               "--bind", "127.0.0.1", "-d", str(web)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{free_port_value}/index.html"
    browser = None
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", free_port_value), 0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        browser = cdp.Browser(chromium, free_port())
        page = Page(browser, url)
        page.open()
        first_frame = browser.evaluate("Module.quorvelFirstFrame")
        audio_before = browser.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")
        for n, step in enumerate(PRACTICE_PATH):
            if step[0] == "tap":
                page.tap(step[1], step[2])
                if n == 1:
                    check("2013年12月" in "".join(page.texts()) or len(page.texts()) > 5,
                          "the first tap acted: the paper list opened")
                    state = browser.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")
                    check(state == "running", f"the first tap unlocked the audio ({audio_before} -> {state})")
                continue
            compare_shot(step[1])

        fetched = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)")
        audio = [u for u in fetched if u.endswith(".mp3")]
        check(len(audio) == 1, f"one listening file fetched, when its page opened: {[u.rsplit('/', 1)[-1] for u in audio]}")

        # One test question, then a reload and a new tab.
        before = page.dump()["settings"]
        page.reload()
        for step in TEST_PATH:
            page.tap(step[1], step[2])
        answered = page.dump()["settings"]
        # The test page's player: its file arrives on demand and plays.
        page.tap(50, 810)
        time.sleep(1)
        playing = page.dump()["audio"]
        check(playing["state"] == "playing" and playing["music"] and "unplayable" not in playing,
              f"the test page's listening file was fetched and plays: {playing}")
        # Another tab in front hides this one: the app goes to the background and its player pauses.
        other = browser.call("Target.createTarget", url="about:blank")["targetId"]
        time.sleep(0.5)
        hidden = page.dump()["audio"]["state"]
        browser.call("Target.activateTarget", targetId=browser.target)
        browser.call("Target.closeTarget", targetId=other)
        check(hidden == "paused", f"a hidden tab paused the player ({hidden})")
        check(int(answered.get("DO_A", 0)) == int(before.get("DO_A", 0)) + 1,
              f"the test question was counted: {before} -> {answered}")
        page.settled()
        page.reload()
        check(page.dump()["settings"] == answered, f"the records survived a reload: {page.dump()['settings']}")
        browser.new_tab(url)
        page.wait_ready(0)
        check(page.dump()["settings"] == answered, f"the records survived closing the tab: {page.dump()['settings']}")

        # Keys: typed text and Return in a Section C box, Esc as Back.
        for step in TYPING_PATH:
            if step[0] == "tap":
                page.tap(step[1], step[2])
            elif step[0] == "type":
                page.type(step[1])
            elif step[0] == "key":
                page.key(step[1])
            else:
                compare_shot(step[1])
        check("throw away" in page.texts(), "typed text reached the answer box")
        page.key("escape")
        check("2013年12月" in "".join(page.texts()), "Esc went back to the paper list")

        # The wheel scrolls the list under the pointer, 80 points a notch.
        def heading_y():
            found = []

            def walk(node):
                if node.get("text") == "2014年06月听力真题":
                    found.append(node["rect"][1])
                for child in node.get("children", []):
                    walk(child)

            walk(page.dump()["scene"])
            return found[0] if found else None

        before_wheel = heading_y()
        browser.call("Input.dispatchMouseEvent", type="mouseWheel", x=320, y=460, deltaX=0, deltaY=200)
        time.sleep(0.3)
        browser.frames(3)
        after_wheel = heading_y()
        check(before_wheel is not None and after_wheel == before_wheel + 160,
              f"two wheel notches scrolled the list 160 points ({before_wheel} -> {after_wheel})")
        browser.call("Input.dispatchMouseEvent", type="mouseWheel", x=320, y=460, deltaX=0, deltaY=-200)
        time.sleep(0.3)
        browser.frames(3)

        # An on-screen keyboard and an IME type into the input element over the focused box; the
        # browser's paste brings the clipboard's text.
        page.tap(131, 600)
        page.tap(320, 525)
        over = browser.evaluate("(() => { const e = document.getElementById('quorvel-edit'); "
                                "const r = e.getBoundingClientRect(); return [document.activeElement === e, "
                                "r.left <= 320 && 320 <= r.right && r.top <= 435 && 435 <= r.bottom]; })()")
        check(over == [True, True], f"a focused box has the input element over it, focused: {over}")
        browser.call("Input.insertText", text="on screen")
        browser.frames(2)
        browser.evaluate("(() => { const d = new DataTransfer(); d.setData('text/plain', ' pasted'); "
                         "window.dispatchEvent(new ClipboardEvent('paste', {clipboardData: d})); })()")
        browser.frames(2)
        check("on screen pasted" in page.texts(), "text without keys and a paste reached the box: " +
              str([t for t in page.texts() if "on screen" in t]))
        page.key("return")
        hidden = browser.evaluate("document.getElementById('quorvel-edit').style.display")
        check(hidden == "none", f"Return hid the input element ({hidden})")
        browser.close()

        # The whole tour inside the page, dumped after every shot, beside the desktop's dumps.
        tour = re.sub(r"(?m)^shot\s+(.*)\.png\s*$", r"shot \1.png\ndump \1.json",
                      (ROOT / "scripts" / "tour.txt").read_text(encoding="utf-8"))
        (desktop / "tour.txt").write_text(tour, encoding="utf-8")
        shutil.rmtree(desktop / "data-tour", ignore_errors=True)
        shutil.rmtree(desktop / "tour", ignore_errors=True)
        subprocess.run([str(quorvel), "--headless", "--script", str(desktop / "tour.txt"), "--shots",
                        str(desktop / "tour" / "tour"), "--data", str(desktop / "data-tour"), "--seed", "1"],
                       check=True, stdout=subprocess.DEVNULL)
        browser = cdp.Browser(chromium, free_port())
        page = Page(browser, url + "?seed=1")
        page.open()
        fetched = browser.evaluate("""(async () => {
            const listing = await (await fetch('assets/')).text();
            const files = [...listing.matchAll(/href="([^"]+\\.mp3)"/g)].map(m => m[1]);
            for (const f of files)
                FS.writeFile('/assets/' + f, new Uint8Array(await (await fetch('assets/' + f)).arrayBuffer()));
            return files.length; })()""", await_promise=True)
        browser.evaluate(f"FS.writeFile('/tmp/tour.txt', {json.dumps(tour)})")
        code = browser.evaluate("Module.ccall('quorvel_web_run_script', 'number', ['string', 'string'], "
                                "['/tmp/tour.txt', '/tmp/tour'])")
        check(code == 0, f"the tour ran in the page ({fetched} listening files fetched first)")
        web_tour = shots / "web-tour" / "tour"
        web_tour.mkdir(parents=True, exist_ok=True)
        worst, shots_compared = (0.0, ""), 0
        for name in browser.evaluate("FS.readdir('/tmp/tour')"):
            if name.endswith(".json"):
                (web_tour / name).write_text(browser.evaluate(f"FS.readFile('/tmp/tour/{name}', {{encoding: 'utf8'}})"),
                                             encoding="utf-8")
            elif name.endswith(".png"):
                data = browser.evaluate(f"(() => {{ const b = FS.readFile('/tmp/tour/{name}'); let s = ''; "
                                        "for (let i = 0; i < b.length; i += 8192) "
                                        "s += String.fromCharCode.apply(null, b.subarray(i, i + 8192)); "
                                        "return btoa(s); })()")
                (web_tour / name).write_bytes(base64.b64decode(data))
                differing, _ = png.compare(str(web_tour / name), str(desktop / "tour" / "tour" / name))
                worst = max(worst, (differing, name))
                shots_compared += 1
        check(worst[0] <= MAX_DIFFERING, f"the tour's {shots_compared} shots in the page match the desktop's pixels: at worst "
                                         f"{worst[0] * 100:.3f} % differ ({worst[1]})")
        diff = subprocess.run([sys.executable, str(ROOT / "tools" / "compare_scenes.py"), str(desktop / "tour"),
                               str(shots / "web-tour")], capture_output=True, text=True)
        lines = diff.stdout.strip().splitlines()
        # The page's silent backend cannot measure a file (SDL's dummy device needs a thread, which
        # the browser build has not), so the intensive panel reads the bank's whole seconds for the
        # length where the desktop's reads the decoder's: its length label, progress bar and the A–B
        # span's marks (placed along the length) differ.
        unmeasured = re.compile(r"IntensivePanel#202/(ProgressBar#-1|SpanDrill#-1/Sprite#-1: rect|"
                                r"Label#-1\"\d+:\d\d / \d+:\d\d\")")
        differing = [line for line in lines[:-1] if not unmeasured.search(line)]
        check(diff.returncode in (0, 1) and not differing,
              "the tour's screens match the desktop's node by node: " + (lines[-1] if lines else diff.stderr.strip()) +
              f" ({len(lines) - 1 - len(differing)} in the intensive panel's length, progress and span marks)")
        if differing:
            print("\n".join(differing[:40]))
        browser.close()

        # Without IndexedDB the data cannot be kept: the notice says so over the main page.
        browser = cdp.Browser(chromium, free_port())
        browser.call("Page.addScriptToEvaluateOnNewDocument",
                     source="Object.defineProperty(window, 'indexedDB', { get: () => undefined });")
        page = Page(browser, url)
        page.open()
        check(NOTICE in page.texts(), "without IndexedDB the user-data notice shows")
        browser.screenshot(str(shots / "storage-notice.png"))
        if gallery:
            browser.screenshot(str(gallery / "web-storage-notice.png"), scale=0.5)

        sizes = {p.name: p.stat().st_size for p in web.glob("index.*")}
        first_load = sum(len(gzip.compress(p.read_bytes(), 9)) for p in web.glob("index.*"))
        print(f"sizes: {json.dumps(sizes)}; first load {first_load} bytes gzip-compressed "
              f"({first_load / 1e6:.2f} MB)")
        check(first_load <= 5_000_000, "the first load is at most 5 MB compressed")
        print(f"time to the first frame (navigation start to the first frame drawn): {first_frame:.0f} ms")
        print(f"shots in {shots}")
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()
    if failures:
        print(f"browser_test: {len(failures)} failed")
        sys.exit(1)
    print("browser_test: all passed")


if __name__ == "__main__":
    main()
