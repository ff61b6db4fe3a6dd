// The title in WebKitGTK (Safari's engine), at one screen scale and the
// page zooms and window sizes of the cases below: webkit.py shows the page
// and reads back the device pixels the X server holds, and they are judged
// here as chromium's and firefox's screenshots are, against the golden
// fixture, this test's palette and console-data's font.
//
// usage: node webkit.js PAGE FONT.psf.gz SCALE OUT_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const h = require("./harness");

const [page_path, font_path, scale, out] = process.argv.slice(2);
// Windows in window pixels, and page zooms as WebKit browsers offer them
// (Safari's 1.15, 1.25, 1.5; GNOME Web's 0.9, 1.1, 1.33); a phone upright;
// a sidebar beside the page, which narrows the page but not the window,
// as zoom does, and must not be taken for zoom.
const CASES = ["390x844@1", "1280x800@1", "1000x700@1", "1280x800@1.25", "1000x700@1.5",
               "1280x800@1.1", "1366x768@1.15", "800x600@0.9", "1280x800@1.33", "1280x800@1+256",
               "1000x700@1+300"];

fs.mkdirSync(out, { recursive: true });
const run = spawnSync("/usr/bin/python3", [path.join(__dirname, "webkit.py"), page_path, out, scale, ...CASES],
                      { stdio: ["ignore", "inherit", "inherit"], timeout: 150000 });
if (run.status !== 0) h.fail(`webkit.py ended with ${run.status === null ? run.signal : run.status}`);
const font = h.read_font(font_path);
const expected = h.title_fixture();
const results = JSON.parse(fs.readFileSync(path.join(out, "cases.json")));
if (results.length !== CASES.length && run.status === 0) h.fail(`${results.length} of ${CASES.length} cases shown`);
for (const g of results) {
  h.check_fit(g, g.what);
  if (g.box[2] * g.ratio >= 639) h.check_device_pixels(fs.readFileSync(g.screenshot), g, expected, font, g.what);
}
