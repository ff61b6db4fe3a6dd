// The page's main thread during the marquee, side by side in one chromium
// with a floor: a plain page whose script draws one 640 x 16 row into a
// canvas every 110 ms and sleeps on a timer in between. Each round opens
// the page, the floor and a second floor in 1280 x 800 windows, waits for
// the marquee, and reads each page's own task time over the same window,
// as the thread's processor time rather than the wall clock's, so that a
// task the machine kept waiting counts only what it ran;
// the ratio is twad's over the floor's, per round and as the median of the
// rounds. The second floor over the first is the bench's own error: what
// the ratio reads when nothing differs.
//
// usage: node bench/page_bench.js [twad.html] [SECONDS] [ROUNDS]
// (puppeteer-core from tests/web: npm install --prefix tests/web)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require(path.join(__dirname, "../tests/web/node_modules/puppeteer-core"));

const page_path = path.resolve(process.argv[2] || "build/web/twad.html");
const seconds = Number(process.argv[3] || 20);
const rounds = Number(process.argv[4] || 5);

const FLOOR = `<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c" width="640" height="400" style="width:1280px;height:800px;image-rendering:pixelated"></canvas>
<script>
const context = document.getElementById("c").getContext("2d");
const image = context.createImageData(640, 16), pixels = new Uint32Array(image.data.buffer);
let frame = 0;
function step() {
  ++frame;
  for (let i = 0; i < pixels.length; ++i) pixels[i] = (i + frame) % 8 < 4 ? 0xFFFFFFFF : 0xFF000000;
  context.putImageData(image, 0, 320);
  setTimeout(step, 110);
}
step();
</script></body></html>`;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function busy(page) {
  const client = await page.target().createCDPSession();
  await client.send("Performance.enable", { timeDomain: "threadTicks" });
  return async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    return metrics.find(m => m.name === "TaskDuration").value;
  };
}

async function main() {
  const floor_path = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "twad-page-bench-")), "floor.html");
  fs.writeFileSync(floor_path, FLOOR);
  const second_path = path.join(path.dirname(floor_path), "second.html");
  fs.writeFileSync(second_path, FLOOR);
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-background-timer-throttling",
           "--disable-renderer-backgrounding", ...(root ? ["--no-sandbox"] : [])],
  });
  const NAMES = ["twad", "floor", "second"];
  const ratios = [], errors = [], shares = { twad: [], floor: [], second: [] };
  try {
    for (let round = 0; round < rounds; ++round) {
      const pages = {};
      // The order the two start in turns each round.
      for (let i = 0; i < 3; ++i) {
        const name = NAMES[(i + round) % 3];
        // Each in a window of its own, so that both are shown, as two
        // windows side by side are: a tab behind another is not.
        const url = "file://" + (name === "twad" ? page_path : name === "floor" ? floor_path : second_path);
        const session = await browser.target().createCDPSession();
        const { targetId } = await session.send("Target.createTarget",
                                                { url, newWindow: true, width: 1280, height: 800 });
        const target = await browser.waitForTarget(t => t._targetId === targetId);
        pages[name] = await target.page();
        await pages[name].setViewport({ width: 1280, height: 800 });
      }
      await new Promise(r => setTimeout(r, 2000));  // the title, then the marquee
      for (const [name, page] of Object.entries(pages)) {
        const shown = await page.evaluate(() => document.visibilityState);
        if (shown !== "visible") throw new Error(`the ${name} page is ${shown}`);
      }
      const readers = {}, before = {}, after = {};
      for (const name of NAMES) readers[name] = await busy(pages[name]);
      for (const name of NAMES) before[name] = await readers[name]();
      await new Promise(r => setTimeout(r, seconds * 1000));
      for (const name of NAMES) after[name] = await readers[name]();
      for (const name of NAMES) shares[name].push((after[name] - before[name]) / seconds);
      ratios.push(shares.twad[round] / shares.floor[round]);
      errors.push(shares.second[round] / shares.floor[round]);
      console.log(`round ${round + 1}: twad ${(100 * shares.twad[round]).toFixed(3)}% of the main thread, ` +
                  `floor ${(100 * shares.floor[round]).toFixed(3)}%, ratio ${ratios[round].toFixed(2)}, ` +
                  `second floor ${errors[round].toFixed(2)}`);
      for (const page of Object.values(pages)) await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(path.dirname(floor_path), { recursive: true, force: true });
  }
  console.log(`page: ${rounds} rounds of ${seconds} s, twad, the floor and a second floor side by side in one chromium`);
  console.log(`  main thread busy: twad ${(100 * median(shares.twad)).toFixed(3)}%, ` +
              `floor ${(100 * median(shares.floor)).toFixed(3)}%`);
  console.log(`  ratio to the floor: ${median(ratios).toFixed(2)}, the median of the rounds ` +
              `(${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`);
  console.log(`  the second floor to the first: ${median(errors).toFixed(2)} ` +
              `(${Math.min(...errors).toFixed(2)}-${Math.max(...errors).toFixed(2)}), the bench's own error`);
}

main().catch(error => { console.error(String(error && error.message || error)); process.exit(1); });
