// Prints the browser build's figures: the size of its files, raw and as a
// server would send them compressed, and the time from navigation to the
// first frame drawn, on a first visit and from the offline copy; a frame's
// logic against the native headless program's; how late frames come over a
// minute of play at 30 frames a second.
//   node web/tests/measure.mjs [--runs N] [--frames N] [--repeats N] [--play SECONDS] [--room NAME ...]
// (--runs 0 and --play 0 leave those figures out; --room picks rooms.)
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { serve, browser, open, until, site, root, native } from "./harness.mjs";

const option = (name, d) => (process.argv.includes(name) ? Number(process.argv[process.argv.indexOf(name) + 1]) : d);
const runs = option("--runs", 5);
const play = option("--play", 60);
const repeats = option("--repeats", 5);
const logicFrames = option("--frames", 30000); // N below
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
// headless run of the same frames, paws and seed. The paws below tap their
// way on from the starting room to others after a while (the select screen,
// which they would leave at once, runs without them). The figure is that of
// the frames after the first N (a run of 2N frames less a run of N: the same
// frames on both sides, the runs being the same; what starting a room costs
// cancels out), once the browser has compiled the game's hot code with its
// optimising tier; the first N frames' figure is shown beside it. Each side's
// time is the least of a few runs, the one the rest of the machine disturbed
// least; the native time comes from its frames per second, the finest of its
// stats.
const paws = ["# paws now and then"];
for (let f = 5; f < 2 * logicFrames; f += 7) paws.push(`${f} down 0 ${(f * 37) % 1024} ${(f * 53) % 768}`, `${f + 3} up 0`);
const script = server.script("measure-paws.txt", paws.join("\n") + "\n");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "pawplay-measure-"));
fs.writeFileSync(path.join(work, "paws.txt"), paws.join("\n") + "\n");
const rooms = [ // room, what it is, with the paws
  ["rmSelect", "select screen", false], ["rmGame1", "cat game", true], ["rmGame4lvl5", "boss level", true],
  ["rmFootball", "football match", true], ["rmHandGrab", "whack-the-gnome", true]]
  .filter(([room]) => !process.argv.includes("--room") || process.argv.includes(room));
async function browserLogic(room, frames, withPaws) { // [ms in all, frames] of the frames not drawn
  const input = withPaws ? `&input=${script}` : "";
  // No audio, as in the native headless run: with it, each sound would be
  // made (synthesised) in the frame that first plays it, work the native
  // run never does.
  const game = await open(b, server.url, `fast=1&room=${room}&seed=4&frames=${frames}${input}&offline=0`, {
    fresh: true,
    setup: (page) => page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    }),
  });
  await until(room, () => game.page.evaluate(() => window.pawplayEndedFrames), 300000);
  const r = await game.page.evaluate(() => [window.pawplayLogicTotalMs, window.pawplayLogicFrames]);
  await game.close();
  return r;
}
function nativeLogic(room, frames, withPaws) { // ms in all
  if (!fs.existsSync(native)) return NaN;
  const input = withPaws ? ["--input", path.join(work, "paws.txt")] : [];
  const r = spawnSync(native, ["--headless", "--room", room, "--seed", "4", "--frames", String(frames), ...input,
    "--save-dir", fs.mkdtempSync(path.join(work, "s-")), "--stats"], { encoding: "utf8" });
  const m = r.stderr.match(/([\d.]+) frames\/s/);
  return m ? (1000 * frames) / Number(m[1]) : NaN;
}
const us = (ms) => (ms * 1000).toFixed(2).padStart(5) + " us";
for (const [room, what, withPaws] of rooms) {
  const frames = logicFrames;
  const web1 = [], web2 = [], nat1 = [], nat2 = [];
  for (let i = 0; i < repeats; ++i) {
    web1.push(await browserLogic(room, frames, withPaws));
    web2.push(await browserLogic(room, 2 * frames, withPaws));
    nat1.push(nativeLogic(room, frames, withPaws));
    nat2.push(nativeLogic(room, 2 * frames, withPaws));
  }
  const least = (runs) => runs.reduce((a, r) => (r[0] < a[0] ? r : a));
  const [t1, f1] = least(web1), [t2, f2] = least(web2);
  const n1 = Math.min(...nat1), n2 = Math.min(...nat2);
  const w = (t2 - t1) / (f2 - f1), n = (n2 - n1) / frames, cw = t1 / f1, cn = n1 / frames;
  console.log(`frame logic ${room.padEnd(11)} ${what.padEnd(15)}: browser ${us(w)}, native ${us(n)}, ratio ${(w / n).toFixed(2)}` +
    `  (first ${frames} frames: ${us(cw)}, ${us(cn)}, ratio ${(cw / cn).toFixed(2)})`);
}
fs.rmSync(work, { recursive: true, force: true });

// A minute at the room speed: how late each frame shown comes after the one
// before, on the select screen left alone, then with the paws above tapping
// their way through the rooms they lead to.
async function minute(what, query) {
  const game = await open(b, server.url, query, { fresh: true });
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await new Promise((r) => setTimeout(r, 1000));
  await game.page.evaluate(() => { window.pawplayFrameTimes = []; });
  await new Promise((r) => setTimeout(r, play * 1000));
  const times = await game.page.evaluate(() => window.pawplayFrameTimes);
  await game.close();
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  const late = gaps.filter((g) => g > 50).length;
  const worst = Math.max(...gaps);
  console.log(`${play} s ${what}: ${times.length} frames shown (${(times.length / play).toFixed(1)}/s), ` +
    `longest gap ${worst.toFixed(1)} ms, gaps over 50 ms: ${late}`);
}
if (play > 0) {
  await minute("on the select screen", "room=rmSelect&seed=6&offline=0");
  await minute("of paws from the select screen", `room=rmSelect&seed=4&input=${script}&offline=0`);
}
await b.close();
server.close();
