// The page in Debian's chromium, driven by puppeteer-core: it connects, takes
// the token, shows the lamp keyed while a tone plays and released after the
// hang time, and a drag of the threshold mark changes /api/status; when the
// service restarts (the caller restarts it once RESTART_FILE appears) the page
// connects again by itself, token and all. A picture of it goes to SHOT.
// Env: WEB_URL, WEB_TOKEN, TONE (a sound file), SHOT, RESTART_FILE, CHROMIUM
// (default /usr/bin/chromium), PULSE_SERVER for paplay.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

const url = process.env.WEB_URL;
const token = process.env.WEB_TOKEN;
const failures = [];
const note = (text) => console.log(`[page] ${text}`);
const check = (ok, what) => { if (!ok) failures.push(what); return ok; };

async function status() {
  const response = await fetch(url + "/api/status", { headers: { Authorization: "Bearer " + token } });
  return response.json();
}

const profile = mkdtempSync(join(tmpdir(), "talmo-chromium-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--no-first-run", "--disable-dev-shm-usage"],
});
try {
  const page = await browser.newPage();
  // A phone's screen.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
  const problems = [];
  page.on("pageerror", (error) => problems.push("page error: " + error.message));
  page.on("console", (message) => { if (message.type() === "error") problems.push("console: " + message.text()); });
  page.on("requestfailed", (request) => problems.push("request failed: " + request.url()));

  await page.goto(url + "/", { waitUntil: "load" });
  await page.waitForSelector('#connection[data-state="online"]', { timeout: 15000 });
  await page.waitForSelector('#lamp[data-state="released"]', { timeout: 15000 });
  check(await page.$eval("#meter", (m) => !m.classList.contains("editable")), "the mark moves without the token");

  // The token, as the user gives it: kept in the tab's sessionStorage.
  await page.click("#unlock");
  await page.type("#token", token);
  await page.click('#token-form button[type="submit"]');
  await page.waitForSelector("#meter.editable", { timeout: 10000 });
  check(await page.evaluate(() => sessionStorage.getItem("talmo-token")) === token, "the token is in sessionStorage");
  check(await page.evaluate(() => localStorage.length === 0), "nothing in localStorage");
  await page.waitForSelector('#connection[data-state="online"]', { timeout: 10000 });

  // A tone keys; the lamp shows it while the tone plays, and released after the hang.
  const tone = spawn("paplay", ["--device=talmo_sink", process.env.TONE], { stdio: "ignore" });
  let playing = true;
  const played = new Promise((resolve) => tone.on("exit", (code) => { playing = false; resolve(code); }));
  await page.waitForSelector('#lamp[data-state="keyed"]', { timeout: 10000 });
  check(playing, "the lamp turned keyed while the tone played");
  note("lamp keyed while the tone plays");
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot({ path: process.env.SHOT, fullPage: true });
  check(await page.$eval("#lamp-text", (e) => e.textContent) === "Keyed", "the lamp's words say keyed");
  check((await played) === 0, "paplay played the tone");
  await page.waitForSelector('#lamp[data-state="released"]', { timeout: 10000 });
  note("lamp released after the hang");

  // The threshold mark dragged from where it is to 60 %.
  const box = await (await page.$("#meter")).boundingBox();
  const before = (await status()).threshold;
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * before / 100, y);
  await page.mouse.down();
  for (const share of [0.3, 0.45, 0.6]) await page.mouse.move(box.x + box.width * share, y, { steps: 4 });
  await page.mouse.up();
  let threshold = before;
  for (let i = 0; i < 50 && threshold === before; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    threshold = (await status()).threshold;
  }
  check(Math.abs(threshold - 60) <= 1, `the drag set the threshold to ${threshold}, expected 60 (from ${before})`);
  await page.waitForFunction(() => document.getElementById("threshold-value").textContent !== "", { timeout: 5000 });
  check(Math.abs(Number(await page.$eval("#threshold-value", (e) => e.textContent)) - 60) <= 1,
        "the page shows the new threshold");
  note(`threshold dragged from ${before} to ${threshold}`);

  // Readable on a phone: nothing wider than the screen; the day's counts shown.
  check(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
        "the page is wider than a phone's screen");
  check(await page.$eval("#keyups", (e) => Number(e.textContent)) >= 1, "today's key-ups are shown");
  check(await page.$$eval("#strip i", (bars) => bars.length) >= 1, "the last hour's strip shows the transmission");
  check(problems.length === 0, "the page had problems: " + problems.join("; "));

  // The service restarts: the page notices, and comes back by itself.
  writeFileSync(process.env.RESTART_FILE, "restart\n");
  await page.waitForSelector('#connection[data-state="offline"]', { timeout: 15000 });
  note("connection lost while the service restarts");
  await page.waitForSelector('#connection[data-state="online"]', { timeout: 30000 });
  await page.waitForSelector('#lamp[data-state="released"]', { timeout: 10000 });
  check(await page.$eval("#meter", (m) => m.classList.contains("editable")), "the token was kept over the restart");
  check(Math.abs(Number(await page.$eval("#threshold-value", (e) => e.textContent)) - 60) <= 1,
        "after the restart the page shows the threshold saved at exit");
  note("connected again after the restart");
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
for (const failure of failures) console.error("FAIL: " + failure);
process.exit(failures.length ? 1 : 0);
