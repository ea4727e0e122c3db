#!/usr/bin/python3
"""Time to the first frame of the web build in headless Chromium, beside the desktop's cold start.

    tools/web_bench.py [WEB_BUILD_DIR] [DESKTOP_QUORVEL] [RUNS]

Web: navigation start to the first frame drawn (performance.now() when the host's first step
returns), served from 127.0.0.1; "first visit" is a fresh browser profile each run (nothing
cached, no IndexedDB yet), "return visit" a reload in the same profile. Desktop: wall time of
`quorvel --headless` with a script of `frames 1` on a data dir that already holds the student's
data, as tools/bench.sh takes it. Each figure is the best of RUNS (default 9), runs interleaved.
"""
import gzip
import pathlib
import socket
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import cdp  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def first_frame(browser, url, reload=False):
    if reload:
        origin = browser.evaluate("performance.timeOrigin")
        browser.call("Page.reload", ignoreCache=False)
        browser.wait_for(f"performance.timeOrigin !== {origin} && typeof Module !== 'undefined' && "
                         "Module.quorvelFirstFrame !== undefined")
    else:
        browser.call("Page.navigate", url=url)
        browser.wait_for("typeof Module !== 'undefined' && Module.quorvelFirstFrame !== undefined")
    return browser.evaluate("Module.quorvelFirstFrame")


def main():
    web = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build-web").resolve()
    quorvel = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "build" / "quorvel").resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "-d",
                               str(web)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/index.html"
    work = pathlib.Path(tempfile.mkdtemp(prefix="quorvel-web-bench-"))
    script = work / "frames.txt"
    script.write_text("frames 1\n")
    data = work / "data"
    subprocess.run([str(quorvel), "--headless", "--script", str(script), "--data", str(data)], check=True)
    first, again, desktop = [], [], []
    try:
        time.sleep(0.5)
        for _ in range(runs):
            browser = cdp.Browser("chromium", free_port())
            try:
                first.append(first_frame(browser, url))
                again.append(first_frame(browser, url, reload=True))
            finally:
                browser.close()
            start = time.perf_counter()
            subprocess.run([str(quorvel), "--headless", "--script", str(script), "--data", str(data)], check=True)
            desktop.append((time.perf_counter() - start) * 1000)
    finally:
        server.terminate()
        server.wait()
    wasm = (web / "index.wasm").stat().st_size
    load = {p.name: p.stat().st_size for p in sorted(web.glob("index.*"))}
    packed = sum(len(gzip.compress(p.read_bytes(), 9)) for p in web.glob("index.*"))
    print(f"| What | Figure | Reference (same run) |")
    print(f"|---|---|---|")
    print(f"| Web, first visit: navigation to the first frame (best of {runs}) | {min(first):.0f} ms "
          f"| desktop cold start, `--headless`, `frames 1`: {min(desktop):.1f} ms |")
    print(f"| Web, return visit (reload, cached) | {min(again):.0f} ms | the same desktop figure |")
    print(f"| `.wasm` | {wasm / 1e6:.2f} MB ({len(gzip.compress((web / 'index.wasm').read_bytes(), 9)) / 1e6:.2f} MB gzip) | |")
    print(f"| First load (index.html, .js, .wasm, .data) | {sum(load.values()) / 1e6:.2f} MB, "
          f"{packed / 1e6:.2f} MB gzip | the goal: at most 5 MB compressed |")
    print(f"| Listening files, fetched one by one | {sum(p.stat().st_size for p in (web / 'assets').glob('*.mp3')) / 1e6:.1f} MB "
          f"in {len(list((web / 'assets').glob('*.mp3')))} files | |")


if __name__ == "__main__":
    main()
