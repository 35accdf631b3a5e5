// Prints the browser build's figures: the size of its files, raw and as a
// server would send them compressed, and the time from navigation to the
// first frame drawn, on a first visit and from the offline copy.
//   node web/tests/measure.mjs [--runs N]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { serve, browser, open, until, site } from "./harness.mjs";

const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 5;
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
console.log(`navigation to first frame: first visit median ${median(first).toFixed(0)} ms (${first.map((v) => v.toFixed(0)).join(" ")})`);
console.log(`navigation to first frame: from the offline copy median ${median(cached).toFixed(0)} ms (${cached.map((v) => v.toFixed(0)).join(" ")})`);
await b.close();
server.close();
