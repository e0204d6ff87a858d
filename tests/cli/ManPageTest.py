#!/usr/bin/env python3
"""The manual pages against the programs' --help: every option and every
usage line that --help shows is in the page, every option that the page
defines is one that --help shows, and each built page renders without a
warning from man.

    ManPageTest.py MAKEDAWG DAWG SOURCE_DIR BUILT_DIR [DICTCONV]
"""
import os
import re
import shutil
import subprocess
import sys

makedawg, dawg, sources, built = sys.argv[1:5]
dictconv = sys.argv[5] if len(sys.argv) > 5 else None
failures = []

# An option in running text: "-q" or "--quiet", not the "-Z" of "A-Z".
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z-]*)")
COMMANDS = ["info", "check", "list", "has", "prefix", "anagram", "match"]


def run(*args, env=None):
    done = subprocess.run(args, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        failures.append(f"{' '.join(args)} exited {done.returncode}")
    return done.stdout


def page_text(name):
    """The scdoc source of a page as it reads: without the marks for bold
    and underline, escapes undone."""
    with open(os.path.join(sources, name + ".1.scd"), encoding="utf-8") as f:
        source = f.read()
    text = re.sub(r"\\(.)|[*_]", lambda m: m.group(1) or "", source)
    return source, text


def defined_options(source):
    """The options that the page's definition lines name: lines that begin
    with a bold option, as "*-q*, *--quiet*"."""
    options = set()
    for line in source.splitlines():
        if re.match(r"\s*\*-", line):
            options.update(re.findall(r"\*(--?[A-Za-z][A-Za-z-]*)\*", line))
    return options


def check(page, helps):
    source, text = page_text(page)
    shown = set()
    for help_text in helps:
        shown.update(OPTION.findall(help_text))
        usage = help_text.splitlines()[0]
        if usage.startswith("Usage: ") and usage[len("Usage: "):] not in text:
            failures.append(f"{page}(1) lacks the usage line '{usage[len('Usage: '):]}'")
    for option in sorted(shown):
        if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text):
            failures.append(f"{page}(1) does not mention {option}, which --help shows")
    for option in sorted(defined_options(source) - shown):
        failures.append(f"{page}(1) defines {option}, which --help does not show")
    if "# EXIT STATUS" not in source:
        failures.append(f"{page}(1) has no EXIT STATUS section")


check("makedawg", [run(makedawg, "--help")])
check("dawg", [run(dawg, "--help")] + [run(dawg, command, "--help") for command in COMMANDS])
if dictconv:
    # The window's help needs no display.
    headless = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    check("dictconv", [run(dictconv, "--help", env=headless)])

man = shutil.which("man")
pages = sorted(name for name in os.listdir(built) if name.endswith(".1"))
if len(pages) < 2:
    failures.append(f"no built pages in {built}")
for page in pages if man else []:
    done = subprocess.run([man, "--warnings", "-E", "UTF-8", "-l", os.path.join(built, page)],
                          capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", PAGER="cat"))
    if done.returncode != 0 or done.stderr.strip():
        failures.append(f"man -l {page}: exit {done.returncode}: {done.stderr.strip()}")
    elif "NAME" not in done.stdout:
        failures.append(f"man -l {page} shows no NAME section")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
