// Runs twad.html from file:// in Debian's chromium (headless, every request
// but the page's own refused) and checks what the canvas shows, read back
// into cells: glyph and DOS colour of each, by the page's font and palette.
//
// usage: node run.js PAGE EXPECTED_TITLE.json CHECK [SCREENSHOT_DIR]
// CHECK is one of: title, marquee, closing, idle, realtime.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [page_path, expected_path, check, screenshots] = process.argv.slice(2);
const expected_title = JSON.parse(fs.readFileSync(expected_path, "utf8"));

function fail(message) {
  console.error("FAILED: " + message);
  process.exitCode = 1;
}

function chromium_path() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of ["chromium", "chromium-browser"])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

// Inside the page: every cell's glyph and colours from the canvas pixels,
// by the page's own font and palette. A blank cell reads as glyph 32.
function read_cells() {
  const canvas = document.getElementById("screen");
  const data = canvas.getContext("2d").getImageData(0, 0, 640, 400).data;
  const palette = TWAD.PALETTE, font = TWAD.FONT;
  const colour_of = i => palette.indexOf(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
  const glyph_of = {};
  for (let g = 255; g >= 0; --g) glyph_of[Array.from(font.subarray(g * 16, g * 16 + 16)).join(",")] = g;
  const blank = Array(16).fill(0).join(",");
  const cells = [];
  for (let row = 0; row < 25; ++row)
    for (let column = 0; column < 80; ++column) {
      const background = colour_of(((row * 16) * 640 + column * 8) * 4);
      let foreground = -1;
      const bits = [];
      for (let y = 0; y < 16; ++y) {
        let byte = 0;
        for (let x = 0; x < 8; ++x) {
          const i = ((row * 16 + y) * 640 + column * 8 + x) * 4;
          const colour = colour_of(i);
          if (colour !== background) { byte |= 0x80 >> x; foreground = colour; }
        }
        bits.push(byte);
      }
      const key = bits.join(",");
      const glyph = key === blank ? 32 : (key in glyph_of ? glyph_of[key] : -1);
      cells.push({ glyph, foreground, background });
    }
  return cells;
}

function row_text(cells, row) {
  return cells.slice((row - 1) * 80, row * 80).map(c => c.glyph).join(",");
}

// The expected screen: glyphs (a blank's colour aside) and colours.
function compare(cells, expected, rows, what) {
  for (const row of rows)
    for (let column = 1; column <= 80; ++column) {
      const got = cells[(row - 1) * 80 + column - 1], want = expected[(row - 1) * 80 + column - 1];
      const blank = want.glyph === 32 || want.glyph === 0;
      const same = (blank ? got.glyph === 32 : got.glyph === want.glyph) &&
                   (blank || got.foreground === want.foreground) && got.background === want.background;
      if (!same) {
        fail(`${what}: row ${row}, column ${column}: shows ${JSON.stringify(got)}, wanted ${JSON.stringify(want)}`);
        return false;
      }
    }
  return true;
}

async function main() {
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: chromium_path(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           ...(root ? ["--no-sandbox"] : [])],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    // The page asks for nothing but itself.
    const requests = [];
    await page.setRequestInterception(true);
    page.on("request", request => {
      // The WebAssembly inside the page comes as a data: address.
      const own = request.url() === "file://" + path.resolve(page_path) || request.url().startsWith("data:");
      if (!own) requests.push(request.url());
      own ? request.continue() : request.abort();
    });
    const errors = [];
    page.on("pageerror", error => errors.push(String(error)));
    const loaded_at = Date.now();
    await page.goto("file://" + path.resolve(page_path));
    const title_row = row_text(expected_title, 22);
    const shows = async predicate => page.evaluate(read_cells).then(predicate);
    const wait_for = async (predicate, ms, what) => {
      const until = Date.now() + ms;
      while (Date.now() < until) {
        const cells = await page.evaluate(read_cells);
        if (predicate(cells)) return cells;
        await new Promise(r => setTimeout(r, 20));
      }
      fail("timed out waiting for " + what);
      return null;
    };
    const title = await wait_for(c => row_text(c, 22) === title_row, 5000, "the title");
    if (!title) return;
    const load_to_title = Date.now() - loaded_at;

    if (check === "title") {
      compare(title, expected_title, [...Array(25).keys()].map(r => r + 1).filter(r => r !== 21), "the title");
      console.log(`load to title: ${load_to_title} ms, page ${fs.statSync(page_path).size} bytes`);
      // The largest whole scale that fits, centred; a resize rescales.
      for (const [width, height, scale] of [[1280, 800, 2], [1000, 700, 1], [2000, 1300, 3]]) {
        await page.setViewport({ width, height });
        await page.waitForFunction(w => innerWidth === w, {}, width);
        await new Promise(r => setTimeout(r, 50));  // the resize event's turn
        const box = await page.evaluate(() => {
          const style = document.getElementById("screen").style;
          return { width: style.width, height: style.height, left: style.left, top: style.top };
        });
        const want = { width: 640 * scale + "px", height: 400 * scale + "px",
                       left: (width - 640 * scale) / 2 + "px", top: (height - 400 * scale) / 2 + "px" };
        if (JSON.stringify(box) !== JSON.stringify(want))
          fail(`a ${width} x ${height} window: ${JSON.stringify(box)}, wanted ${JSON.stringify(want)}`);
      }
    }

    if (check === "marquee" || check === "closing" || check === "realtime") {
      // The message enters at the right edge and moves one column a frame,
      // on row 21 only; other keys change nothing.
      const entered = await wait_for(c => c[20 * 80 + 79].glyph === "T".charCodeAt(0), 3000, "the marquee");
      if (!entered) return;
      for (const key of ["ArrowUp", "F1", "a", "Enter", "Space"]) await page.keyboard.press(key);
      await page.keyboard.down("Control");
      await page.keyboard.press("c");
      await page.keyboard.up("Control");
      const later = await wait_for(c => c[20 * 80 + 76].glyph === "T".charCodeAt(0), 3000, "three more frames");
      if (!later) return;
      compare(later, expected_title, [...Array(25).keys()].map(r => r + 1).filter(r => r !== 21), "the marquee");
      const frame = row_text(later, 21).split(",").map(Number);
      const text = String.fromCharCode(...frame);
      if (!text.endsWith("This")) fail("row 21 shows " + JSON.stringify(text));
      if (await page.evaluate(() => TWAD.ended)) fail("other keys ended it");
      if (screenshots && check === "realtime")
        await page.screenshot({ path: path.join(screenshots, "twad-title.png") });
    }

    if (check === "closing" || check === "realtime") {
      await page.keyboard.press("Escape");
      const name = "The Thistlewickharbor BBS";
      const steps = [];
      const until = Date.now() + 15000;
      while (!(await page.evaluate(() => TWAD.ended)) && Date.now() < until) {
        const cells = await page.evaluate(read_cells);
        const row = String.fromCharCode(...row_text(cells, 21).split(",").map(Number)).trim();
        const colour = cells.slice(20 * 80, 21 * 80).find(c => c.glyph !== 32);
        const step = row + "/" + (colour ? colour.foreground : "-");
        if (steps[steps.length - 1] !== step) steps.push(step);
        await new Promise(r => setTimeout(r, 15));
      }
      if (!(await page.evaluate(() => TWAD.ended))) fail("the closing did not end");
      const order = [name + "/8", name + "/15", "207.555.0147/15", "Call Now!/15"];
      let at = 0;
      for (const step of steps) if (at < order.length && step === order[at]) ++at;
      if (at < order.length) fail("closing steps out of order or missing: " + JSON.stringify(steps));
      const end = await page.evaluate(read_cells);
      const line1 = String.fromCharCode(...row_text(end, 1).split(",").map(Number)).trimEnd();
      if (!line1.startsWith("artwork & coding by")) fail("the credits: " + JSON.stringify(line1));
      for (let i = 2 * 80; i < 2000; ++i) if (end[i].glyph !== 32) { fail("not blank below the credits"); break; }
      if (end[0].foreground !== 15) fail("the credits not white");
      const cursor = await page.evaluate(() => getComputedStyle(document.getElementById("cursor")).display);
      if (cursor !== "block") fail("no cursor at the end");
      if (screenshots && check === "realtime") await page.screenshot({ path: path.join(screenshots, "twad-end.png") });
    }

    if (check === "idle") {
      // Between frames the page sleeps: the main thread's busy share over
      // two seconds of marquee, from the browser's own task timings.
      await wait_for(c => c[20 * 80 + 79].glyph === "T".charCodeAt(0), 3000, "the marquee");
      const client = await page.target().createCDPSession();
      await client.send("Performance.enable");
      const metric = async () => {
        const { metrics } = await client.send("Performance.getMetrics");
        const get = name => metrics.find(m => m.name === name).value;
        return { task: get("TaskDuration"), time: get("Timestamp") };
      };
      const before = await metric();
      await new Promise(r => setTimeout(r, 2000));
      const after = await metric();
      const share = (after.task - before.task) / (after.time - before.time);
      console.log(`main thread busy: ${(100 * share).toFixed(2)}% during the marquee`);
      if (share > 0.2) fail(`the main thread is busy ${(100 * share).toFixed(1)}% of the time`);
      // The frames, as the page draws them: row 21 watched from inside.
      const changes = await page.evaluate(() => new Promise(resolve => {
        const context = document.getElementById("screen").getContext("2d");
        const row = () => context.getImageData(0, 320, 640, 16).data.join(",");
        const times = [];
        let last = row();
        const timer = setInterval(() => {
          const now = row();
          if (now !== last) { times.push(performance.now()); last = now; }
          if (times.length === 21) { clearInterval(timer); resolve(times); }
        }, 2);
      }));
      const intervals = changes.slice(1).map((t, i) => t - changes[i]).sort((a, b) => a - b);
      const mean = intervals.reduce((a, b) => a + b, 0) / intervals.length;
      console.log(`frame intervals: min ${intervals[0].toFixed(1)} median ${intervals[10].toFixed(1)} ` +
                  `max ${intervals[19].toFixed(1)} mean ${mean.toFixed(1)} ms`);
      if (intervals[0] < 90 || intervals[19] > 140) fail("frames not a tenth of a second apart");
    }

    if (requests.length) fail("requests beyond the page: " + requests.join(" "));
    if (errors.length) fail("page errors: " + errors.join("; "));
  } finally {
    await browser.close();
  }
}

main().catch(error => { fail(String(error && error.stack || error)); });
