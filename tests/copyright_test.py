#!/usr/bin/env python3
"""packaging/copyright as Debian's own DEP-5 reader (python3-debian's
debian.copyright) reads it: it parses, every tracked file falls under a
paragraph, every pattern names files that exist, every licence has its
text, the artwork's files are credited as the program's closing credits
them (the golden fixture), and the font's licence is named with where its
text is.

usage: copyright_test.py SOURCE_DIR"""
import fnmatch
import os
import subprocess
import sys

try:
    from debian import copyright as dep5
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")  # Debian's own, beside another Python
    try:
        from debian import copyright as dep5
    except ImportError:
        sys.exit("FAILED: no DEP-5 reader: install python3-debian (tools/test.sh installs it)")

source = sys.argv[1]
sys.path.insert(0, os.path.join(source, "tests", "fixtures"))
import fixtures  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


with open(os.path.join(source, "packaging", "copyright"), encoding="utf-8") as f:
    text = f.read()
try:
    document = dep5.Copyright(text.splitlines(True), strict=True)
except Exception as error:  # the reader's own complaint, whatever its class
    sys.exit(f"FAILED: packaging/copyright does not parse as DEP-5: {error}")

tracked = subprocess.run(["git", "-C", source, "ls-files"], capture_output=True, text=True, check=True).stdout.split()
check(tracked, "git lists no tracked files")
standalone = {paragraph.license.synopsis for paragraph in document.all_license_paragraphs()}
used = set()
for paragraph in document.all_files_paragraphs():
    check(paragraph.copyright and paragraph.copyright.strip(), f"Files: {paragraph.files}: no Copyright")
    name = paragraph.license.synopsis
    used.add(name)
    check(paragraph.license.text or name in standalone, f"Files: {paragraph.files}: no text for {name}")
    for pattern in paragraph.files:
        check(pattern == "*" or any(fnmatch.fnmatchcase(path, pattern) for path in tracked),
              f"Files: {pattern} names no file")
check(standalone <= used, f"licence paragraphs no file uses: {sorted(standalone - used)}")
for path in tracked:
    check(document.find_files_paragraph(path) is not None, f"{path} falls under no paragraph")

# The artwork is the advertisement's: credited as its closing credits it.
credit, notice = [t for row, _, colour, t in fixtures.closing() if row in (1, 2) and colour == 15]
artist = credit.split(" by ", 1)[1]
for path in ("advert/banner.cpp", "advert/marquee.cpp", "tests/fixtures/title.txt"):
    paragraph = document.find_files_paragraph(path)
    check(paragraph is not None and artist in paragraph.copyright and "1996" in paragraph.copyright,
          f"{path}: not credited to {artist!r} of 1996")
header = document.header
check(credit in " ".join(header.comment.split()) and notice in " ".join(header.comment.split()),
      f"the header does not quote the credits {credit!r} and {notice!r}")
# The font of the page and of twad.exe's icon, its licence and where its
# text and its source are.
said = " ".join(header.comment.split())
for words in ("default8x16", "console-data", "GNU General Public License, version 2", "/usr/share/common-licenses/GPL-2"):
    check(words in said, f"the header says nothing of {words!r}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
