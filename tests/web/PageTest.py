"""The page in headless Chromium: word lists chosen through the file input
and converted to makedawg's very bytes, saved as downloads; its summary,
errors and stop; a dictionary opened and asked as dawg answers; keyboard use,
labels and reflow at 200 % zoom; the page from a static host. During a
conversion of polish it records the longest main-thread task, the time
beside makedawg's on one core and the memory beside makedawg's peak, for the
report (recorded, never asserted).

Settings: DICTCONV_PAGE the page (build-web/page/index.html), MAKEDAWG the
Linux makedawg with dawg beside it, DICTCONV_FIGURES where the figures go
(default: beside the page's folder), ROUNDS the polish rounds (default 1)."""

import functools
import http.server
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from Browser import Browser, memory_of  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

PAGE = pathlib.Path(os.environ["DICTCONV_PAGE"]).resolve()
MAKEDAWG = os.environ["MAKEDAWG"]
DAWG = os.path.join(os.path.dirname(MAKEDAWG), "dawg")
FIGURES = os.environ.get("DICTCONV_FIGURES", str(PAGE.parent.parent / "page-figures.json"))
POLISH = "/usr/share/dict/polish"
AMERICAN = "/usr/share/dict/american-english"


def makedawg(path):
    """makedawg's dictionary of the list at path, its --json figures and its warning line. The
    dictionary goes to a folder of its own: the list may sit where nothing is to be written, as
    Debian's lists do."""
    with tempfile.TemporaryDirectory(prefix="dictconv-page-makedawg-") as folder:
        output = os.path.join(folder, os.path.basename(path) + ".DAW")
        run = subprocess.run([MAKEDAWG, "-q", "--json", path, output], capture_output=True, text=True, check=True)
        with open(output, "rb") as file:
            data = file.read()
    # The warning and the hint after it, as the window shows them.
    lines = run.stderr.splitlines()
    warning = [line.replace("makedawg: warning: ", "Warning: ") for line in lines if line.startswith("makedawg: warning: ")]
    return data, json.loads(run.stdout), warning + lines[len(warning):len(warning) + len(warning)]


def made_up_words(count, seed, extra=()):
    generator = random.Random(seed)
    words = ["".join(generator.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(generator.randint(3, 12)))
             for _ in range(count)]
    return "\r\n".join([*words, *extra]) + "\r\n"


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="dictconv-page-")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.mkdir(cls.downloads)
        cls.browser = Browser(cls.downloads)
        cls.driver = cls.browser.driver
        cls.figures = {}

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        if cls.figures:
            with open(FIGURES, "w") as file:
                json.dump(cls.figures, file, indent=2)
            print(f"\nfigures ({FIGURES}):\n{json.dumps(cls.figures, indent=2)}")
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.open(PAGE.as_uri())

    def open(self, url):
        self.driver.get(url)
        self.browser.wait(lambda: self.driver.execute_script(
            "return document.readyState === 'complete' && !!document.getElementById('convert')"), "the page")
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def text(self, id):
        return self.element(id).text

    def write(self, name, content):
        path = os.path.join(self.work, name)
        with open(path, "wb") as file:
            file.write(content if isinstance(content, bytes) else content.encode())
        return path

    def choose(self, path):
        # Emptied first, so that the same name chosen again is a new choice.
        field = self.element("word-list")
        self.driver.execute_script("arguments[0].value = ''", field)
        field.send_keys(path)

    def finished(self):
        """Waits for the conversion to end: the summary, or an error, or a stop; returns which."""
        return self.browser.wait(lambda: self.driver.execute_script("""
            if (document.getElementById('convert').disabled) return null;
            if (!document.getElementById('summary').hidden) return 'summary';
            if (document.getElementById('convert-error').textContent) return 'error';
            return 'status';"""), "the end of the conversion", timeout=300)

    def convert(self, path):
        self.choose(path)
        self.element("convert").click()
        return self.finished()

    def assertEnded(self, how):
        ended = self.finished()
        self.assertEqual(ended, how, self.text("convert-error"))

    def summary_lines(self):
        return self.text("summary-lines").split("\n")

    # ---- Converting ----

    def test_converts_chosen_lists_to_makedawgs_bytes(self):
        utf16 = "\ufeffZebra\r\napple\r\ncaf\u00e9\r\nna\u00efve\r\n".encode("utf-16-le")
        lists = [
            ("made-up.txt", made_up_words(5000, 1, ["o'clock", "Apple", "apple"])),
            ("notepad-unicode.txt", utf16),
            ("no-extension", "cat\ncats\ndog\n"),
        ]
        if os.path.exists(AMERICAN):
            lists.append(("american-english.lst", pathlib.Path(AMERICAN).read_bytes()))
        for name, content in lists:
            with self.subTest(name):
                path = self.write(name, content)
                expected, figures, warning = makedawg(path)
                self.choose(path)
                derived = self.element("dictionary-name").get_attribute("value")
                self.assertEqual(derived, name.rsplit(".", 1)[0] + ".DAW" if "." in name else name + ".DAW")
                self.element("convert").click()
                self.assertEqual(self.finished(), "summary")
                self.assertEqual(self.browser.download(derived), expected)
                self.assertEqual(self.summary_lines(), [
                    f"Wrote {derived}",
                    f"Words: {figures['words']}, Duplicates: {figures['duplicates']}, "
                    f"Records: {figures['records']}, Bytes: {figures['bytes']}",
                    *warning,
                ])
                self.assertEqual(self.text("status"), "Conversion complete.")
                self.assertFalse(self.element("progress").is_displayed())

    def test_converts_a_dropped_list(self):
        content = "drop\ndropped\nDrops\n"
        self.driver.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([arguments[0]], 'dropped.txt', { type: 'text/plain' }));
            const zone = document.getElementById('drop-zone');
            for (const type of ['dragenter', 'dragover', 'drop'])
              zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));""",
                                   content)
        self.assertEqual(self.element("dictionary-name").get_attribute("value"), "dropped.DAW")
        self.element("convert").click()
        self.assertEqual(self.finished(), "summary")
        self.assertEqual(self.browser.download("dropped.DAW"), makedawg(self.write("dropped.txt", content))[0])

    def test_a_name_of_the_users_own_stays(self):
        self.choose(self.write("first.txt", "cat\n"))
        name = self.element("dictionary-name")
        self.assertEqual(name.get_attribute("value"), "first.DAW")
        self.choose(self.write("second.txt", "dog\n"))
        self.assertEqual(name.get_attribute("value"), "second.DAW")
        name.clear()
        name.send_keys("mine.DAW")
        self.choose(self.write("third.txt", "cow\n"))
        self.assertEqual(name.get_attribute("value"), "mine.DAW")
        self.element("convert").click()
        self.assertEqual(self.finished(), "summary")
        self.assertEqual(self.browser.download("mine.DAW"), makedawg(self.write("cow.txt", "cow\n"))[0])

    def test_reports_errors_in_makedawgs_words(self):
        self.element("convert").click()
        self.assertEqual(self.text("convert-error"), "Please choose a word list.")
        path = self.write("control.txt", b"cat\r\nd\x01g\r\n")
        run = subprocess.run([MAKEDAWG, "-q", path, path + ".DAW"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        message = run.stderr.strip().removeprefix("makedawg: ").removesuffix(f" ({path})")
        self.assertEqual(self.convert(path), "error")
        self.assertEqual(self.text("convert-error"), f"control.txt: {message}")
        self.element("dictionary-name").clear()
        self.element("convert").click()
        self.assertEqual(self.text("convert-error"), "Please enter a dictionary name.")

    def test_a_list_changed_since_it_was_chosen_is_chosen_again(self):
        path = self.write("changed.txt", "cat\ncats\n")
        self.choose(path)
        self.write("changed.txt", "cat\ncats\ndog\ndogs\n")
        self.element("convert").click()
        self.assertEqual(self.finished(), "error")
        self.assertEqual(self.text("convert-error"),
                         "changed.txt: File access denied (if the file has changed since it was chosen, choose it again)")
        self.assertEqual(self.convert(path), "summary")
        self.assertEqual(self.browser.download("changed.DAW"), makedawg(path)[0])

    def test_stops_when_asked(self):
        path = self.write("stopped.txt", made_up_words(300000, 2))
        # Stop is pressed from the page's own thread as the status turns to
        # the second phase, before the worker's next message is handled.
        # How long the stop takes, to the status that says so, is recorded.
        self.driver.execute_script("""
            new MutationObserver((changes, observer) => {
              const status = document.getElementById('status').textContent;
              if (status === 'Updating counts' && !window.stopPressed) {
                window.stopPressed = performance.now();
                document.getElementById('stop').click();
              } else if (status === 'Conversion stopped.' && window.stopPressed) {
                window.stopTook = performance.now() - window.stopPressed;
                observer.disconnect();
              }
            }).observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });""")
        self.assertEqual(self.convert(path), "status")
        self.assertEqual(self.text("status"), "Conversion stopped.")
        self.figures["stop_ms"] = round(self.driver.execute_script("return window.stopTook"), 1)
        self.assertFalse(self.element("summary").is_displayed())
        self.assertFalse(self.element("stop").is_enabled())
        # Nothing was saved: the save comes only with a summary, which a stop never shows.
        self.assertFalse(os.path.exists(os.path.join(self.downloads, "stopped.DAW")))
        self.element("convert").click()
        self.assertEqual(self.finished(), "summary")
        self.assertEqual(self.browser.download("stopped.DAW"), makedawg(path)[0])

    # ---- Asking ----

    def dawg(self, *args):
        run = subprocess.run([DAWG, *args], capture_output=True, text=True)
        return run.stdout.splitlines(), run.stderr.strip().split("\n")[0].removeprefix("dawg: ")

    def ask(self, kind, text):
        self.driver.execute_script(
            "const kind = document.getElementById('query-kind'); kind.value = arguments[0];"
            "kind.dispatchEvent(new Event('change'));", kind)
        query = self.element("query")
        query.send_keys(Keys.CONTROL, "a")
        query.send_keys(Keys.DELETE)
        query.send_keys(text)

    def answers(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#answers li')].map(item => item.textContent)")

    def test_answers_questions_as_you_type(self):
        source = AMERICAN if os.path.exists(AMERICAN) else self.write("asked.txt", made_up_words(20000, 3, ["cat", "act"]))
        expected, figures, _ = makedawg(source)
        dictionary = self.write("asked.DAW", expected)
        self.element("dictionary-file").send_keys(dictionary)
        words = figures["words"]
        self.browser.wait(lambda: self.text("dictionary-info") == f"asked.DAW: {words:,} words, {figures['records']:,} records",
                          "the dictionary's figures")
        self.ask("has", "Cat")
        there = subprocess.run([DAWG, "has", dictionary, "cat"], capture_output=True).returncode == 0
        self.browser.wait(lambda: self.text("answer-count") == f"“Cat” is {'' if there else 'not '}in the dictionary.", "has")
        for kind, text, args in [("prefix", "ca", ["prefix", dictionary, "ca"]),
                                 ("anagram", "tac?", ["anagram", dictionary, "tac?"]),
                                 ("match", "c?t*s", ["match", dictionary, "c?t*s"]),
                                 ("match", "qu??k", ["match", dictionary, "qu??k"])]:
            with self.subTest(kind=kind, text=text):
                want = self.dawg(*args)[0]
                self.ask(kind, text)
                self.browser.wait(lambda: self.answers() == want[:200] and self.text("answer-count"), f"{kind} {text}")
                count = self.text("answer-count")
                if kind == "prefix":
                    self.assertEqual(count, f"{len(want):,} words; the first 200:" if len(want) > 200 else f"{len(want)} words")
                else:
                    self.assertEqual(count, "More than 200 words; the first 200:" if len(want) > 200 else
                                     f"{len(want)} {'word' if len(want) == 1 else 'words'}")
        message = self.dawg("match", dictionary, "ab\\")[1]
        self.ask("match", "ab\\")
        self.browser.wait(lambda: self.text("answer-count") == message, "the refusal")

    def test_opens_the_dictionary_just_converted(self):
        path = self.write("fresh.txt", "tac\ncat\nact\ndog\n")
        self.assertEqual(self.convert(path), "summary")
        self.element("use-converted").click()
        self.browser.wait(lambda: self.text("dictionary-info") == "fresh.DAW: 4 words, " + f"{len(makedawg(path)[0]) // 4 - 1} records",
                          "the dictionary's figures")
        self.ask("anagram", "act")
        self.browser.wait(lambda: self.answers() == ["act", "cat", "tac"], "the anagrams")

    def test_refuses_a_file_that_is_no_dictionary(self):
        path = self.write("words.DAW", b"cat\r\ndog\r\n")
        message = self.dawg("check", path)[1].replace(path, "words.DAW")
        self.element("dictionary-file").send_keys(path)
        self.browser.wait(lambda: self.text("open-error") == message, "the refusal")
        self.assertFalse(self.element("query").is_enabled())

    # ---- Keyboard, labels, zoom ----

    def test_every_control_has_a_label_and_the_keyboard_does_it_all(self):
        unnamed = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, button, progress')]
              .filter(el => !(el.labels?.length || el.getAttribute('aria-label') || el.textContent.trim()))
              .map(el => el.id);""")
        self.assertEqual(unnamed, [])
        path = self.write("keys.txt", "cat\ncats\n")
        self.choose(path)
        keys = lambda *pressed: ActionChains(self.driver).send_keys(*pressed).perform()
        focused = lambda: self.driver.execute_script("return document.activeElement.id")
        self.driver.execute_script("document.activeElement.blur()")
        order = []
        for _ in range(5):
            keys(Keys.TAB)
            order.append(focused())
        self.assertEqual(order[:4], ["word-list", "dictionary-name", "convert", "dictionary-file"])
        # Back to the name, where Enter converts, as in the window.
        for _ in range(len(order)):
            keys(Keys.SHIFT + Keys.TAB)
            if focused() == "dictionary-name":
                break
        keys(Keys.ENTER)
        self.assertEqual(self.finished(), "summary")
        self.assertEqual(self.browser.download("keys.DAW"), makedawg(path)[0])
        # Space on Convert converts again.
        keys(Keys.TAB)
        self.assertEqual(focused(), "convert")
        keys(Keys.SPACE)
        self.assertEqual(self.finished(), "summary")

    def test_reflows_at_200_percent_zoom(self):
        for width in (500, 320):
            with self.subTest(width=width):
                # A 1000-pixel (and a 640-pixel) window at 200 %: half as many CSS pixels.
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": 800, "deviceScaleFactor": 2, "mobile": False})
                self.choose(self.write("zoomed.txt", made_up_words(100, 4, ["o'clock"])))
                self.element("convert").click()
                self.assertEqual(self.finished(), "summary")
                outside = self.driver.execute_script("""
                    const width = document.documentElement.clientWidth;
                    const over = [...document.querySelectorAll('label, input, select, button, p, h1, h2, progress')]
                      .filter(el => el.getClientRects().length && el.getBoundingClientRect().right > width + 0.5)
                      .map(el => el.id || el.tagName);
                    if (document.documentElement.scrollWidth > width) over.push('page scrolls sideways');
                    return over;""")
                self.assertEqual(outside, [])
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    # ---- A static host ----

    def test_works_from_a_static_host(self):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=str(PAGE.parent))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.open(f"http://127.0.0.1:{server.server_address[1]}/{PAGE.name}")
            path = self.write("served.txt", made_up_words(2000, 5))
            self.assertEqual(self.convert(path), "summary")
            self.assertEqual(self.browser.download("served.DAW"), makedawg(path)[0])
        finally:
            server.shutdown()
            server.server_close()

    # ---- Polish: responsiveness, time and memory (recorded) ----

    @unittest.skipUnless(os.path.exists(POLISH), "wpolish is not installed")
    def test_polish_figures(self):
        expected, _, _ = makedawg(POLISH)
        core = sorted(os.sched_getaffinity(0))[0]
        rounds = int(os.environ.get("ROUNDS", "1"))
        page_ms, native_s, native_kb, tasks, renderer_peak, renderer_before = [], [], [], [], [], []
        for turn in range(rounds):
            # makedawg on one core, its peak memory from the kernel's count.
            started = time.monotonic()
            child = subprocess.Popen(["taskset", "-c", str(core), MAKEDAWG, POLISH, os.path.join(self.work, "native.DAW")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            native_s.append(time.monotonic() - started)
            native_kb.append(usage.ru_maxrss)
            child.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(child.returncode, 0)

            self.setUp()
            name = f"polish-{turn}.DAW"
            self.driver.execute_script("""
                window.longTasks = [];
                new PerformanceObserver(list => window.longTasks.push(...list.getEntries().map(e => e.duration)))
                  .observe({ type: 'longtask' });""")
            pids = self.browser.renderer_pids()
            before = sum(memory_of(pid, "VmRSS") for pid in pids)
            peak = [before]
            sampling = threading.Event()

            def sample():
                while not sampling.is_set():
                    peak[0] = max(peak[0], sum(memory_of(pid, "VmRSS") for pid in pids))
                    time.sleep(0.01)

            sampler = threading.Thread(target=sample)
            sampler.start()
            try:
                self.choose(POLISH)
                self.element("dictionary-name").clear()
                self.element("dictionary-name").send_keys(name)
                self.element("convert").click()
                self.assertEqual(self.finished(), "summary")
            finally:
                sampling.set()
                sampler.join()
            self.assertEqual(self.browser.download(name), expected)
            page_ms.append(self.driver.execute_script(
                "return performance.getEntriesByName('conversion').at(-1).duration"))
            tasks.append(self.driver.execute_script("return window.longTasks"))
            renderer_peak.append(peak[0])
            renderer_before.append(before)
            os.remove(os.path.join(self.downloads, name))

        median = lambda values: sorted(values)[len(values) // 2]
        self.figures["polish"] = {
            "rounds": rounds,
            "page_seconds": [round(ms / 1000, 3) for ms in page_ms],
            "makedawg_one_core_seconds": [round(s, 3) for s in native_s],
            "ratio_of_medians": round(median(page_ms) / 1000 / median(native_s), 2),
            "long_tasks_ms": tasks,
            "longest_task_ms": max((max(t) for t in tasks if t), default=0),
            "renderer_rss_before_mb": [round(kb / 1024) for kb in renderer_before],
            "renderer_rss_peak_mb": [round(kb / 1024) for kb in renderer_peak],
            "renderer_rss_growth_mb": [round((peak - before) / 1024) for peak, before in zip(renderer_peak, renderer_before)],
            "makedawg_peak_mb": [round(kb / 1024) for kb in native_kb],
            "growth_over_makedawg_peak": round(
                median([peak - before for peak, before in zip(renderer_peak, renderer_before)]) / median(native_kb), 2),
        }


if __name__ == "__main__":
    unittest.main(verbosity=2)
