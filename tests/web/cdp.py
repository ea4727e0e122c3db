"""A headless Chromium driven over its DevTools protocol, for the web build's tests."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket  # Debian's python3-websocket


class Browser:
    """One headless Chromium with one page, a `size` CSS pixels viewport at `density` device pixels
    per CSS pixel."""

    def __init__(self, chromium, port, size=(640, 960), extra_args=(), density=1):
        self.profile = tempfile.mkdtemp(prefix="quorvel-chromium-")
        self.console = []
        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-extensions", "--mute-audio",
             f"--remote-debugging-port={port}", "--remote-debugging-address=127.0.0.1",
             f"--user-data-dir={self.profile}", f"--window-size={size[0]},{size[1]}", *extra_args,
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.next_id = 0
        self.port, self.size, self.density = port, size, density
        self.ws = None
        deadline = time.time() + 30
        while self.ws is None:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2) as r:
                    pages = [p for p in json.load(r) if p.get("type") == "page"]
                if pages:
                    self._attach(pages[0]["id"])
            except OSError:
                pass
            if self.ws is None:
                if time.time() > deadline:
                    raise RuntimeError("chromium's DevTools did not answer within 30 s")
                time.sleep(0.2)

    def _attach(self, target):
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{self.port}/devtools/page/{target}", timeout=60,
                                              suppress_origin=True)
        self.target = target
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=self.size[0], height=self.size[1],
                  deviceScaleFactor=self.density, mobile=False)

    def new_tab(self, url):
        """Opens `url` in a new tab and closes the current one (the same profile: its storage stays)."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.call("Target.closeTarget", targetId=self.target)
        self.ws.close()
        self._attach(target)
        self.call("Page.navigate", url=url)

    def _event(self, message):
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise RuntimeError(f"waited {timeout} s for {expression}; console:\n" + "\n".join(self.console[-40:]))

    def frames(self, count):
        """Lets the page draw `count` animation frames."""
        self.evaluate("new Promise(done => { let n = %d; const f = () => (--n > 0 ? "
                      "requestAnimationFrame(f) : done()); requestAnimationFrame(f); })" % count,
                      await_promise=True)

    def mouse(self, kind, x, y):
        """A mouse event at CSS pixels; kind mouseMoved, mousePressed or mouseReleased (left button)."""
        held = kind == "mousePressed"
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left" if kind != "mouseMoved" else "none",
                  buttons=1 if held else 0, clickCount=0 if kind == "mouseMoved" else 1)

    def key(self, key, code, virtual, text=""):
        """A key pressed and released: `key` and `code` as the DOM names them (SDL reads the key from
        `code`), `virtual` its Windows virtual key code; `text` what it types."""
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                  windowsVirtualKeyCode=virtual, text=text, unmodifiedText=text)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=virtual)

    def screenshot(self, path, scale=1.0):
        clip = {"x": 0, "y": 0, "width": self.size[0], "height": self.size[1], "scale": scale}
        data = self.call("Page.captureScreenshot", format="png", clip=clip)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if self.ws:
                self.ws.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            shutil.rmtree(self.profile, ignore_errors=True)
