// Runs twad.html in a real browser (Debian's chromium or firefox-esr, driven
// by puppeteer-core) from a local web server that sends a strict content
// policy and logs every request, and runs one check of checks.js on it.
// What the page draws is recorded as it is drawn and read back into cells
// by this test's own palette and by the glyphs of Debian's console-data
// font file, never by the page's; the expected picture is the golden
// fixture in tests/fixtures.
//
// usage: node run.js PAGE FONT.psf.gz BROWSER CHECK [SCREENSHOT_DIR]
// BROWSER is chromium or firefox; CHECK is one of: title, marquee, closing,
// idle, realtime, windows, phone, iframe, keys, text, buffer.
"use strict";
const h = require("./harness");
const checks = require("./checks");

const [page_path, font_path, browser_name, check, screenshots] = process.argv.slice(2);
// A strict host's content policy; the page's icon is an image of its own,
// so such a host allows data: images for it. Under the policy without that
// the browser refuses the icon, and that is the only thing it refuses.
const POLICY = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'";
const ICON_POLICY = POLICY + "; img-src data:";
const REFUSED_ICON = /data:image\/png;base64,.*(violates|blocked)|(violates|blocked).*data:image\/png;base64,/;
const VIEWPORTS = {
  windows: { width: 1280, height: 800 },
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};

async function main() {
  if (!(check in checks)) throw new Error("no check " + check);
  const firefox = browser_name === "firefox";
  const font = h.read_font(font_path);
  const requests = [];
  // The title is checked under the strict policy itself.
  const strict = check === "title";
  const server = await h.serve(page_path, requests, strict ? POLICY : ICON_POLICY);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const { browser, kill_group } = await h.launch(firefox);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", error => errors.push(String(error)));
    page.on("console", message => { if (message.type() === "error") errors.push(message.text()); });
    await page.setViewport(VIEWPORTS[check] || VIEWPORTS.windows);
    await page.evaluateOnNewDocument(h.install_recorder, h.PALETTE, font);
    const loaded_at = Date.now();
    await page.goto(origin + (check === "iframe" ? "/host.html" : "/twad.html"));
    const framed = f => f.url().endsWith("/twad.html");
    const frame = check === "iframe" ? page.frames().find(framed) || await page.waitForFrame(framed) : page.mainFrame();

    // The recorder's log, fetched as far as it has grown.
    const log = [];
    const fetch_log = async () => {
      log.push(...await frame.evaluate(from => twadRecord.since(from), log.length));
      return log;
    };
    const polled = async (get, predicate, ms, what) => {
      const until = Date.now() + ms;
      for (;;) {
        const value = await get();
        if (predicate(value)) return value;
        if (Date.now() >= until) break;
        await h.sleep(20);
      }
      h.fail("timed out waiting for " + what);
      return null;
    };
    const screen = async () => h.screen_cells(await frame.evaluate(() => twadRecord.screen()));
    const ended = () => frame.evaluate(() => TWAD.ended);
    const t = {
      page, frame, font, firefox, browser_name, check, screenshots, page_path, loaded_at,
      expected: h.title_fixture(),
      log: fetch_log,
      log_length: () => log.length,
      screen,
      ended,
      // Waits for the recorded screen, or the recorded log, to satisfy a
      // predicate. The states the predicate waits for stay, so that
      // polling them misses nothing.
      wait_for: (predicate, ms, what) => polled(screen, predicate, ms, what),
      wait_log: (predicate, ms, what) => polled(fetch_log, predicate, ms, what),
      wait_end: async ms => {
        const until = Date.now() + ms;
        while (!(await ended()) && Date.now() < until) await h.sleep(50);
        return ended();
      },
    };
    await checks[check](t);

    const own = check === "iframe" ? ["/host.html", "/twad.html"] : ["/twad.html"];
    const others = requests.filter(url => !own.includes(url));
    if (others.length) h.fail("requests beyond the page: " + others.join(" "));
    const refused = errors.filter(error => strict && REFUSED_ICON.test(error));
    if (strict && refused.length !== 1) h.fail("the icon was not refused under the strict policy");
    const other_errors = errors.filter(error => !refused.includes(error));
    if (other_errors.length) h.fail("console errors: " + other_errors.join("; "));
  } finally {
    await browser.close().catch(() => {});
    kill_group();
    server.close();
  }
}

main().catch(error => { h.fail(String(error && error.message || error).split("\n")[0]); });
