// Runs twad.html in a real browser (Debian's chromium or firefox-esr, driven
// by puppeteer-core) from a local web server that sends a strict content
// policy and logs every request, and checks what the canvas shows, read
// back into cells by this test's own palette and by the glyphs of Debian's
// console-data font file, never by the page's.
//
// usage: node run.js PAGE EXPECTED_TITLE.json FONT.psf.gz BROWSER CHECK [SCREENSHOT_DIR]
// BROWSER is chromium or firefox; CHECK is one of: title, marquee, closing,
// idle, realtime, windows, phone, iframe, keys, text.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [page_path, expected_path, font_path, browser_name, check, screenshots] = process.argv.slice(2);
const expected_title = JSON.parse(fs.readFileSync(expected_path, "utf8"));
const firefox = browser_name === "firefox";

// The VGA's sixteen colours, as the hardware shows them.
const PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
// A PSF1 font file: magic 36 04, mode, bytes a glyph, then 256 glyphs.
const FONT = (() => {
  const file = zlib.gunzipSync(fs.readFileSync(font_path));
  if (file[0] !== 0x36 || file[1] !== 0x04 || file[3] !== 16) throw new Error("not an 8 x 16 PSF1 font: " + font_path);
  return Array.from(file.subarray(4, 4 + 256 * 16));
})();
// A strict host's content policy; the page's icon is an image of its own,
// so such a host allows data: images for it. Under the policy without that
// the browser refuses the icon, and that is the only thing it refuses.
const POLICY = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'";
const ICON_POLICY = POLICY + "; img-src data:";
const REFUSED_ICON = /data:image\/png;base64,.*(violates|blocked)|(violates|blocked).*data:image\/png;base64,/;
const MESSAGE_START = "This file was downloaded from the Thistlewickharbor BBS -- 207.555.0147";
const MESSAGE_OPENING = MESSAGE_START + " -- Sysop: Ada Quillfen -- Multiple";
// How much of the message has come in from the right edge of row 21: 0
// when the row is not the message entering.
function entered(text) {
  const shown = text.trimStart();
  return shown.length > 0 && text.length === 80 && MESSAGE_OPENING.startsWith(shown) ? shown.length : 0;
}

function fail(message) {
  console.error("FAILED: " + message);
  process.exitCode = 1;
}

function program_path(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of names)
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error(`no ${names[0]} on PATH (set ${variable})`);
}

// The page and a host page that frames it, served as a web server would,
// with the policy; every request is logged.
function serve(requests, policy) {
  const page = fs.readFileSync(page_path);
  // The host page has an icon of its own, so any other request is the frame's.
  const host = Buffer.from('<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body style="margin:0">' +
                           '<button id="before">before</button>' +
                           '<iframe src="/twad.html" width="400" height="250" style="border:0"></iframe>' +
                           '</body></html>');
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const body = { "/twad.html": page, "/host.html": host }[request.url];
    if (!body) {
      response.writeHead(404);
      response.end();
      return;
    }
    const headers = { "Content-Type": "text/html; charset=utf-8" };
    // The policy is the page's; the host page frames it and has its own.
    if (request.url === "/twad.html") headers["Content-Security-Policy"] = policy;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function launch() {
  if (firefox) {
    return puppeteer.launch({ browser: "firefox", executablePath: program_path(["firefox-esr", "firefox"], "FIREFOX"),
                              headless: true, extraPrefsFirefox: { "network.proxy.type": 0, "dom.w3c_touch_events.enabled": 1 } });
  }
  const root = process.getuid && process.getuid() === 0;
  return puppeteer.launch({
    executablePath: program_path(["chromium", "chromium-browser"], "CHROMIUM"),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(root ? ["--no-sandbox"] : [])],
  });
}

// Inside the page, with this test's palette and font: the canvas's 640 x
// 400 pixels as cells of glyph and DOS colours (what reaches the screen is
// check_device_pixels's to check). A blank cell reads as glyph 32.
function read_cells(palette, font) {
  const data = document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 400).data;
  const colour_at = (x, y) => {
    const i = (y * 640 + x) * 4;
    return palette.indexOf(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
  };
  const glyph_of = {};
  for (let g = 255; g >= 0; --g) glyph_of[font.slice(g * 16, g * 16 + 16).join(",")] = g;
  const blank = Array(16).fill(0).join(",");
  const cells = [];
  for (let row = 0; row < 25; ++row)
    for (let column = 0; column < 80; ++column) {
      const background = colour_at(column * 8, row * 16);
      let foreground = -1, glyph;
      const bits = [];
      for (let y = 0; y < 16; ++y) {
        let byte = 0;
        for (let x = 0; x < 8; ++x) {
          const colour = colour_at(column * 8 + x, row * 16 + y);
          if (colour !== background) { byte |= 0x80 >> x; foreground = colour; }
        }
        bits.push(byte);
      }
      const key = bits.join(",");
      glyph = key === blank ? 32 : (key in glyph_of ? glyph_of[key] : -1);
      cells.push({ glyph, foreground, background });
    }
  return cells;
}

function row_text(cells, row) {
  return cells.slice((row - 1) * 80, row * 80).map(c => c.glyph).join(",");
}
function row_string(cells, row) {
  return String.fromCharCode(...cells.slice((row - 1) * 80, row * 80).map(c => c.glyph));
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

const sleep = ms => new Promise(r => setTimeout(r, ms));
const ALL_BUT_21 = [...Array(25).keys()].map(r => r + 1).filter(r => r !== 21);

// Where the canvas is, in CSS and device pixels, and whether the page can
// scroll.
function geometry() {
  const canvas = document.getElementById("screen");
  const box = canvas.getBoundingClientRect();
  const root = document.scrollingElement;
  return { ratio: devicePixelRatio, width: innerWidth, height: innerHeight,
           box: [box.left, box.top, box.width, box.height],
           scrolls: root.scrollWidth > innerWidth || root.scrollHeight > innerHeight };
}

// The whole picture inside the window and centred; at least one whole
// device pixel a VGA pixel where that fits, and then the largest whole
// number, on whole device pixels.
function check_fit(g, what) {
  const [left, top, width, height] = g.box;
  const device = [Math.round(g.width * g.ratio), Math.round(g.height * g.ratio)];
  const whole = Math.floor(Math.min(device[0] / 640, device[1] / 400));
  const near = (a, b) => Math.abs(a - b) < 0.02;
  if (left < -0.01 || top < -0.01 || left + width > g.width + 0.01 || top + height > g.height + 0.01)
    fail(`${what}: the picture ${JSON.stringify(g.box)} is not inside the ${g.width} x ${g.height} window`);
  if (g.scrolls) fail(`${what}: the page scrolls`);
  // Centred within a few device pixels, which the canvas may move to start
  // on a whole one.
  const off_centre = Math.max(Math.abs(left + width / 2 - g.width / 2), Math.abs(top + height / 2 - g.height / 2));
  if (off_centre * g.ratio > 17)
    fail(`${what}: the picture ${JSON.stringify(g.box)} is not centred`);
  if (whole >= 1) {
    if (!(width * g.ratio >= 640 * whole && width * g.ratio < 640 * whole + 0.2) ||
        !(height * g.ratio >= 400 * whole && height * g.ratio < 400 * whole + 0.2))
      fail(`${what}: the canvas covers ${width * g.ratio} device pixels, not ${640 * whole}`);
    if (!near(left * g.ratio, Math.round(left * g.ratio)) || !near(top * g.ratio, Math.round(top * g.ratio)))
      fail(`${what}: the canvas starts between device pixels: ${left * g.ratio}, ${top * g.ratio}`);
  } else if (!near(width / height, 640 / 400) || (!near(width, g.width) && !near(height, g.height))) {
    fail(`${what}: shrunk to ${width} x ${height}, not the largest that fits`);
  }
}

// A PNG as the browser's screenshot writes it (8-bit RGB or RGBA, not
// interlaced): its width, height and a pixel reader.
function decode_png(bytes_of_file) {
  const file = Buffer.from(bytes_of_file);
  const width = file.readUInt32BE(16), height = file.readUInt32BE(20), type = file[25];
  if (file[24] !== 8 || (type !== 2 && type !== 6) || file[28] !== 0) throw new Error("an unexpected PNG");
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at), kind = file.toString("latin1", at + 4, at + 8);
    if (kind === "IDAT") data.push(file.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), bytes = type === 6 ? 4 : 3, stride = width * bytes;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bytes ? pixels[y * stride + x - bytes] : 0, b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= bytes && y > 0 ? pixels[(y - 1) * stride + x - bytes] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = line[x] + predicted;
    }
  }
  return { width, height, at: (x, y) => pixels.readUIntBE((y * width + x) * bytes, 3) };
}

// The title as the user sees it, device pixel by device pixel: every VGA
// pixel a `scale` x `scale` block of its own colour, from the test's font
// and palette and the simulated machine's cells.
function check_device_pixels(screenshot, g, what) {
  const shot = decode_png(screenshot);
  const scale = Math.round(g.box[2] * g.ratio / 640);
  const left = Math.round(g.box[0] * g.ratio), top = Math.round(g.box[1] * g.ratio);
  for (let y = 0; y < 400; ++y) {
    if (y >= 320 && y < 336) continue;  // row 21, the marquee's
    for (let x = 0; x < 640; ++x) {
      const cell = expected_title[(y >> 4) * 80 + (x >> 3)];
      const lit = FONT[cell.glyph * 16 + (y & 15)] & (0x80 >> (x & 7));
      const want = PALETTE[lit ? cell.foreground : cell.background];
      for (let dy = 0; dy < scale; ++dy)
        for (let dx = 0; dx < scale; ++dx) {
          const got = shot.at(left + x * scale + dx, top + y * scale + dy);
          if (got !== want) {
            fail(`${what}: device pixel ${left + x * scale + dx}, ${top + y * scale + dy} (VGA pixel ${x}, ${y}) ` +
                 `is ${got.toString(16)}, wanted ${want.toString(16)}`);
            return;
          }
        }
    }
  }
}

async function main() {
  const requests = [];
  // The title is checked under the strict policy itself.
  const strict = check === "title";
  const server = await serve(requests, strict ? POLICY : ICON_POLICY);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", error => errors.push(String(error)));
    page.on("console", message => { if (message.type() === "error") errors.push(message.text()); });
    const viewports = {
      windows: [{ width: 1280, height: 800 }],
      phone: [{ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    };
    await page.setViewport((viewports[check] || viewports.windows)[0]);
    const loaded_at = Date.now();
    await page.goto(origin + (check === "iframe" ? "/host.html" : "/twad.html"));
    const framed = f => f.url().endsWith("/twad.html");
    const frame = check === "iframe" ? page.frames().find(framed) || await page.waitForFrame(framed) : page.mainFrame();
    const cells_now = () => frame.evaluate(read_cells, PALETTE, FONT);
    const wait_for = async (predicate, ms, what) => {
      const until = Date.now() + ms;
      while (Date.now() < until) {
        const cells = await cells_now();
        if (predicate(cells)) return cells;
        await sleep(20);
      }
      fail("timed out waiting for " + what);
      return null;
    };
    const ended = () => frame.evaluate(() => TWAD.ended);
    const wait_end = async ms => {
      const until = Date.now() + ms;
      while (!(await ended()) && Date.now() < until) await sleep(50);
      return ended();
    };
    const title_row = row_text(expected_title, 22);
    const shows_title = c => row_text(c, 22) === title_row;
    // Each read of the canvas takes a while on a loaded machine, so a frame
    // may pass unseen: the waits ask how far the message is in.
    const marquee_in = c => entered(row_string(c, 21)) > 0;

    if (check === "iframe") {
      // A 400 x 250 frame: the picture shrunk into it, whole and centred;
      // keys reach it only once it has the focus, from a click.
      await frame.waitForFunction(() => typeof TWAD === "object");
      await sleep(300);
      check_fit(await frame.evaluate(geometry), "a 400 x 250 frame");
      await page.keyboard.press("Escape");
      await sleep(400);
      if (await ended()) fail("a key reached the frame without a click");
      await (await frame.$("#screen")).click();
      await page.keyboard.press("Escape");
      if (!(await wait_end(15000))) fail("Escape after a click in the frame did not lead to the end");
    } else {
      const title = await wait_for(shows_title, 5000, "the title");
      if (!title) return;
      const load_to_title = Date.now() - loaded_at;

      if (check === "title") {
        compare(title, expected_title, ALL_BUT_21, "the title");
        const size = fs.statSync(page_path).size;
        console.log(`${browser_name}: load to title ${load_to_title} ms, page ${size} bytes`);
        if (size > 64 * 1024) fail(`the page is ${size} bytes, over 64 KiB`);
      }

      if (check === "windows") {
        // Windows and pixel ratios: the largest whole number of device
        // pixels a VGA pixel, and below one, the picture shrunk to fit.
        const cases = [[320, 240, 1], [1000, 700, 1], [1280, 800, 1], [2000, 1300, 1], [1366, 768, 1.25],
                       [1366, 768, 1.5], [1920, 1080, 1.25], [800, 600, 2.625]];
        for (const [width, height, deviceScaleFactor] of cases) {
          await page.setViewport({ width, height, deviceScaleFactor });
          await page.waitForFunction((w, r) => innerWidth === w && devicePixelRatio === r, {}, width, deviceScaleFactor);
          // The page refits on the resize event, or at its next frame where
          // only the ratio changed.
          await sleep(300);
          const what = `a ${width} x ${height} window at ${deviceScaleFactor}`;
          const g = await page.evaluate(geometry);
          check_fit(g, what);
          // Every VGA pixel an even block of device pixels, as shown. (At
          // 2.625 chromium's own screenshot has one column boundary a device
          // pixel off, firefox's none: there chromium's geometry is checked.)
          if (g.box[2] * g.ratio >= 639 && !(deviceScaleFactor === 2.625 && !firefox))
            check_device_pixels(await page.screenshot({ type: "png" }), g, what);
        }
      }

      if (check === "marquee" || check === "closing" || check === "realtime") {
        // The message enters at the right edge and moves one column a
        // frame, on row 21 only; other keys change nothing.
        const first = await wait_for(marquee_in, 3000, "the marquee");
        if (!first) return;
        const first_in = entered(row_string(first, 21));
        for (const key of ["ArrowUp", "F1", "a", "Enter", " "]) await page.keyboard.press(key);
        await page.keyboard.down("Control");
        await page.keyboard.press("c");
        await page.keyboard.up("Control");
        const later = await wait_for(c => entered(row_string(c, 21)) >= first_in + 3, 3000, "three more frames");
        if (!later) return;
        compare(later, expected_title, ALL_BUT_21, "the marquee");
        if (await ended()) fail("other keys ended it");
        if (screenshots && check === "realtime")
          await page.screenshot({ path: path.join(screenshots, "twad-title.png") });
      }

      if (check === "closing" || check === "realtime" || check === "phone") {
        if (check === "phone") {
          // A phone: no layout wider than the screen, the picture inside it,
          // and a tap for the Escape key it lacks.
          await wait_for(marquee_in, 3000, "the marquee");
          check_fit(await page.evaluate(geometry), "a 390 x 844 phone at 3");
          if (firefox) {
            // Headless Firefox's driver cannot make touches: the tap's
            // pointer event, as a touch screen sends it, on the picture.
            await page.evaluate(() => document.getElementById("screen").dispatchEvent(
              new PointerEvent("pointerdown", { pointerType: "touch", bubbles: true, isPrimary: true })));
          } else {
            await page.touchscreen.tap(195, 422);
          }
        } else {
          await page.keyboard.press("Escape");
        }
        const name = "The Thistlewickharbor BBS";
        const steps = [];
        const until = Date.now() + 15000;
        while (!(await ended()) && Date.now() < until) {
          const cells = await cells_now();
          const colour = cells.slice(20 * 80, 21 * 80).find(c => c.glyph !== 32);
          const step = row_string(cells, 21).trim() + "/" + (colour ? colour.foreground : "-");
          if (steps[steps.length - 1] !== step) steps.push(step);
          await sleep(15);
        }
        if (!(await ended())) fail("the closing did not end");
        const order = [name + "/8", name + "/15", "207.555.0147/15", "Call Now!/15"];
        let at = 0;
        for (const step of steps) if (at < order.length && step === order[at]) ++at;
        if (at < order.length) fail("closing steps out of order or missing: " + JSON.stringify(steps));
        const end = await cells_now();
        if (!row_string(end, 1).startsWith("artwork & coding by")) fail("the credits: " + row_string(end, 1));
        for (let i = 2 * 80; i < 2000; ++i) if (end[i].glyph !== 32) { fail("not blank below the credits"); break; }
        if (end[0].foreground !== 15) fail("the credits not white");
        const cursor = await page.evaluate(() => getComputedStyle(document.getElementById("cursor")).display);
        if (cursor !== "block") fail("no cursor at the end");
        if (check === "closing") {
          // The page's side of a failure report: written as DOS writes it,
          // a character at a time from a place, the screen scrolled up when
          // a line runs off the bottom.
          await page.evaluate(() => {
            TWAD.reportStart(25, 1, 0x07);
            for (const c of "Out of memory\r\nat 0000:0000") TWAD.putChar(c.charCodeAt(0));
          });
          const report = await cells_now();
          if (!row_string(report, 24).startsWith("Out of memory")) fail("the report's first line: " + row_string(report, 24));
          if (!row_string(report, 25).startsWith("at 0000:0000")) fail("the report's second line: " + row_string(report, 25));
          if (!row_string(report, 1).startsWith("Copyright")) fail("not scrolled up a line: " + row_string(report, 1));
          if (report[23 * 80].foreground !== 7) fail("the report not in its attribute's colour");
        }
        if (screenshots && (check === "realtime" || check === "phone"))
          await page.screenshot({ path: path.join(screenshots, check === "phone" ? "twad-phone.png" : "twad-end.png") });
      }

      if (check === "keys") {
        // The browser keeps its own keys: each key's defaultPrevented as the
        // page left it, kept where a reload does not lose it.
        await wait_for(marquee_in, 3000, "the marquee");
        await page.evaluate(() => addEventListener("keydown", event => {
          const seen = JSON.parse(sessionStorage.getItem("seen") || "[]");
          seen.push([(event.ctrlKey ? "Control+" : "") + event.key, event.defaultPrevented]);
          sessionStorage.setItem("seen", JSON.stringify(seen));
        }));
        for (const key of ["ArrowDown", " ", "PageDown", "Backspace", "Tab", "F5", "F11", "Control+r"]) {
          const [modifier, name] = key.includes("+") ? key.split("+") : [null, key];
          if (modifier) await page.keyboard.down(modifier);
          await page.keyboard.press(name);
          if (modifier) await page.keyboard.up(modifier);
          await sleep(100);
        }
        await sleep(500);
        // A mouse click is no Escape: the marquee goes on scrolling.
        await page.click("#screen");
        await sleep(500);
        const earlier = row_string(await cells_now(), 21);
        await sleep(350);
        const later = row_string(await cells_now(), 21);
        if (![1, 2, 3, 4, 5, 6].some(k => earlier.slice(k) === later.slice(0, 80 - k)))
          fail(`after a mouse click row 21 went from ${JSON.stringify(earlier)} to ${JSON.stringify(later)}`);
        const seen = Object.fromEntries(JSON.parse(await page.evaluate(() => sessionStorage.getItem("seen") || "[]")));
        for (const key of ["ArrowDown", " ", "PageDown", "Backspace"])
          if (seen[key] !== true) fail(`${JSON.stringify(key)}: the browser's action not cancelled (${seen[key]})`);
        for (const key of ["Tab", "F5", "F11", "Control+r"])
          if (seen[key] !== false) fail(`${key}: the browser's action cancelled or never seen (${seen[key]})`);
      }

      if (check === "text") {
        // Assistive technology: the canvas named, the message as text once
        // the marquee runs, the closing's lines once Escape is taken.
        await wait_for(marquee_in, 3000, "the marquee");
        const label = await page.evaluate(() => document.getElementById("screen").getAttribute("aria-label"));
        if (label !== "The Thistlewickharbor BBS, 207.555.0147") fail("the canvas is named " + JSON.stringify(label));
        let said = [];
        await page.evaluate(() => {
          window.said = [];
          new MutationObserver(() => said.push(document.getElementById("spoken").textContent))
            .observe(document.getElementById("spoken"), { childList: true, characterData: true, subtree: true });
        });
        if (firefox) {
          // No accessibility tree over WebDriver BiDi: the live region's
          // text, which that tree is made from.
          const live = await page.evaluate(() => {
            const element = document.getElementById("spoken");
            return [element.getAttribute("aria-live"), element.textContent];
          });
          if (live[0] !== "polite" || !live[1].startsWith(MESSAGE_START)) fail("the live text: " + JSON.stringify(live));
        } else {
          const tree = JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }));
          if (!tree.includes(MESSAGE_START)) fail("the message is not in the accessibility tree");
          if (!tree.includes(label)) fail("the canvas's name is not in the accessibility tree");
        }
        await sleep(1000);  // frames go by: nothing more is announced
        await page.keyboard.press("Escape");
        await wait_end(15000);
        said = await page.evaluate(() => window.said);
        const wanted = ["The Thistlewickharbor BBS 207.555.0147 Call Now!",
                        "artwork & coding by Quillrat [TideWyrm] Copyright (c) 1996 No Rights Reserved"];
        if (JSON.stringify(said) !== JSON.stringify(wanted)) fail("announced: " + JSON.stringify(said));
      }

      if (check === "idle") {
        // Between frames the page sleeps: the main thread's busy share over
        // two seconds of marquee, from the browser's own task timings.
        await wait_for(marquee_in, 3000, "the marquee");
        const client = await page.target().createCDPSession();
        await client.send("Performance.enable");
        const metric = async () => {
          const { metrics } = await client.send("Performance.getMetrics");
          const get = name => metrics.find(m => m.name === name).value;
          return { task: get("TaskDuration"), time: get("Timestamp") };
        };
        const before = await metric();
        await sleep(2000);
        const after = await metric();
        const share = (after.task - before.task) / (after.time - before.time);
        console.log(`main thread busy: ${(100 * share).toFixed(2)}% during the marquee`);
        if (share > 0.2) fail(`the main thread is busy ${(100 * share).toFixed(1)}% of the time`);
      }

      if (check === "idle") {
        // The frames, as the page draws them: row 21 watched from inside.
        const changes = await page.evaluate(() => new Promise(resolve => {
          const canvas = document.getElementById("screen");
          const context = canvas.getContext("2d");
          const scale = canvas.width / 640;
          const row = () => context.getImageData(0, 320 * scale, canvas.width, 16 * scale).data.join(",");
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
    }

    const own = check === "iframe" ? ["/host.html", "/twad.html"] : ["/twad.html"];
    const others = requests.filter(url => !own.includes(url));
    if (others.length) fail("requests beyond the page: " + others.join(" "));
    const refused = errors.filter(error => strict && REFUSED_ICON.test(error));
    if (strict && refused.length !== 1) fail("the icon was not refused under the strict policy");
    const other_errors = errors.filter(error => !refused.includes(error));
    if (other_errors.length) fail("console errors: " + other_errors.join("; "));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(error => { fail(String(error && error.message || error).split("\n")[0]); });
