// What the page's checks stand on: the expected picture from the golden
// fixture, this test's own VGA palette and console-data font, a web server
// with a strict content policy, the browsers, a PNG reader, and a recorder
// that keeps every row the page draws with its time.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (error) {
  console.error("FAILED: no puppeteer-core for the browser tests: run npm install --prefix tests/web (tools/test.sh does)");
  process.exit(1);
}

// The VGA's sixteen colours, as the hardware shows them.
const PALETTE = require("../fixtures/fixtures").palette_fixture().map(colour => colour.rgb);

// A PSF1 font file: magic 36 04, mode, bytes a glyph, then 256 glyphs.
function read_font(font_path) {
  const file = zlib.gunzipSync(fs.readFileSync(font_path));
  if (file[0] !== 0x36 || file[1] !== 0x04 || file[3] !== 16) throw new Error("not an 8 x 16 PSF1 font: " + font_path);
  return Array.from(file.subarray(4, 4 + 256 * 16));
}

// The golden fixtures in tests/fixtures.
const { title_fixture, closing_fixture } = require("../fixtures/fixtures");

let failed = false;
function fail(message) {
  console.error("FAILED: " + message);
  failed = true;
  process.exitCode = 1;
}
const has_failed = () => failed;

function program_path(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of names)
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error(`no ${names[0]} on PATH (set ${variable})`);
}

// The page and a host page that frames it, served as a web server would,
// with the policy; every request is logged.
function serve(page_path, requests, policy) {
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

// The browser in a process group of its own, so that whatever it starts
// ends with it, however this test ends.
async function launch(firefox) {
  const common = { headless: true, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false, detached: true };
  let browser;
  if (firefox) {
    browser = await puppeteer.launch({ ...common, browser: "firefox",
      executablePath: program_path(["firefox-esr", "firefox"], "FIREFOX"),
      extraPrefsFirefox: { "network.proxy.type": 0, "dom.w3c_touch_events.enabled": 1 } });
  } else {
    const root = process.getuid && process.getuid() === 0;
    browser = await puppeteer.launch({ ...common,
      executablePath: program_path(["chromium", "chromium-browser"], "CHROMIUM"),
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", ...(root ? ["--no-sandbox"] : [])] });
  }
  const group = browser.process() && browser.process().pid;
  const kill_group = () => { try { if (group) process.kill(-group, "SIGKILL"); } catch (e) { /* gone already */ } };
  process.on("exit", kill_group);
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"])
    process.on(signal, () => { kill_group(); process.exit(1); });
  return { browser, kill_group };
}

// Installed in the page before its own script runs (so with this test's
// palette and font, not the page's): every putImageData is let through and
// then read back, pixel by pixel, into a shadow screen of palette numbers;
// each text row it touched is decoded into cells and kept in the log with
// the time it was drawn. Nothing the page draws this way can be missed,
// however slowly the test reads the log afterwards.
function install_recorder(palette, font) {
  const colour_of = new Map(palette.map((rgb, i) => [rgb, i]));
  const glyph_of = new Map();
  for (let g = 255; g >= 0; --g) glyph_of.set(font.slice(g * 16, g * 16 + 16).join(","), g);
  const blank = Array(16).fill(0).join(",");
  const shadow = new Int8Array(640 * 400);  // an untouched canvas reads black
  const log = [];
  function decode_row(row) {
    const glyphs = [], foregrounds = [], backgrounds = [];
    for (let column = 0; column < 80; ++column) {
      const at = row * 16 * 640 + column * 8;
      const background = shadow[at];
      let foreground = -1;
      const bits = [];
      for (let y = 0; y < 16; ++y) {
        let byte = 0;
        for (let x = 0; x < 8; ++x) {
          const colour = shadow[at + y * 640 + x];
          if (colour !== background) { byte |= 0x80 >> x; foreground = colour; }
        }
        bits.push(byte);
      }
      const key = bits.join(",");
      glyphs.push(key === blank ? 32 : glyph_of.has(key) ? glyph_of.get(key) : -1);
      foregrounds.push(foreground);
      backgrounds.push(background);
    }
    return { glyphs, foregrounds, backgrounds };
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, sx, sy, sw, sh) {
    put.apply(this, arguments);
    const time = performance.now();
    if (arguments.length < 7) { sx = 0; sy = 0; sw = image.width; sh = image.height; }
    const x0 = Math.max(0, dx + sx), y0 = Math.max(0, dy + sy);
    const x1 = Math.min(640, dx + sx + sw), y1 = Math.min(400, dy + sy + sh);
    const data = image.data;
    for (let y = y0; y < y1; ++y)
      for (let x = x0; x < x1; ++x) {
        const i = ((y - dy) * image.width + (x - dx)) * 4;
        const rgb = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        shadow[y * 640 + x] = colour_of.has(rgb) ? colour_of.get(rgb) : -1;
      }
    for (let row = y0 >> 4; row < 25 && row * 16 < y1; ++row) log.push({ time, row: row + 1, ...decode_row(row) });
  };
  // Other ways of drawing would escape the log: they are counted, and the
  // checks insist on none.
  let others = 0;
  for (const name of ["fillRect", "drawImage", "fillText", "strokeRect", "clearRect"]) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function () { ++others; return original.apply(this, arguments); };
  }
  Object.defineProperty(window, "twadRecord", { value: {
    since: from => log.slice(from),
    screen: () => { const rows = []; for (let row = 0; row < 25; ++row) rows.push(decode_row(row)); return rows; },
    get others() { return others; },
  } });
}

// A decoded row as cells, and as the text it shows (a glyph in colour 0 on
// black shows as a blank).
function row_cells(entry) {
  return entry.glyphs.map((glyph, i) => ({ glyph, foreground: entry.foregrounds[i], background: entry.backgrounds[i] }));
}
function screen_cells(rows) { return rows.flatMap(row_cells); }
function visible_text(entry) {
  return String.fromCharCode(...entry.glyphs.map((g, i) => g === -1 ? 0xFFFD : entry.foregrounds[i] === entry.backgrounds[i] ? 32 : g));
}
// The colour of a row's visible cells: a number when they are all alike,
// "-" with none, "mixed" otherwise.
function visible_colour(entry) {
  const colours = new Set(entry.glyphs.map((g, i) => entry.foregrounds[i]).filter((c, i) => entry.glyphs[i] !== 32 && c !== entry.backgrounds[i]));
  return colours.size === 0 ? "-" : colours.size === 1 ? [...colours][0] : "mixed";
}

// Inside the page, with this test's palette and font: the canvas's 640 x
// 400 pixels as cells of glyph and DOS colours, read from the canvas
// itself; a blank cell reads as glyph 32.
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
      let foreground = -1;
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
      cells.push({ glyph: key === blank ? 32 : (key in glyph_of ? glyph_of[key] : -1), foreground, background });
    }
  return cells;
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
  // Layout is in 64ths of a pixel, so a start on a device pixel may be up
  // to a 64th of a CSS pixel off it; a canvas covering its last device pixel
  // whole may pass the window's edge by less than a device pixel.
  const on_device_pixel = device => Math.abs(device - Math.round(device)) < Math.max(0.02, g.ratio / 64);
  const over = 1 / g.ratio;
  if (left < -0.01 || top < -0.01 || left + width > g.width + over || top + height > g.height + over)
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
    if (!on_device_pixel(left * g.ratio) || !on_device_pixel(top * g.ratio))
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
// pixel a `scale` x `scale` block of its own colour, from the test's font,
// palette and fixture.
function check_device_pixels(screenshot, g, expected, font, what) {
  const shot = decode_png(screenshot);
  const scale = Math.round(g.box[2] * g.ratio / 640);
  const left = Math.round(g.box[0] * g.ratio), top = Math.round(g.box[1] * g.ratio);
  for (let y = 0; y < 400; ++y) {
    if (y >= 320 && y < 336) continue;  // row 21, the marquee's
    for (let x = 0; x < 640; ++x) {
      const cell = expected[(y >> 4) * 80 + (x >> 3)];
      const lit = font[cell.glyph * 16 + (y & 15)] & (0x80 >> (x & 7));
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

// The median of some numbers.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length % 2 ? sorted[sorted.length >> 1] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
}

module.exports = {
  PALETTE, read_font, title_fixture, closing_fixture, fail, has_failed, serve, launch, install_recorder,
  row_cells, screen_cells, visible_text, visible_colour, read_cells, row_string, compare, sleep, ALL_BUT_21,
  geometry, check_fit, check_device_pixels, decode_png, median,
};
