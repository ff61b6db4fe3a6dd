// The page's checks, one function each. Each gets the test's context `t`
// (see run.js): the page, its frame, the recorder's log and the expected
// picture. Whatever follows an animation judges the recorder's complete log
// after the fact, never a sample of the canvas taken while it runs.
"use strict";
const fs = require("fs");
const path = require("path");
const h = require("./harness");
const { marquee_fixture } = require("../fixtures/fixtures");

const MESSAGE = marquee_fixture();
const MESSAGE_START = MESSAGE.split(" -- ").slice(0, 2).join(" -- ");  // the board's name and number
const MARQUEE_TEXT = " ".repeat(80) + MESSAGE + " ".repeat(80);

// Where in the marquee's text row 21 shows a window of it, white; -1 when
// the row is not a marquee frame. (The first frames, all blanks but the
// message's first letters, are found where the message enters.)
function marquee_position(entry) {
  if (entry.row !== 21 || h.visible_colour(entry) !== 15 && h.visible_colour(entry) !== "-") return -1;
  const text = h.visible_text(entry);
  if (text.trim() === "") return -1;
  return MARQUEE_TEXT.indexOf(text);
}
const marquee_frames = log => log.filter(e => marquee_position(e) >= 0);

// Each marquee frame one column on from the one before it.
function check_one_column_a_frame(frames, what) {
  for (let i = 1; i < frames.length; ++i) {
    const from = marquee_position(frames[i - 1]), to = marquee_position(frames[i]);
    if (to !== from + 1) {
      h.fail(`${what}: a frame moved from position ${from} to ${to}: ${JSON.stringify(h.visible_text(frames[i]))}`);
      return;
    }
  }
}

// The frames' times, judged by their median: a tenth of a second as the
// program's single-precision clock counts it (in steps of up to 1/128 s
// late in the day, so 100 to 110 ms), and not the 125 ms of an eighth,
// however busy the machine.
function check_pace(times, what) {
  const gaps = times.slice(1).map((time, i) => time - times[i]);
  const median = h.median(gaps);
  console.log(`${what}: ${gaps.length} intervals, median ${median.toFixed(1)} ms, ` +
              `from ${Math.min(...gaps).toFixed(1)} to ${Math.max(...gaps).toFixed(1)} ms`);
  if (!(median >= 90 && median <= 120)) h.fail(`${what}: frames a median ${median.toFixed(1)} ms apart, not 100 to 110`);
}

async function title(t) {
  const title = await t.wait_for(c => h.row_string(c, 22) === h.row_string(t.expected, 22), 5000, "the title");
  if (!title) return;
  // The page takes the keyboard at load without a ring round the picture.
  const ring = await t.page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return { focused: document.activeElement === canvas, style: getComputedStyle(canvas).outlineStyle };
  });
  if (!ring.focused || ring.style !== "none") h.fail("at load: " + JSON.stringify(ring));
  const load_to_title = Date.now() - t.loaded_at;
  h.compare(title, t.expected, h.ALL_BUT_21, "the title");
  // The recorder's picture and the canvas's own pixels agree: nothing was
  // drawn past the recorder.
  h.compare(await t.frame.evaluate(h.read_cells, h.PALETTE, t.font), t.expected, h.ALL_BUT_21, "the canvas itself");
  if ((await t.frame.evaluate(() => twadRecord.others)) !== 0) h.fail("the page drew other than by putImageData");
  const size = fs.statSync(t.page_path).size;
  console.log(`${t.browser_name}: load to title ${load_to_title} ms, page ${size} bytes`);
  if (size > 64 * 1024) h.fail(`the page is ${size} bytes, over 64 KiB`);
}

// The message enters at the right edge and moves one column a frame, on
// row 21 only; other keys change nothing.
async function marquee(t) {
  const first = await t.wait_log(log => marquee_frames(log).length >= 1, 5000, "the marquee");
  if (!first) return;
  const start = marquee_frames(first).length;
  for (const key of ["ArrowUp", "F1", "a", "Enter", " "]) await t.page.keyboard.press(key);
  await t.page.keyboard.down("Control");
  await t.page.keyboard.press("c");
  await t.page.keyboard.up("Control");
  const log = await t.wait_log(l => marquee_frames(l).length >= start + 8, 5000, "eight more frames");
  if (!log) return;
  check_one_column_a_frame(marquee_frames(log), "the marquee");
  const others = log.filter(e => e.row !== 21);
  if (others.length > 25) h.fail(`rows other than 21 drawn during the marquee: ${others.length - 25} updates`);
  h.compare(await t.screen(), t.expected, h.ALL_BUT_21, "the marquee");
  if (await t.ended()) h.fail("other keys ended it");
  if (t.screenshots && t.check === "realtime")
    await t.page.screenshot({ path: path.join(t.screenshots, "twad-title.png") });
}

// Rows 1 and 2 are blank on the title screen.
const TITLE_BLANK = { 1: "1:/-", 2: "2:/-" };

// The closing's frames from the fixture, as the screen shows them: a text
// in colour 0 is no text at all; a step that shows what the one before it
// showed is no change.
function expected_closing() {
  const states = [];
  const last = { ...TITLE_BLANK };
  for (const frame of h.closing_fixture()) {
    const state = `${frame.row}:${frame.colour === 0 ? "" : frame.text}/${frame.colour === 0 ? "-" : frame.colour}`;
    if (last[frame.row] !== state) states.push(state);
    last[frame.row] = state;
  }
  return states;
}

// From Escape (or a tap) to the end: every step of the closing in order,
// none missing and nothing between them, at a tenth of a second a step;
// then the credits, white, alone, with the cursor.
async function closing_from(t, escape) {
  const before = t.log_length();
  await escape();
  if (!(await t.wait_end(20000))) h.fail("the closing did not end");
  const log = (await t.log()).slice(before);
  const states = [], times = [], last = { ...TITLE_BLANK };
  for (const entry of log) {
    if (![21, 1, 2].includes(entry.row)) continue;
    const state = `${entry.row}:${h.visible_text(entry).trim()}/${h.visible_colour(entry)}`;
    if (last[entry.row] === state) continue;
    last[entry.row] = state;
    states.push(state);
    times.push(entry.time);
  }
  const wanted = expected_closing();
  // Marquee frames drawn before the Escape was taken come first.
  const from = states.indexOf(wanted[0]);
  const got = from < 0 ? states : states.slice(from);
  if (from < 0 || JSON.stringify(got) !== JSON.stringify(wanted))
    h.fail("the closing's steps: " + JSON.stringify(got) + ", wanted " + JSON.stringify(wanted));
  else check_pace(times.slice(from), "the closing");
  const end = await t.screen();
  if (!h.row_string(end, 1).startsWith("artwork & coding by Quillrat [TideWyrm]")) h.fail("the credits: " + h.row_string(end, 1));
  if (!h.row_string(end, 2).startsWith("Copyright (c) 1996 No Rights Reserved")) h.fail("the credits: " + h.row_string(end, 2));
  for (let i = 2 * 80; i < 2000; ++i) if (end[i].glyph !== 32) { h.fail("not blank below the credits"); break; }
  if (end[0].foreground !== 15 || end[80].foreground !== 15) h.fail("the credits not white");
  const cursor = await t.page.evaluate(() => getComputedStyle(document.getElementById("cursor")).display);
  if (cursor !== "block") h.fail("no cursor at the end");
}

async function closing(t) {
  await marquee(t);
  if (h.has_failed()) return;
  await closing_from(t, () => t.page.keyboard.press("Escape"));
  // The page's side of a failure report: written as DOS writes it, a
  // character at a time from a place, the screen scrolled up when a line
  // runs off the bottom.
  await t.page.evaluate(() => {
    TWAD.reportStart(25, 1, 0x07);
    for (const c of "Out of memory\r\nat 0000:0000") TWAD.putChar(c.charCodeAt(0));
  });
  const report = await t.screen();
  if (!h.row_string(report, 24).startsWith("Out of memory")) h.fail("the report's first line: " + h.row_string(report, 24));
  if (!h.row_string(report, 25).startsWith("at 0000:0000")) h.fail("the report's second line: " + h.row_string(report, 25));
  if (!h.row_string(report, 1).startsWith("Copyright")) h.fail("not scrolled up a line: " + h.row_string(report, 1));
  if (report[23 * 80].foreground !== 7) h.fail("the report not in its attribute's colour");
}

async function realtime(t) {
  await marquee(t);
  if (h.has_failed()) return;
  await closing_from(t, () => t.page.keyboard.press("Escape"));
  if (t.screenshots) await t.page.screenshot({ path: path.join(t.screenshots, "twad-end.png") });
}

// A phone: no layout wider than the screen, the picture inside it, and a
// tap for the Escape key it lacks, anywhere on the page: here above the
// picture, which is a band across the middle of a phone held upright.
async function phone(t) {
  if (!(await t.wait_log(log => marquee_frames(log).length >= 1, 5000, "the marquee"))) return;
  h.check_fit(await t.page.evaluate(h.geometry), "a 390 x 844 phone at 3");
  await closing_from(t, async () => {
    if (t.firefox) {
      // Headless Firefox's driver cannot make touches: the tap's pointer
      // event, as a touch screen sends it, on the picture.
      await t.page.evaluate(() => document.body.dispatchEvent(
        new PointerEvent("pointerdown", { pointerType: "touch", bubbles: true, isPrimary: true })));
    } else {
      const top = (await t.page.evaluate(h.geometry)).box[1];
      if (top < 100) h.fail(`the picture starts ${top} px from the top of a phone held upright`);
      await t.page.touchscreen.tap(195, 50);
    }
  });
  if (t.screenshots) await t.page.screenshot({ path: path.join(t.screenshots, "twad-phone.png") });
}

// Windows and pixel ratios: the largest whole number of device pixels a
// VGA pixel, and below one, the picture shrunk to fit.
async function windows(t) {
  if (!(await t.wait_for(c => h.row_string(c, 22) === h.row_string(t.expected, 22), 5000, "the title"))) return;
  const cases = [[320, 240, 1], [1000, 700, 1], [1280, 800, 1], [2000, 1300, 1], [1366, 768, 1.25],
                 [1366, 768, 1.5], [1920, 1080, 1.25], [800, 600, 2.625]];
  for (const [width, height, deviceScaleFactor] of cases) {
    await t.page.setViewport({ width, height, deviceScaleFactor });
    await t.page.waitForFunction((w, r) => innerWidth === w && devicePixelRatio === r, {}, width, deviceScaleFactor);
    // The page refits on the resize event, or at its next frame where
    // only the ratio changed.
    await h.sleep(300);
    const what = `a ${width} x ${height} window at ${deviceScaleFactor}`;
    const g = await t.page.evaluate(h.geometry);
    h.check_fit(g, what);
    // Every VGA pixel an even block of device pixels, as shown. (At 2.625
    // chromium's own screenshot has one column boundary a device pixel off,
    // firefox's none: there chromium's geometry is checked.)
    if (g.box[2] * g.ratio >= 639 && !(deviceScaleFactor === 2.625 && !t.firefox))
      h.check_device_pixels(await t.page.screenshot({ type: "png" }), g, t.expected, t.font, what);
  }
}

// A 400 x 250 frame: the picture shrunk into it, whole and centred; keys
// reach it only once it has the focus, from a click.
async function iframe(t) {
  await t.frame.waitForFunction(() => typeof TWAD === "object");
  await h.sleep(300);
  h.check_fit(await t.frame.evaluate(h.geometry), "a 400 x 250 frame");
  // The keyboard reaches the picture by Tab, and a ring shows it has.
  await t.page.focus("#before");
  await t.page.keyboard.press("Tab");
  const ring = await t.frame.evaluate(() => {
    const canvas = document.getElementById("screen");
    const style = getComputedStyle(canvas);
    return { focused: document.activeElement === canvas, style: style.outlineStyle, width: style.outlineWidth };
  });
  if (!ring.focused || ring.style === "none" || ring.width === "0px")
    h.fail("Tab to the picture shows no focus ring: " + JSON.stringify(ring));
  // And the ring is seen: the picture fills the frame, so a ring drawn
  // outside the canvas's box would be cut away. The ring's light cyan
  // shows nowhere on the title and marquee.
  await h.sleep(200);
  const shot = h.decode_png(await (await t.page.$("iframe")).screenshot());
  let ring_pixels = 0;
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) if (shot.at(x, y) === 0x55FFFF) ++ring_pixels;
  if (ring_pixels < shot.width + shot.height)
    h.fail(`the focus ring shows ${ring_pixels} pixels in a ${shot.width} x ${shot.height} frame`);
  await t.page.focus("#before");
  await t.page.keyboard.press("Escape");
  await h.sleep(400);
  if (await t.ended()) h.fail("a key reached the frame without a click");
  await (await t.frame.$("#screen")).click();
  await t.page.keyboard.press("Escape");
  if (!(await t.wait_end(15000))) h.fail("Escape after a click in the frame did not lead to the end");
}

// The browser keeps its own keys: each key's defaultPrevented as the page
// left it, kept where a reload does not lose it.
async function keys(t) {
  if (!(await t.wait_log(log => marquee_frames(log).length >= 1, 5000, "the marquee"))) return;
  await t.page.evaluate(() => addEventListener("keydown", event => {
    const seen = JSON.parse(sessionStorage.getItem("seen") || "[]");
    seen.push([(event.ctrlKey ? "Control+" : "") + event.key, event.defaultPrevented]);
    sessionStorage.setItem("seen", JSON.stringify(seen));
  }));
  for (const key of ["ArrowDown", " ", "PageDown", "Backspace", "Tab", "F5", "F11", "Control+r"]) {
    const [modifier, name] = key.includes("+") ? key.split("+") : [null, key];
    if (modifier) await t.page.keyboard.down(modifier);
    await t.page.keyboard.press(name);
    if (modifier) await t.page.keyboard.up(modifier);
  }
  // A mouse click is no Escape: the marquee goes on scrolling, a column a
  // frame.
  await t.page.click("#screen");
  const after_click = marquee_frames(await t.log()).length;
  const log = await t.wait_log(l => marquee_frames(l).length >= after_click + 4, 5000, "four frames after a click");
  if (log) check_one_column_a_frame(marquee_frames(log), "after a mouse click");
  if (await t.ended()) h.fail("a mouse click ended it");
  const seen = Object.fromEntries(JSON.parse(await t.page.evaluate(() => sessionStorage.getItem("seen") || "[]")));
  for (const key of ["ArrowDown", " ", "PageDown", "Backspace"])
    if (seen[key] !== true) h.fail(`${JSON.stringify(key)}: the browser's action not cancelled (${seen[key]})`);
  for (const key of ["Tab", "F5", "F11", "Control+r"])
    if (seen[key] !== false) h.fail(`${key}: the browser's action cancelled or never seen (${seen[key]})`);
}

// Assistive technology: the canvas named, the message as text once the
// marquee runs, the closing's lines once Escape is taken; a mutation
// observer keeps every announcement.
async function text(t) {
  if (!(await t.wait_log(log => marquee_frames(log).length >= 1, 5000, "the marquee"))) return;
  const label = await t.page.evaluate(() => document.getElementById("screen").getAttribute("aria-label"));
  if (label !== "The Thistlewickharbor BBS, 207.555.0147") h.fail("the canvas is named " + JSON.stringify(label));
  await t.page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => said.push(document.getElementById("spoken").textContent))
      .observe(document.getElementById("spoken"), { childList: true, characterData: true, subtree: true });
  });
  if (t.firefox) {
    // No accessibility tree over WebDriver BiDi: the live region's text,
    // which that tree is made from.
    const live = await t.page.evaluate(() => {
      const element = document.getElementById("spoken");
      return [element.getAttribute("aria-live"), element.textContent];
    });
    if (live[0] !== "polite" || !live[1].startsWith(MESSAGE_START)) h.fail("the live text: " + JSON.stringify(live));
  } else {
    const tree = JSON.stringify(await t.page.accessibility.snapshot({ interestingOnly: false }));
    if (!tree.includes(MESSAGE_START)) h.fail("the message is not in the accessibility tree");
    if (!tree.includes(label)) h.fail("the canvas's name is not in the accessibility tree");
  }
  // Frames go by: nothing more is announced.
  const now = marquee_frames(await t.log()).length;
  await t.wait_log(l => marquee_frames(l).length >= now + 5, 5000, "five more frames");
  await t.page.keyboard.press("Escape");
  await t.wait_end(20000);
  const said = await t.page.evaluate(() => window.said);
  const wanted = ["The Thistlewickharbor BBS 207.555.0147 Call Now!",
                  "artwork & coding by Quillrat [TideWyrm] Copyright (c) 1996 No Rights Reserved"];
  if (JSON.stringify(said) !== JSON.stringify(wanted)) h.fail("announced: " + JSON.stringify(said));
}

// Between frames the page sleeps: the main thread's busy share over two
// seconds of marquee, from the browser's own task timings; and the frames'
// times as the recorder logged them.
async function idle(t) {
  if (!(await t.wait_log(log => marquee_frames(log).length >= 1, 5000, "the marquee"))) return;
  const client = await t.page.target().createCDPSession();
  await client.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    const get = name => metrics.find(m => m.name === name).value;
    return { task: get("TaskDuration"), time: get("Timestamp") };
  };
  const before = await metric();
  await h.sleep(2000);
  const after = await metric();
  const share = (after.task - before.task) / (after.time - before.time);
  console.log(`main thread busy: ${(100 * share).toFixed(2)}% during the marquee`);
  if (share > 0.2) h.fail(`the main thread is busy ${(100 * share).toFixed(1)}% of the time`);
  const log = await t.wait_log(l => marquee_frames(l).length >= 21, 10000, "21 frames");
  if (!log) return;
  const frames = marquee_frames(log);
  check_one_column_a_frame(frames, "the marquee");
  check_pace(frames.map(e => e.time), "the marquee");
  // After the end the page costs no more than during the marquee, however
  // long it stays open, and the cursor still blinks.
  await t.page.keyboard.press("Escape");
  if (!(await t.wait_end(15000))) return h.fail("Escape did not lead to the end");
  await h.sleep(500);
  const counts = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    const get = name => metrics.find(m => m.name === name).value;
    return { task: get("TaskDuration"), time: get("Timestamp"), styles: get("RecalcStyleCount") };
  };
  const start = await counts();
  const shown = new Set();
  for (let i = 0; i < 16; ++i) {
    shown.add(await t.page.evaluate(() => getComputedStyle(document.getElementById("cursor")).visibility));
    await h.sleep(190);
  }
  const end = await counts();
  const seconds = end.time - start.time, share_after = (end.task - start.task) / seconds;
  const styles_a_second = (end.styles - start.styles) / seconds;
  console.log(`after the end: main thread busy ${(100 * share_after).toFixed(2)}%, ` +
              `${styles_a_second.toFixed(1)} style recalculations a second`);
  if (share_after > Math.max(share * 1.5, 0.01))
    h.fail(`after the end the main thread is busy ${(100 * share_after).toFixed(2)}%, during the marquee ` +
           `${(100 * share).toFixed(2)}%`);
  if (styles_a_second > 12) h.fail(`after the end the page is restyled ${styles_a_second.toFixed(1)} times a second`);
  if (!shown.has("visible") || !shown.has("hidden")) h.fail(`the cursor does not blink: ${[...shown]}`);
}

// The PC's fifteen-entry keyboard buffer: twenty letters and an Escape
// typed at once (in one task, so that no key check comes between) keep
// fourteen letters and the Escape, which takes the newest letter's place
// as the BIOS's buffer has it. The marquee takes one key a check, a frame
// after each: the closing starts after fourteen more frames.
async function buffer(t) {
  if (!(await t.wait_log(log => marquee_frames(log).length >= 3, 5000, "the marquee"))) return;
  const at = await t.frame.evaluate(() => {
    const at = twadRecord.since(0).length;
    for (let i = 0; i < 20; ++i) dispatchEvent(new KeyboardEvent("keydown", { key: "a", code: "KeyA" }));
    dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", code: "Escape" }));
    return at;
  });
  if (!(await t.wait_end(20000))) return h.fail("twenty letters and an Escape typed at once did not end it");
  const after = (await t.log()).slice(at);
  const closing_at = after.findIndex(e => e.row === 21 && h.visible_text(e).includes("The Thistlewickharbor BBS"));
  if (closing_at < 0) return h.fail("no closing after the keys");
  const frames = marquee_frames(after.slice(0, closing_at)).length;
  console.log(`${t.browser_name}: ${frames} marquee frames between the keys and the closing`);
  if (frames !== 14) h.fail(`${frames} marquee frames between twenty letters and an Escape and the closing, not 14`);
}

module.exports = { title, marquee, closing, idle, realtime, windows, phone, iframe, keys, text, buffer };
