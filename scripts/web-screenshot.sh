#!/usr/bin/env bash
# Makes docs/web.png from the real page in headless Chromium: chooses a word
# list of made-up words (one with an apostrophe, so that the summary shows
# its warning) through the file input, converts it, opens the dictionary
# just made and asks for the words a pattern matches, then takes the whole
# page. Needs the page built (bash scripts/web.sh, into BUILD_DIR, default
# build-web), chromium, chromium-driver and python3-selenium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
page=${BUILD_DIR:-$root/build-web}/page/index.html
output=${SCREENSHOT:-$root/docs/web.png}
[ -f "$page" ] || { echo "no $page: run scripts/web.sh first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { srand(11); for (i = 0; i < 200000; i++) { n = 4 + int(rand() * 8); w = "";
       for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 26)); printf "%s\r\n", w }
       printf "o'"'"'clock\r\n" }' >"$work/words.txt"

# Debian's Selenium is the system Python's.
/usr/bin/python3 - "$root/tests/web" "$page" "$work" "$output" <<'EOF'
import base64, os, pathlib, sys
sys.path.insert(0, sys.argv[1])
from Browser import Browser
from selenium.webdriver.common.by import By

page, work, output = pathlib.Path(sys.argv[2]).resolve(), sys.argv[3], sys.argv[4]
browser = Browser(os.path.join(work, "downloads"), width=900, height=900)
try:
    driver = browser.driver
    driver.get(page.as_uri())
    find = lambda id: driver.find_element(By.ID, id)
    find("word-list").send_keys(os.path.join(work, "words.txt"))
    find("convert").click()
    browser.wait(lambda: find("summary").is_displayed(), "the summary")
    find("use-converted").click()
    browser.wait(lambda: find("query").is_enabled(), "the dictionary")
    driver.execute_script("const kind = document.getElementById('query-kind'); kind.value = 'match';"
                          "kind.dispatchEvent(new Event('change'));")
    find("query").send_keys("ca?e*")
    browser.wait(lambda: find("answer-count").text, "the answers")
    driver.execute_script("document.activeElement.blur()")
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 900, "height": height, "deviceScaleFactor": 1, "mobile": False})
    shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
    pathlib.Path(output).write_bytes(base64.b64decode(shot["data"]))
    print(f"wrote {output}")
finally:
    browser.quit()
EOF
