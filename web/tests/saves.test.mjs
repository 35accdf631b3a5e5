// The saves in the browser's storage: read as the desktop reads its files,
// whatever bytes they hold; a launch and a high score that survive a reload,
// however soon it comes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, browser, open, until, root, blankPage, writeStoredSaves, readStoredSaves, native, noNative } from "./harness.mjs";


let server, b, work;
before(async () => {
  server = await serve();
  b = await browser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), "pawplay-saves-"));
});
after(async () => {
  await b?.close();
  server?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const ended = (game) => game.trace.some((e) => e.event === "end");

// Runs the native program over a save folder holding these files: its trace
// lines and what the folder holds afterwards.
function nativeRun(files, args) {
  const dir = fs.mkdtempSync(path.join(work, "save-"));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const trace = path.join(dir, "..", path.basename(dir) + ".jsonl");
  execFileSync(native, ["--headless", ...args, "--save-dir", dir, "--trace", trace, "--trace-text"]);
  const kept = Object.fromEntries(fs.readdirSync(dir).map((n) => [n, fs.readFileSync(path.join(dir, n))]));
  return { lines: fs.readFileSync(trace, "utf8").trimEnd().split("\n"), kept };
}

// Damaged files as a crash, a full disk or another program could leave them.
const damaged = [
  { name: "cut in the middle of a line",
    files: { "game.ini": "[rating]\nrating = 4\ndone = 1\n[scoring]\nhighsc", "level.ini": "[buttons]\nlvl2 = 1\nlv" } },
  { name: "nul bytes and bytes that are no text",
    files: { "game.ini": Buffer.from("[rating]\nrating = 3\0\0\n\xff\xfe\x01bad = 2\n[sc\x07ores]\n", "latin1"),
      "level.ini": Buffer.from("\0\0\0\0[buttons]\nlvl3 = 1\n\xc3\x28\n", "latin1") } },
  { name: "values that are not numbers, or too large for one",
    files: { "game.ini": "[rating]\nrating = banana\ndone = 1e400\n", "level.ini": "[buttons]\nlvl2 = -0\nlvl4 = 1x\nlvl5 = nan\n" } },
  { name: "a byte-order mark, CRLF lines and keys given twice",
    files: { "game.ini": "\ufeff[rating]\r\nrating = 6\r\nrating = 2\r\n", "level.ini": "[buttons]\r\nlvl2 = 1\r\n[buttons]\r\nlvl3 = 1\r\n" } },
  { name: "empty files", files: { "game.ini": "", "level.ini": "" } },
];

test("a damaged stored save is read as the desktop reads the same bytes", { skip: noNative }, async () => {
  // From the intro (the launch counter, then the select screen's rating
  // prompt look) and on the level select (the level buttons' looks).
  const runs = [
    { query: "frames=100", args: ["--frames", "100"] },
    { query: "room=rmGame4Select&frames=5", args: ["--room", "rmGame4Select", "--frames", "5"] },
  ];
  const report = [];
  for (const c of damaged) {
    for (const run of runs) {
      const expected = nativeRun(c.files, [...run.args, "--seed", "3"]);
      const blank = await blankPage(b, server);
      await writeStoredSaves(blank.page, c.files);
      const game = await open(blank.context, server.url, `trace=console&text=1&fast=1&seed=3&offline=0&${run.query}`);
      await until(c.name + " to its end", () => ended(game), 30000);
      await game.close();
      const kept = await readStoredSaves(blank.page);
      await blank.close();
      const same = game.lines.length === expected.lines.length && game.lines.every((l, i) => l === expected.lines[i]);
      const sameFiles = Object.keys(expected.kept).sort().join() === Object.keys(kept).sort().join() &&
        Object.keys(kept).every((n) => kept[n].equals(expected.kept[n]));
      if (!same || !sameFiles)
        report.push({ case: c.name, run: run.query, same, sameFiles,
          first: game.lines.find((l, i) => l !== expected.lines[i]) ?? null });
    }
  }
  assert.deepEqual(report, []);
});

test("a launch is counted however soon the page is reloaded", async () => {
  // Each page load from the intro adds one to "rating" in "game.ini"; the
  // eighth launch starts the count again at 0 and asks for a rating.
  const blank = await blankPage(b, server);
  const game = await open(blank.context, server.url, "trace=console&seed=1&offline=0");
  const launch = () => game.trace.find((e) => e.event === "ini" && e.key === "rating");
  const seen = [];
  for (let load = 1; load <= 9; ++load) {
    await until("the launch count", () => launch(), 20000);
    seen.push(launch().value);
    // The next reload comes the moment the game has counted, or soon after.
    await new Promise((r) => setTimeout(r, [0, 0, 20, 50, 100, 0, 200, 0, 0][load - 1]));
    if (load < 9) {
      game.trace.length = 0;
      await game.page.reload();
    }
  }
  await game.close();
  assert.deepEqual(seen, [1, 2, 3, 4, 5, 6, 7, 0, 1]);
  const kept = await readStoredSaves(blank.page);
  assert.match(kept["game.ini"].toString(), /^rating = 1$/m);
  await blank.close();
});

test("a high score set in the browser is there after a reload", async () => {
  // A mouse chase of five minutes (9000 frames) under quick paws: the
  // results table stores the score as "highscore" in "game.ini".
  const lines = [];
  let s = 4;
  const rand = () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296);
  for (let f = 5; f < 9100; f += 4)
    lines.push(`${f} down 0 ${(60 + rand() * 900).toFixed(1)} ${(60 + rand() * 640).toFixed(1)}`, `${f + 2} up 0`);
  const paws = server.script("chase-paws.txt", lines.join("\n") + "\n");
  const blank = await blankPage(b, server);
  const game = await open(blank.context, server.url, `trace=console&fast=1&room=rmGame1&seed=3&frames=9050&input=${paws}&offline=0`);
  await until("the end of the round", () => ended(game), 90000);
  const record = game.trace.find((e) => e.event === "ini" && e.key === "highscore");
  assert.ok(record && record.value > 0, "the round set a high score");
  // The ad break at the table keeps the desktop's facade: asked for, traced,
  // and the game goes straight on.
  assert.deepEqual(game.trace.filter((e) => e.event === "ad" && e.action === "show").map((e) => [e.frame, e.placement]),
    [[record.frame, "video"]]);
  assert.equal(game.trace.at(-1).frame, 9050);

  // A second round after a reload, with no paws at all: its table reads the
  // record and shows it beside a score of 0, and writes nothing.
  const idle = server.script("no-paws.txt", "# nobody plays\n");
  game.trace.length = 0;
  game.lines.length = 0;
  await game.page.goto(server.url + `?trace=console&text=1&fast=1&room=rmGame1&seed=3&frames=9010&input=${idle}&offline=0`);
  await until("the end of the second round", () => ended(game), 90000);
  await game.close();
  assert.equal(game.trace.filter((e) => e.event === "ini" && e.key === "highscore").length, 0);
  const shown = game.trace.filter((e) => e.event === "text" && e.frame >= 9000).map((e) => e.text);
  assert.ok(shown.includes(String(record.value)), `the table shows ${record.value}: ${shown.join(" ")}`);
  const kept = await readStoredSaves(blank.page);
  assert.match(kept["game.ini"].toString(), new RegExp(`^highscore = ${record.value}$`, "m"));
  await blank.close();
});
