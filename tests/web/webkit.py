#!/usr/bin/python3
"""Shows twad.html in WebKitGTK (Safari's engine), on an X server of its own
(Xvfb), in a window of each size and page zoom asked for, and reads back
what the X server shows of it, device pixel by device pixel.

usage: webkit.py PAGE OUT_DIR SCALE WIDTHxHEIGHT@ZOOM[+PANEL]...

SCALE is the screen's device pixels a window pixel (GDK_SCALE); PANEL, a
panel of that many window pixels beside the page, as a browser's sidebar
is, so that the page is narrower than its window. For each
case it writes OUT_DIR/caseN.png and, in OUT_DIR/cases.json, what the test
knows of the window (its ratio of device pixels to CSS pixels, worked out
from the scale and zoom it set, never asked of the page) and where the page
put its canvas. Run by webkit.js, which judges them.
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

page, out, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
cases = []
for case in sys.argv[4:]:
    size, zoom = case.split("@")
    zoom, panel = zoom.split("+") if "+" in zoom else (zoom, 0)
    width, height = size.split("x")
    cases.append((int(width), int(height), float(zoom), int(panel)))

# An X server of its own, on a display number it picks itself, so that
# tests run side by side do not meet; it ends with this script. Servers
# started at the same moment can pick the same number, and the one that
# loses ends without saying one: it is started again.
def start_x_server(log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
                               "6400x4000x24"], pass_fds=[write_end], stderr=log,
                              preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN))
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    return server, number


for attempt in range(5):
    with tempfile.TemporaryFile() as log:
        xvfb, number = start_x_server(log)
        if number:
            break
        xvfb.wait()
        log.seek(0)
        said = log.read().decode(errors="replace").strip().splitlines()
    print(f"Xvfb ended without a display ({said[-1] if said else 'nothing said'}); starting it again", file=sys.stderr)
else:
    sys.exit("FAILED: WebKitGTK: no X server would start")
os.environ["DISPLAY"] = ":" + number
os.environ["GDK_SCALE"] = str(scale)
os.environ["GDK_BACKEND"] = "x11"

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

# Where the page put its canvas, and whether the page can scroll: WebKit
# rounds the viewport's fractional CSS width down in innerWidth and the
# document's up in scrollWidth, so the viewport's own width is the bound.
GEOMETRY = """
const canvas = document.getElementById("screen"), box = canvas.getBoundingClientRect();
const root = document.scrollingElement, view = visualViewport;
return { box: [box.left, box.top, box.width, box.height],
         scrolls: root.scrollWidth > Math.ceil(view.width + 0.01) || root.scrollHeight > Math.ceil(view.height + 0.01) };
"""
# The canvas is transparent until the screen's cells are first drawn.
TITLE_DRAWN = """
const line = document.getElementById("screen").getContext("2d").getImageData(0, 399, 640, 1).data;
return line.every((value, i) => i % 4 !== 3 || value === 255);
"""
NEXT_FRAMES = "return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));"

window = Gtk.Window()
window.set_decorated(False)
view = WebKit2.WebView()
sidebar = Gtk.DrawingArea()
pane = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL)
pane.pack_start(sidebar, False, False, 0)
pane.pack_start(view, True, True, 0)
window.add(pane)
window.set_default_size(cases[0][0], cases[0][1])
window.move(0, 0)
window.show_all()
results = []
failure = []


def quit_with(message):
    failure.append(message)
    Gtk.main_quit()


def call(source, then):
    def finished(web_view, result):
        try:
            then(json.loads(web_view.call_async_javascript_function_finish(result).to_json(0)))
        except GLib.Error as error:
            quit_with("the page's script failed: " + error.message)
    view.call_async_javascript_function(source, -1, None, None, None, None, finished)


def capture(left, width, height):
    """The page's device pixels as the X server holds them, and their bytes."""
    shot = Gdk.pixbuf_get_from_window(window.get_window(), left, 0, width, height)
    return shot, shot.get_pixels()


def settle(index, previous, tries, agreed=0):
    """Captures until three captures a quarter of a second apart agree
    everywhere but on the marquee's row, which moves."""
    width, height, zoom, panel = cases[index]
    def measured(geometry):
        shot, pixels = capture(panel, width - panel, height)
        stride = shot.get_rowstride()
        ratio = scale * zoom
        marquee = (round(geometry["box"][1] * ratio + geometry["box"][3] * ratio * 20 / 25) - 2,
                   round(geometry["box"][1] * ratio + geometry["box"][3] * ratio * 21 / 25) + 2)
        rows = [pixels[y * stride:(y + 1) * stride] for y in range(shot.get_height())
                if not marquee[0] <= y < marquee[1]]
        same = previous is not None and previous[0] == geometry and previous[1] == rows
        if same and agreed == 1:
            name = os.path.join(out, f"case{index}.png")
            shot.savev(name, "png", [], [])
            # The window in CSS pixels, at the ratio the test set.
            beside = f", a {panel}-pixel sidebar beside the page" if panel else ""
            results.append({"what": f"WebKitGTK: a {width} x {height} window at {scale}, zoom {zoom}{beside}",
                            "ratio": ratio, "width": (width - panel) / zoom, "height": height / zoom,
                            "box": geometry["box"], "scrolls": geometry["scrolls"], "screenshot": name})
            start(index + 1)
        elif tries == 0:
            quit_with(f"case {index}: the picture did not settle")
        else:
            GLib.timeout_add(250, lambda: settle(index, (geometry, rows), tries - 1, agreed + same) and False)
    call(GEOMETRY, measured)
    return False


def start(index):
    if index == len(cases):
        Gtk.main_quit()
        return
    width, height, zoom, panel = cases[index]
    sidebar.set_size_request(panel, -1)
    sidebar.set_visible(panel > 0)
    window.resize(width, height)
    view.set_zoom_level(zoom)
    # The captures begin once the page has its new size and has drawn two
    # frames since.
    poll("return [visualViewport.width, visualViewport.height];",
         lambda size: abs(size[0] - (width - panel) / zoom) < 0.5 and abs(size[1] - height / zoom) < 0.5,
         lambda: call(NEXT_FRAMES, lambda _: settle(index, None, 40)), 100, f"case {index}: the page's new size")


def poll(source, done, then, tries, what):
    """Asks the page SOURCE every 0.1 s until DONE holds of its answer, then
    goes on to THEN; after TRIES more asks, fails saying WHAT never came."""
    def answered(value):
        if done(value):
            then()
        elif tries == 0:
            quit_with(f"{what} never came; the page said {value}")
        else:
            GLib.timeout_add(100, lambda: poll(source, done, then, tries - 1, what) and False)
    call(source, answered)
    return False


def loaded(web_view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        poll(TITLE_DRAWN, bool, lambda: start(0), 300, "the title")


view.connect("load-changed", loaded)
view.load_uri("file://" + os.path.abspath(page))
GLib.timeout_add_seconds(100, lambda: quit_with("timed out") and False)
try:
    Gtk.main()
finally:
    xvfb.terminate()
    xvfb.wait()
with open(os.path.join(out, "cases.json"), "w") as f:
    json.dump(results, f, indent=1)
if failure:
    print("FAILED: WebKitGTK: " + failure[0], file=sys.stderr)
    sys.exit(1)
