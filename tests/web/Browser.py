"""Headless Chromium for the page's tests and its screenshot, driven by
Selenium through ChromeDriver: Chromium and ChromeDriver from PATH (or the
CHROMIUM and CHROMEDRIVER settings), a fresh profile, downloads into a folder
of the caller's, no network of its own, and no sandbox only for root, whom
Chromium refuses to run sandboxed."""

import os
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def find_program(setting, names):
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError(f"none of {', '.join(names)} on PATH; set {setting}")


class Browser:
    """A headless Chromium that saves downloads in downloads; quit() ends it and removes its profile."""

    def __init__(self, downloads, width=1000, height=900):
        self.profile = tempfile.mkdtemp(prefix="dictconv-chromium-")
        self.downloads = downloads
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={self.profile}", f"--window-size={width},{height}"]:
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(find_program("CHROMEDRIVER", ["chromedriver"]))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(300)
        # Downloads without asking, also in the headless mode of older releases.
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def wait(self, condition, what, timeout=120):
        """Waits for condition() to give something true, at most timeout seconds; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout} s for {what}")
            time.sleep(0.05)

    def download(self, name, timeout=120):
        """The bytes of the file name once the browser has saved it whole."""
        path = os.path.join(self.downloads, name)
        self.wait(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"),
                  f"the download of {name}", timeout)
        with open(path, "rb") as file:
            return file.read()

    def renderer_pids(self):
        """The processes of this browser that render pages (and run their workers)."""
        parents = {}
        commands = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as file:
                    parents[int(entry)] = int(file.read().rsplit(")", 1)[1].split()[1])
                with open(f"/proc/{entry}/cmdline", "rb") as file:
                    # Chromium's children write their arguments back as one.
                    commands[int(entry)] = file.read().replace(b"\0", b" ").split()
            except (OSError, IndexError, ValueError):
                continue
        browsers = {pid for pid, command in commands.items()
                    if any(part == f"--user-data-dir={self.profile}".encode() for part in command)
                    and not any(part.startswith(b"--type=") for part in command)}

        def ours(pid):
            for _ in range(10):
                pid = parents.get(pid, 0)
                if pid in browsers:
                    return True
            return False

        return [pid for pid, command in commands.items() if b"--type=renderer" in command and ours(pid)]


def memory_of(pid, field):
    """A field of /proc/PID/status in kB (VmRSS, VmHWM), 0 once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as file:
            for line in file:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0
