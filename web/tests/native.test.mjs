// The browser plays the same game as the desktop: the same input script and
// seed give the same trace, event for event and frame for frame, in every
// room, with the native headless program as the reference.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, browser, open, until, root } from "./harness.mjs";

const native = process.env.PAWPLAY_NATIVE || path.join(root, "build/release/pawplay");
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

test("every room gives the native trace for the same paws and seed", { skip: !fs.existsSync(native) && `no native program at ${native}` }, async () => {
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
