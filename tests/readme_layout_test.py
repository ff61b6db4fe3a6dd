#!/usr/bin/env python3
"""The README's Layout section names only what exists, and every top-level
folder of the sources: each backticked path (a folder, ending in "/", or a
file with an extension) is found from the top, or else under a folder the
same entry names; and every folder git tracks at the top is named.

usage: readme_layout_test.py SOURCE_DIR"""
import os
import re
import subprocess
import sys

source = sys.argv[1]
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    readme = f.read()
section = re.search(r"^## Layout\n(.*?)^## ", readme, re.S | re.M)
if not section:
    sys.exit("FAILED: no Layout section in README.md")
entries = re.split(r"^- ", section.group(1), flags=re.M)[1:]
tracked = subprocess.run(["git", "-C", source, "ls-files"], capture_output=True, text=True, check=True).stdout.split()
tracked_dirs = {os.path.dirname(path) + "/" for path in tracked} | {""}
for path in list(tracked_dirs):
    while path:
        path = os.path.dirname(path.rstrip("/"))
        tracked_dirs.add(path + "/" if path else "")
PATHLIKE = re.compile(r"^(?:[\w.+@-]+/)*(?:[\w.+@-]+\.(?:h|cpp|c|py|js|S|sh|html|txt|cmake|in|ld|json|md|TXT|DIZ)|[\w.@+-]+/)$")

failures = []
named_tops = set()
for entry in entries:
    names = [n for n in re.findall(r"`([^`\n]+)`", entry) if PATHLIKE.match(n)]
    folders = [n for n in names if n.endswith("/") and n.rstrip("/") and n in tracked_dirs]
    for name in names:
        if name.endswith("/"):
            if name not in tracked_dirs:
                failures.append(f"the folder {name} is not in the sources")
            named_tops.add(name.split("/")[0] + "/")
            continue
        if name in tracked:
            continue
        if not any(path.startswith(folder) and path.endswith("/" + name) for folder in folders for path in tracked):
            failures.append(f"{name} is under none of {folders or 'the top'}")
tops = {path.split("/")[0] + "/" for path in tracked if "/" in path}
for top in sorted(tops - named_tops):
    failures.append(f"the folder {top} is in the sources but not in the Layout")
for failure in failures:
    print("FAILED: README Layout:", failure)
sys.exit(1 if failures else 0)
