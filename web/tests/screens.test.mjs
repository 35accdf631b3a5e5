// The browser draws what the desktop draws: screenshots of the same frames,
// same seed and same paws, against the native headless program's.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, browser, open, until, screenshot, decodePng, root, native, noNative } from "./harness.mjs";


// Mean difference per channel (0-255), and the share of pixels where some
// channel differs by more than 48: edges smoothed differently count little,
// a sprite missing or misplaced counts a lot.
function compare(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0, far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) ++far;
  }
  return { mean: sum / (a.width * a.height * 3), far: far / (a.width * a.height) };
}

let server, b, work;
before(async () => {
  server = await serve();
  b = await browser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), "pawplay-screens-"));
});
after(async () => {
  await b?.close();
  server?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const scenes = [
  { name: "select", room: "rmSelect", frame: 60 },
  { name: "cat-game", room: "rmGame1", frame: 90 },
  { name: "defence", room: "rmGame4lvl1", frame: 150 },
  { name: "football", room: "rmFootball", frame: 60 },
  { name: "boss", room: "rmGame4lvl5", frame: 240 },
  { name: "sound-board", room: "rmSoundMenu", frame: 30 },
];

test("the select screen, a cat game, a defence level, the boss, a football match and the sound board look as on the desktop",
  { skip: noNative }, async () => {
    const report = [];
    for (const s of scenes) {
      const file = path.join(work, s.name + ".png");
      execFileSync(native, ["--headless", "--room", s.room, "--seed", "3", "--frames", String(s.frame),
        "--save-dir", fs.mkdtempSync(path.join(work, "save-")), "--screenshot", `${s.frame}:${file}`]);
      const game = await open(b, server.url, `fast=1&room=${s.room}&seed=3&frames=${s.frame}&offline=0`, { fresh: true });
      await until(s.room + " to its end", () => game.page.evaluate(() => window.pawplayEndedFrames), 60000);
      await new Promise((r) => setTimeout(r, 200));
      const got = await screenshot(game, s.name + ".png");
      await game.close();
      report.push({ scene: s.name, ...compare(got, decodePng(fs.readFileSync(file))) });
    }
    console.log(report.map((r) => `${r.scene}: mean ${r.mean.toFixed(2)}, far ${(100 * r.far).toFixed(2)}%`).join("; "));
    for (const r of report) {
      assert.ok(r.mean < 3, `${r.scene}: mean difference ${r.mean}`);
      assert.ok(r.far < 0.01, `${r.scene}: ${100 * r.far}% of the pixels far apart`);
    }
  });
