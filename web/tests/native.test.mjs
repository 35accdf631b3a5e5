// The browser plays the same game as the desktop: the same input script and
// seed give the same trace, event for event and frame for frame, in every
// room, with the native headless program as the reference.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, browser, open, until, root, blankPage, writeStoredSaves, native, noNative } from "./harness.mjs";

const frames = Number(process.env.PAWPLAY_WEB_FRAMES || 600);
const rooms = [...fs.readFileSync(path.join(root, "src/shell/rooms.h"), "utf8").matchAll(/X\((rm\w+)/g)]
  .map((m) => m[1]);

// Paws that land and lift at random, and the corner keys now and then.
function paws(seed, n) {
  let s = seed >>> 0;
  const rand = () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296);
  const events = [];
  for (let f = 1; f < n; f += 1 + Math.floor(rand() * 6)) {
    if (rand() < 0.2) {
      events.push([f, `key ${"UIOP"[Math.floor(rand() * 4)]} ${rand() < 0.5 ? "down" : "up"}`]);
      continue;
    }
    const p = Math.floor(rand() * 3);
    events.push([f, `down ${p} ${(rand() * 1024).toFixed(3)} ${(rand() * 768).toFixed(3)}`]);
    events.push([f + 1 + Math.floor(rand() * 4), `up ${p}`]);
  }
  events.sort((a, b) => a[0] - b[0]);
  return events.map(([f, e]) => `${f} ${e}`).join("\n") + "\n";
}

// The largest difference between two numbers met in near().
let widest = 0;

// Equal, numbers within 1e-6 (the two builds' maths libraries may round a
// sine or a square root differently in the last bit).
function near(a, b) {
  if (typeof a === "number" && typeof b === "number") {
    widest = Math.max(widest, Math.abs(a - b));
    return Math.abs(a - b) <= 1e-6;
  }
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => near(v, b[i]));
  if (a && b && typeof a === "object" && typeof b === "object") {
    const ka = Object.keys(a), kb = Object.keys(b);
    return ka.length === kb.length && ka.every((k) => near(a[k], b[k]));
  }
  return a === b;
}

let server, b, work;
before(async () => {
  server = await serve();
  b = await browser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), "pawplay-native-"));
});
after(async () => {
  await b?.close();
  server?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test("every room gives the native trace for the same paws and seed", { skip: noNative }, async () => {
  const script = paws(9, frames);
  const name = server.script("paws.txt", script);
  fs.writeFileSync(path.join(work, "paws.txt"), script);
  const report = [];
  for (const room of rooms) {
    const save = fs.mkdtempSync(path.join(work, "save-"));
    const file = path.join(work, room + ".jsonl");
    execFileSync(native, ["--headless", "--room", room, "--seed", "5", "--frames", String(frames),
      "--input", path.join(work, "paws.txt"), "--save-dir", save, "--trace", file, "--trace-text"]);
    const expected = fs.readFileSync(file, "utf8").trimEnd().split("\n");
    const game = await open(b, server.url,
      `trace=console&text=1&fast=1&room=${room}&seed=5&frames=${frames}&input=${name}&offline=0`,
      { fresh: true });
    await until(room + " to its end", () => game.trace.some((e) => e.event === "end"), 120000);
    await game.close();
    const got = game.lines;
    let same = 0;
    while (same < Math.min(got.length, expected.length) && got[same] === expected[same]) ++same;
    const close = got.length === expected.length &&
      got.every((l, i) => l === expected[i] || near(JSON.parse(l), JSON.parse(expected[i])));
    report.push({ room, lines: expected.length, identical: same === expected.length && got.length === same, close,
      first: same < expected.length ? { native: expected[same], browser: got[same] } : null });
  }
  const bad = report.filter((r) => !r.close);
  const inexact = report.filter((r) => r.close && !r.identical).map((r) => r.room);
  if (inexact.length)
    console.log(`rooms equal only to within 1e-6: ${inexact.join(" ")} (widest difference ${widest})`);
  assert.deepEqual(bad, []);
});

// Runs one road in both builds, from the same saves, and tells where they part.
async function bothRuns(road, { setup = null } = {}) {
  const frames = String(road.frames);
  const save = fs.mkdtempSync(path.join(work, "save-"));
  for (const [name, text] of Object.entries(road.saves || {})) fs.writeFileSync(path.join(save, name), text);
  const script = path.join(work, road.name + ".txt");
  fs.writeFileSync(script, road.script);
  const file = path.join(work, road.name + ".jsonl");
  execFileSync(native, ["--headless", ...(road.room ? ["--room", road.room] : []), "--seed", "5", "--frames", frames,
    "--input", script, "--save-dir", save, "--trace", file, "--trace-text"]);
  const expected = fs.readFileSync(file, "utf8").trimEnd().split("\n");
  const blank = await blankPage(b, server);
  await writeStoredSaves(blank.page, road.saves || {});
  const name = server.script(road.name + ".txt", road.script);
  // A store page opened in a new tab goes in front; the game's tab, behind
  // it, would wait for its animation frames.
  let game = null;
  blank.context.on("targetcreated", async (t) => {
    if (!game || t === game.page.target()) return;
    await game.page.bringToFront().catch(() => {});
    await t.page().then((p) => p?.close()).catch(() => {});
  });
  game = await open(blank.context, server.url,
    `trace=console&text=1&fast=1${road.room ? "&room=" + road.room : ""}&seed=5&frames=${frames}&input=${name}&offline=0`,
    { setup });
  await until(road.name + " to its end", () => game.trace.some((e) => e.event === "end"), 120000);
  const audio = await game.page.evaluate(() => window.Module.SDL2?.audioContext?.state ?? "none");
  await game.close();
  await blank.close();
  const got = game.lines;
  const close = got.length === expected.length &&
    got.every((l, i) => l === expected[i] || near(JSON.parse(l), JSON.parse(expected[i])));
  const at = got.findIndex((l, i) => l !== expected[i]);
  const identical = got.length === expected.length && got.every((l, i) => l === expected[i]);
  return { road: road.name, close, identical, audio, events: expected.map((l) => JSON.parse(l)),
    first: close ? null : { native: expected[at], browser: got[at] } };
}

// A line a frame: "F down P X Y" and "F+2 up P", paws on random spots.
function quickPaws(seed, from, to, every = 4) {
  let s = seed >>> 0;
  const rand = () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296);
  const lines = [];
  for (let f = from; f < to; f += every)
    lines.push(`${f} down 0 ${(60 + rand() * 900).toFixed(1)} ${(60 + rand() * 640).toFixed(1)}`, `${f + 2} up 0`);
  return lines.join("\n") + "\n";
}

// Corner keys held and let go in turn, as players press them.
function cornerKeys(seed, keys, from, to) {
  let s = seed >>> 0;
  const rand = () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296);
  const events = [];
  for (let f = from; f < to; f += 5 + Math.floor(rand() * 40)) {
    const k = keys[Math.floor(rand() * keys.length)];
    events.push([f, `key ${k} down`], [f + 3 + Math.floor(rand() * 60), `key ${k} up`]);
  }
  events.sort((a, b) => a[0] - b[0]);
  return events.map(([f, e]) => `${f} ${e}`).join("\n") + "\n";
}

// Roads the random paws of every room do not take: the rating prompt and its
// store page, a whole mouse chase to its record and ad break, four-player
// whack-the-gnome and football reached through their menus, all four keys.
const roads = [
  { name: "rating-prompt", frames: 300, saves: { "game.ini": "[rating]\nrating = 7\n" },
    script: "200 down 0 940 70\n202 up 0\n", expect: ["url", "ini"] },
  { name: "mouse-chase-record", room: "rmGame1", frames: 9100, script: quickPaws(4, 5, 9100),
    saves: { "game.ini": "[scoring]\nhighscore = 30\n" }, expect: ["ini", "ad"] },
  { name: "whack-four", room: "rmGameSelect", frames: 2400,
    script: "5 down 0 724 410\n6 up 0\n20 down 0 802 400\n21 up 0\n" + cornerKeys(3, "UIOP", 40, 2400), expect: ["sound"] },
  { name: "football-four", room: "rmGameSelect", frames: 2400,
    script: "5 down 0 300 410\n6 up 0\n20 down 0 694 400\n21 up 0\n" + cornerKeys(8, "UIOP", 60, 2400), expect: ["sound"] },
];

test("roads through the rating prompt, a whole cat game and the four-player games give the native trace",
  { skip: noNative }, async () => {
    const report = [];
    for (const road of roads) {
      const r = await bothRuns(road);
      for (const kind of road.expect)
        assert.ok(r.events.some((e) => e.event === kind && e.frame > 0), `${road.name} has ${kind} events to compare`);
      report.push({ road: r.road, close: r.close, identical: r.identical, first: r.first });
    }
    const inexact = report.filter((r) => r.close && !r.identical).map((r) => r.road);
    if (inexact.length) console.log(`roads equal only to within 1e-6: ${inexact.join(" ")} (widest difference ${widest})`);
    report.forEach((r) => delete r.identical);
    assert.deepEqual(report.filter((r) => !r.close), []);
  });

// Whether a sound still plays is the mixer's own frame clock, in the page as
// in the native program: with no audio at all, or with the browser's audio
// running (and pulling samples at its own pace while the frames run fast),
// the sounds that wait for one another start in the same frames.
test("sounds end by the frame clock whether or not the page's audio runs",
  { skip: noNative }, async () => {
    const road = { name: "football-sounds", room: "rmFootball", frames: 1800, script: cornerKeys(5, "UI", 40, 1800) };
    const silent = await bothRuns(road, {
      setup: (page) => page.evaluateOnNewDocument(() => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      }),
    });
    const heard = await bothRuns(road);
    assert.deepEqual([silent.audio, heard.audio], ["none", "running"]);
    // sfxHitFootball starts again only once it has ended.
    const hits = heard.events.filter((e) => e.event === "sound" && e.sound === "sfxHitFootball").length;
    assert.ok(hits >= 5, `the cats bump the edge often enough (${hits})`);
    assert.deepEqual([silent, heard].filter((r) => !r.close).map(({ road, first }) => ({ road, first })), []);
  });
