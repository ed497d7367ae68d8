// The page's latency: chromium shows the page (puppeteer-core from
// tests/web/page) while the caller plays tone bursts; every change of the
// lamp between keyed and released is stamped in the page and printed as
// "keyed|released MONOTONIC_SECONDS" on the clock of the modem-line log,
// once STOP_FILE exists. Env: WEB_URL, CHROMIUM, READY_FILE, STOP_FILE.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/web/page/", import.meta.url));
const puppeteer = require("puppeteer-core");

// The wall clock the page stamps with, mapped onto the monotonic clock.
const wallToMonotonic = () => Number(process.hrtime.bigint()) / 1e6 - Date.now();

const profile = mkdtempSync(join(tmpdir(), "talmo-bench-chromium-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--no-first-run", "--disable-dev-shm-usage"],
});
try {
  const page = await browser.newPage();
  await page.goto(process.env.WEB_URL + "/", { waitUntil: "load" });
  await page.waitForSelector('#lamp[data-state="released"]', { timeout: 15000 });
  await page.evaluate(() => {
    window.changes = [];
    const lamp = document.getElementById("lamp");
    let last = lamp.dataset.state;
    new MutationObserver(() => {
      const state = lamp.dataset.state;
      if (state === last) return;
      last = state;
      window.changes.push([state, performance.timeOrigin + performance.now()]);
    }).observe(lamp, { attributes: true, attributeFilter: ["data-state"] });
  });
  const offsetBefore = wallToMonotonic();
  writeFileSync(process.env.READY_FILE, "ready\n");
  while (!existsSync(process.env.STOP_FILE)) await new Promise((resolve) => setTimeout(resolve, 200));
  const offset = (offsetBefore + wallToMonotonic()) / 2;
  for (const [state, wall] of await page.evaluate(() => window.changes))
    console.log(`${state} ${((wall + offset) / 1000).toFixed(4)}`);
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
