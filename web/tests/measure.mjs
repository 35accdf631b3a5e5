// Prints the browser build's figures: the size of its files, raw and as a
// server would send them compressed, and the time from navigation to the
// first frame drawn, on a first visit and from the offline copy; a frame's
// logic against the native headless program's; how late frames come over a
// minute of play at 30 frames a second.
//   node web/tests/measure.mjs [--runs N] [--frames N] [--repeats N] [--play SECONDS] [--room NAME ...]
//     [--cpus A,B | --cpus none]
// (--runs 0 and --play 0 leave those figures out; --room picks rooms; --cpus
// the cores the logic figures run on, see below.)
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { serve, browser, open, until, site, native, blankPage, writeStoredSaves } from "./harness.mjs";

const option = (name, d) => (process.argv.includes(name) ? Number(process.argv[process.argv.indexOf(name) + 1]) : d);
const runs = option("--runs", 5);
const play = option("--play", 60);
const repeats = option("--repeats", 5);
const logicFrames = option("--frames", 200000); // N below
const cpusGiven = process.argv.includes("--cpus") ? process.argv[process.argv.indexOf("--cpus") + 1] : null;
let raw = 0, gz = 0;
for (const f of fs.readdirSync(site)) {
  const data = fs.readFileSync(path.join(site, f));
  const z = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  gz += z;
  console.log(`${f.padEnd(22)} ${(data.length / 1e6).toFixed(3).padStart(7)} MB  gzip ${(z / 1e6).toFixed(3).padStart(7)} MB`);
}
console.log(`${"all files".padEnd(22)} ${(raw / 1e6).toFixed(3).padStart(7)} MB  gzip ${(gz / 1e6).toFixed(3).padStart(7)} MB`);

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const server = await serve();
const b = await browser();
const first = [], cached = [];
for (let i = 0; i < runs; ++i) {
  const game = await open(b, server.url, "", { fresh: true });
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs), 30000);
  first.push(await game.page.evaluate(() => window.pawplayFirstFrameMs));
  await until("the offline copy", () => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === "activated" && navigator.serviceWorker.controller;
  }).catch(() => false), 30000).catch(() => game.page.reload());
  await game.page.reload();
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs), 30000);
  cached.push(await game.page.evaluate(() => window.pawplayFirstFrameMs));
  await game.close();
}
if (runs > 0) console.log(`navigation to first frame: first visit median ${median(first).toFixed(0)} ms (${first.map((v) => v.toFixed(0)).join(" ")})`);
if (runs > 0) console.log(`navigation to first frame: from the offline copy median ${median(cached).toFixed(0)} ms (${cached.map((v) => v.toFixed(0)).join(" ")})`);

// A frame's logic: fast runs that start in a few rooms, against the native
// headless run of the same frames, paws and seed. Each room has paws of its
// own that keep it playing: they tap here and there but never on the room's
// way out (its home button, the results table's or the match result's menu
// button), so that a round that ends starts again in the same room; the
// two-finger exits need two paws, and these have one. The boss level ends by
// itself when the house falls and goes to the level select, so its paws
// also tap the boss's button there, unlocked in the save folder, and are
// back within a second. A native run with a trace counts the frames spent
// elsewhere, shown beside the figure. The figure is that of the frames after
// the first N of 2N, once the browser has compiled the game's hot code with
// its optimising tier: the page times only those (logicfrom=N), and the
// native program times the same frames of its own run of 2N (--logic-from N),
// so that what starting the program and the room costs stays out of both.
//
// This machine's cores are not alike from one second to the next: a core
// whose neighbour on the host is busy runs the same frames up to twice as
// slowly (0.37 against 0.69 us a frame of the cat game natively, the same
// minute). A browser run and a native run on different cores, as the
// scheduler placed them, made one room's ratio move from 1.3 to 2.8. So the
// page's renderer (every thread of it: the game runs on its main thread) and
// the native program run on one core, A, and the rest of the browser (its
// GPU process draws each fast run's last frame) on another, B; a browser run
// and a native run take turns, and each single run's ratio is that of a
// browser run to the native run just after it: the figure is the median of
// those. Both sides also time their frames by stretches of 16384 (the same
// frames on both); beside the figure, each stretch's least time over the
// runs of one side, weighted by its frames (a stretch slowed in one run is
// quicker in another), and each side's least and median run. Over a few
// measures of the same build on this busy machine the median moved least.
// `--cpus A,B` names the cores, `--cpus none` pins nothing; by default the
// two cores least busy over the second before the runs.
function pawsFor(avoid = [], also = null) { // a tap every 7 frames; with `also`, every third one there
  const lines = ["# paws that stay in the room"];
  let n = 0;
  for (let f = 5; f < 2 * logicFrames; f += 7) {
    let [x, y] = [(f * 37) % 1024, (f * 53) % 768];
    if (also && ++n % 3 === 0) [x, y] = also;
    else if (avoid.some(([x0, y0, x1, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
    lines.push(`${f} down 0 ${x} ${y}`, `${f + 3} up 0`);
  }
  return lines.join("\n") + "\n";
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "pawplay-measure-"));
const matchMenu = [0, 270, 510, 500]; // the menu button slides in from the left to x 392
const rooms = [ // room, what it is, its paws (none: left alone), the save files it starts with
  ["rmSelect", "select screen", null],
  ["rmGame1", "cat game", pawsFor([[830, 260, 1024, 510]])], // the results' home button at x 954
  ["rmGame2", "cat game 2", pawsFor([[830, 260, 1024, 510]])],
  ["rmGame3", "cat game 3", pawsFor([[830, 260, 1024, 510]])],
  ["rmGame4lvl5", "boss level", pawsFor([[0, 0, 150, 150], [110, 240, 290, 420]], [512, 560]),
    { "level.ini": "[buttons]\nlvl5=1\n" }], // avoiding home and level 1, tapping level 5
  ["rmFootball", "football match", pawsFor([matchMenu])],
  ["rmHandGrab", "whack-the-gnome", pawsFor([matchMenu])]]
  .filter(([room]) => !process.argv.includes("--room") || process.argv.includes(room));
// The two cores least busy over a second, from the kernel's counts.
async function quietCores() {
  const read = () => fs.readFileSync("/proc/stat", "utf8").split("\n").filter((l) => /^cpu\d/.test(l))
    .map((l) => l.split(/\s+/).slice(1).map(Number)).map((v) => [v[3] + v[4], v.reduce((a, x) => a + x, 0)]);
  const a = read();
  await new Promise((r) => setTimeout(r, 1000));
  const b = read();
  return b.map(([idle, all], i) => [i, 1 - (idle - a[i][0]) / Math.max(1, all - a[i][1])])
    .sort((x, y) => x[1] - y[1]).slice(0, 2).map(([i]) => i);
}
const cores = cpusGiven === "none" || process.platform !== "linux" ? null
  : cpusGiven ? cpusGiven.split(",").map(Number) : rooms.length > 0 ? await quietCores() : null;
if (cores && (cores.length !== 2 || cores.some((c) => !Number.isInteger(c) || c < 0)))
  throw new Error("--cpus wants two cores, A,B, or none");
const pin = cores ? ["taskset", "-c", String(cores[0])] : [];
let logicBrowser = null;
if (rooms.length > 0) {
  let executablePath = null;
  const args = [];
  if (cores) {
    // Chromium started on B, each renderer it starts on A.
    executablePath = path.join(work, "chromium-pinned");
    fs.writeFileSync(executablePath,
      `#!/bin/sh\nexec taskset -c ${cores[1]} "${process.env.CHROMIUM || "/usr/bin/chromium"}" "$@"\n`, { mode: 0o755 });
    args.push(`--renderer-cmd-prefix=taskset -c ${cores[0]}`);
    console.log(`frame logic on core ${cores[0]} (the browser's renderer and the native program), the rest of the browser on core ${cores[1]}`);
  }
  logicBrowser = await browser({ args, executablePath });
}
async function browserLogic(room, frames, paws, saves) { // [ms in all, frames, stretches] of the frames timed
  const input = paws ? `&input=${server.script(`measure-${room}.txt`, paws)}` : "";
  // The save files go into a fresh context's storage before the game's page opens.
  const blank = await blankPage(logicBrowser, server);
  if (saves) await writeStoredSaves(blank.page, saves);
  // No audio, as in the native headless run: with it, each sound would be
  // made (synthesised) in the frame that first plays it, work the native
  // run never does.
  const game = await open(blank.context, server.url, `fast=1&room=${room}&seed=4&frames=${2 * frames}&logicfrom=${frames}${input}&offline=0`, {
    setup: (page) => page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    }),
  });
  await until(room, () => game.page.evaluate(() => window.pawplayEndedFrames), 300000);
  const r = await game.page.evaluate(() => [window.pawplayLogicTotalMs, window.pawplayLogicFrames, window.pawplayLogicStretches]);
  await game.close();
  await blank.close();
  return r;
}
function nativeRun(room, frames, paws, saves, extra = []) {
  const dir = fs.mkdtempSync(path.join(work, "s-"));
  for (const [name, text] of Object.entries(saves || {})) fs.writeFileSync(path.join(dir, name), text);
  const input = paws ? ["--input", path.join(work, `${room}.txt`)] : [];
  if (paws) fs.writeFileSync(input[1], paws);
  const [program, ...pinned] = [...pin, native];
  return spawnSync(program, [...pinned, "--headless", "--room", room, "--seed", "4", "--frames", String(frames), ...input,
    "--save-dir", dir, ...extra], { encoding: "utf8", maxBuffer: 1 << 30 });
}
function nativeLogic(room, frames, paws, saves) { // [ms a frame, stretches] of the frames after the first N of 2N
  if (!fs.existsSync(native)) return [NaN, ""];
  const err = nativeRun(room, 2 * frames, paws, saves, ["--stats", "--logic-from", String(frames)]).stderr;
  const m = err.match(/logic after frame \d+: (\d+) frames, ([\d.]+) ms/);
  const by = err.match(/logic by stretches of \d+ frames: (.*)/);
  return [m ? Number(m[2]) / Number(m[1]) : NaN, by ? by[1] : ""];
}
// Stretches "K:MS:N ..." as a map from K to [ms, frames].
const stretchesOf = (text) => new Map((text || "").split(" ").filter(Boolean).map((t) => t.split(":").map(Number))
  .map(([k, ms, n]) => [k, [ms, n]]));
// Each stretch's least time a frame over the runs of one side, weighted by
// its frames, over the stretches that every run of both sides timed.
function stretchLeast(side, common, weight) {
  let sum = 0, frames = 0;
  for (const k of common) {
    sum += weight.get(k) * Math.min(...side.map((m) => m.get(k)[0] / m.get(k)[1]));
    frames += weight.get(k);
  }
  return sum / frames;
}
function elsewhere(room, frames, paws, saves) { // of the frames after the first N, how many ran in another room
  if (!fs.existsSync(native)) return NaN;
  const trace = path.join(work, "trace.txt");
  nativeRun(room, 2 * frames, paws, saves, ["--trace", trace]);
  const changes = fs.readFileSync(trace, "utf8").split("\n").filter((l) => l.includes('"event":"room"'))
    .map((l) => JSON.parse(l));
  let away = 0;
  changes.forEach((c, i) => {
    if (c.room === room) return;
    const to = i + 1 < changes.length ? changes[i + 1].frame : 2 * frames;
    away += Math.max(0, Math.min(to, 2 * frames) - Math.max(c.frame, frames));
  });
  return away;
}
const settle = () => new Promise((r) => setTimeout(r, cores ? 1500 : 0));
const us = (ms) => (ms * 1000).toFixed(2).padStart(5) + " us";
for (const [room, what, paws, saves] of rooms) {
  const frames = logicFrames;
  const web = [], nat = [], webBy = [], natBy = [];
  for (let i = 0; i < repeats; ++i) {
    const [ms, n, by] = await browserLogic(room, frames, paws, saves);
    web.push(ms / n);
    webBy.push(stretchesOf(by));
    // A closed page's renderer winds down on core A for a while after.
    await settle();
    const [t, nby] = nativeLogic(room, frames, paws, saves);
    nat.push(t);
    natBy.push(stretchesOf(nby));
  }
  const each = web.map((t, i) => t / nat[i]).sort((a, b) => a - b);
  const w = Math.min(...web), n = Math.min(...nat);
  const all = [...webBy, ...natBy];
  const common = [...all[0].keys()].filter((k) => all.every((m) => m.has(k)));
  const weight = new Map(common.map((k) => [k, natBy[0].get(k)[1]]));
  const ws = common.length ? stretchLeast(webBy, common, weight) : NaN;
  const ns = common.length ? stretchLeast(natBy, common, weight) : NaN;
  const away = elsewhere(room, frames, paws, saves);
  const spread = (v) => `${us(median(v))} median, ${(100 * (Math.max(...v) - Math.min(...v)) / median(v)).toFixed(0)} % spread`;
  console.log(`frame logic ${room.padEnd(11)} ${what.padEnd(15)}: ratio ${median(each).toFixed(2)} (median of the single runs` +
    ` ${each.map((r) => r.toFixed(2)).join(" ")}); each stretch's least: ratio ${(ws / ns).toFixed(2)}, browser ${us(ws)},` +
    ` native ${us(ns)}; browser ${us(w)} least, ${spread(web)}; native ${us(n)} least, ${spread(nat)}; ratio of the least` +
    ` ${(w / n).toFixed(2)}; ${(100 * away / frames).toFixed(1)} % of the frames elsewhere`);
}
if (logicBrowser) await logicBrowser.close();
fs.rmSync(work, { recursive: true, force: true });

// A minute at the room speed: how late each frame shown comes after the one
// before, on the select screen left alone, then with paws tapping
// their way through the rooms they lead to.
// Each animation frame is logged too (its timestamp, when its callback
// started and ended, whether it showed a frame), so that each long gap says
// what made it: an animation frame that came late (its callback started
// long after its timestamp: the browser was busy), a long callback (the
// page's own work), or an animation frame at which the page stepped nothing.
function logAnimationFrames() {
  const log = { at: [], start: [], end: [], shown: [], on: false };
  window.pawplayAnimationFrames = log;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((at) => {
    if (!log.on) return callback(at);
    const before = window.pawplayFrameTimes.length;
    log.at.push(at);
    log.start.push(performance.now());
    try {
      return callback(at);
    } finally {
      log.end.push(performance.now());
      log.shown.push(window.pawplayFrameTimes.length > before);
    }
  });
}
function explainGap(frames, t0, t1) {
  const n = frames.at.length;
  let i = 0;
  while (i < n && !(frames.shown[i] && frames.end[i] >= t1 - 1e-6)) ++i;
  let j = i - 1;
  while (j >= 0 && !frames.shown[j]) --j;
  if (i >= n || j < 0) return "";
  const skipped = i - j - 1, late = frames.start[i] - frames.at[i], took = frames.end[i] - frames.start[i];
  return ` (animation frames ${(frames.at[i] - frames.at[j]).toFixed(1)} ms apart, ${skipped} between them stepping nothing;` +
    ` the last one's callback ${late.toFixed(1)} ms after its timestamp, running ${took.toFixed(1)} ms)`;
}
async function minute(what, query) {
  const game = await open(b, server.url, query, { fresh: true, setup: (page) => page.evaluateOnNewDocument(logAnimationFrames) });
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await new Promise((r) => setTimeout(r, 1000));
  await game.page.evaluate(() => { window.pawplayFrameTimes = []; window.pawplayAnimationFrames.on = true; });
  await new Promise((r) => setTimeout(r, play * 1000));
  const [times, frames] = await game.page.evaluate(() => {
    window.pawplayAnimationFrames.on = false;
    return [window.pawplayFrameTimes, window.pawplayAnimationFrames];
  });
  await game.close();
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  const late = gaps.filter((g) => g > 50).length;
  const worst = Math.max(...gaps);
  console.log(`${play} s ${what}: ${times.length} frames shown (${(times.length / play).toFixed(1)}/s), ` +
    `longest gap ${worst.toFixed(1)} ms, gaps over 50 ms: ${late}`);
  gaps.forEach((g, i) => {
    if (g > 45) console.log(`  gap ${g.toFixed(1)} ms at ${(times[i] / 1000).toFixed(1)} s${explainGap(frames, times[i], times[i + 1])}`);
  });
}
if (play > 0) {
  const roaming = ["# paws now and then"];
  for (let f = 5; f < 60 * play; f += 7) roaming.push(`${f} down 0 ${(f * 37) % 1024} ${(f * 53) % 768}`, `${f + 3} up 0`);
  const script = server.script("measure-paws.txt", roaming.join("\n") + "\n");
  await minute("on the select screen", "room=rmSelect&seed=6&offline=0");
  await minute("of paws from the select screen", `room=rmSelect&seed=4&input=${script}&offline=0`);
}
await b.close();
server.close();
