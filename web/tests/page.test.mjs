// The page starts the game as the native program does, and takes the native
// options as query parameters.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, browser, open, until, screenshot, litFraction, decodePng } from "./harness.mjs";

let server, b;
before(async () => {
  server = await serve();
  b = await browser();
});
after(async () => {
  await b?.close();
  server?.close();
});

const roomsOf = (game) => game.trace.filter((e) => e.event === "room").map((e) => [e.frame, e.room]);

test("the page plays the intro and reaches the select screen in real time", async () => {
  const game = await open(b, server.url, "trace=console&seed=3");
  await until("the select screen", () => game.trace.some((e) => e.event === "room" && e.room === "rmSelect"), 30000);
  // The intro hands over to the select screen after 90 frames, as on the desktop.
  assert.deepEqual(roomsOf(game), [[0, "rmIntro"], [90, "rmSelect"]]);
  const ms = await game.page.evaluate(() => window.pawplayFirstFrameMs);
  assert.ok(ms > 0, "the first frame was drawn");
  await new Promise((r) => setTimeout(r, 500));
  const img = await screenshot(game, "select.png");
  assert.ok(litFraction(img) > 0.5, "the select screen is drawn, not a black page");
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test("room, seed, frames and fast run a room to a fixed end", async () => {
  const query = "trace=console&fast=1&room=rmGame1&seed=11&frames=150";
  const runs = [];
  for (let i = 0; i < 2; ++i) {
    const game = await open(b, server.url, query);
    await until("the end of the run", () => game.trace.some((e) => e.event === "end"), 30000);
    runs.push(game);
    await game.page.close();
  }
  const [first, second] = runs;
  assert.deepEqual(roomsOf(first)[0], [0, "rmGame1"]);
  const end = first.trace.at(-1);
  assert.equal(end.event, "end");
  assert.equal(end.frame, 150);
  assert.equal(end.room, "rmGame1");
  // The same seed plays the same game.
  assert.ok(first.trace.some((e) => e.event === "create" && e.kind === "objMouse"));
  assert.deepEqual(second.lines, first.lines);
});

test("an input script served beside the page plays, and a bad one is refused with its line", async () => {
  // The mouse-chase icon of the select screen, tapped: its menu opens.
  const tap = server.script("tap.txt", "# a tap on the mouse-chase icon\n10 down 0 212 250\n12 up 0\n");
  const game = await open(b, server.url, `trace=console&fast=1&room=rmSelect&seed=1&frames=60&input=${tap}`);
  await until("the end of the run", () => game.trace.some((e) => e.event === "end"), 30000);
  assert.notEqual(game.trace.at(-1).room, "rmSelect", "the tap left the select screen");
  await game.page.close();

  const bad = server.script("bad.txt", "10 down 0 212 250\n11 sideways 0\n");
  const refused = await open(b, server.url, `trace=console&fast=1&room=rmSelect&frames=60&input=${bad}`);
  const why = await until("the refusal", () => refused.page.evaluate(() => window.pawplayFailure), 30000);
  assert.match(why, /input:2/);
  assert.equal(refused.trace.length, 0, "nothing ran");
  await refused.page.close();
});

test("a fast run times the logic of the frames it does not draw, from logicfrom on", async () => {
  for (const [from, timed] of [["", (n) => n > 0 && n < 300], ["&logicfrom=300", (n) => n === 0]]) {
    const game = await open(b, server.url, `fast=1&room=rmSelect&seed=3&frames=300${from}`);
    await until("the end of the run", () => game.page.evaluate(() => window.pawplayEndedFrames), 30000);
    const [frames, logicFrames] = await game.page.evaluate(() => [window.pawplayEndedFrames, window.pawplayLogicFrames]);
    assert.equal(frames, 300);
    assert.ok(timed(logicFrames), `logicfrom "${from}": ${logicFrames} frames timed`);
    await game.page.close();
  }
});

test("a wrong parameter is refused with what was wrong, and nothing runs", async () => {
  for (const [query, why] of [
    ["seed=", /seed wants a whole number/],
    ["seed=12x", /seed wants a whole number/],
    ["frames=-1", /frames wants a whole number/],
    ["logicfrom=-1", /logicfrom wants a whole number/],
    ["room=rmNowhere", /no room called/],
    ["input=scripts/missing.txt", /input script/],
  ]) {
    const game = await open(b, server.url, "trace=console&fast=1&" + query);
    const text = await until(query, () => game.page.evaluate(() => window.pawplayFailure), 15000);
    assert.match(text, why, query);
    assert.equal(game.trace.length, 0, query + ": nothing ran");
    await game.page.close();
  }
});

test("the page is an app for the home screen: its manifest, icons from our art, full screen and landscape", async () => {
  const game = await open(b, server.url, "room=rmSelect&seed=1");
  await until("the offline copy", () => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === "activated";
  }), 30000);
  const cdp = await game.page.createCDPSession();
  const { errors, manifest } = await cdp.send("Page.getAppManifest");
  assert.deepEqual(errors, [], "Chromium reads the manifest without a complaint");
  assert.equal(manifest.name, "Pawplay");
  assert.equal(manifest.display, "kFullscreen");
  assert.equal(manifest.orientation, "LANDSCAPE");
  // What Chromium asks of an app to install: none of its checks fails.
  assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
  const listed = JSON.parse(await game.page.evaluate(() => fetch("manifest.webmanifest").then((r) => r.text()))).icons;
  const pngs = listed.filter((i) => i.type === "image/png").map((i) => [i.src, i.sizes, i.purpose]);
  assert.deepEqual(pngs, [["icon-192.png", "192x192", "any"], ["icon-512.png", "512x512", "any"],
    ["icon-maskable-512.png", "512x512", "maskable"]]);
  for (const [src, sizes, purpose] of pngs) {
    const bytes = await game.page.evaluate((src) => fetch(src).then((r) => r.arrayBuffer())
      .then((a) => [...new Uint8Array(a)]), src);
    const img = decodePng(Buffer.from(bytes));
    assert.equal(`${img.width}x${img.height}`, sizes, src);
    const px = (x, y) => [...img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 4)];
    const c = img.width / 2;
    // The cat's face is in the middle: its dark outline and orange fur.
    let outline = 0, fur = 0;
    for (let y = 0; y < img.height; y += 2)
      for (let x = 0; x < img.width; x += 2) {
        const [r, g, bl, a] = px(x, y);
        if (a > 200 && r < 80 && g < 60 && bl < 50) ++outline;
        if (a > 200 && r > 200 && g > 120 && g < 190 && bl < 100) ++fur;
      }
    assert.ok(outline > 0.01 * img.width * img.height / 4 && fur > 0.05 * img.width * img.height / 4, src);
    if (purpose === "maskable") {
      // A tablet may cut it to any shape that holds the middle circle (80 %
      // of the side across): outside it, the plain opaque background alone.
      let stray = 0;
      for (let y = 0; y < img.height; ++y)
        for (let x = 0; x < img.width; ++x) {
          const p = px(x, y);
          if (p[3] !== 255) ++stray;
          else if (Math.hypot(x + 0.5 - c, y + 0.5 - c) > 0.4 * img.width &&
            Math.max(Math.abs(p[0] - 0xff), Math.abs(p[1] - 0xe7), Math.abs(p[2] - 0xc2)) > 8) ++stray;
        }
      assert.equal(stray, 0, "nothing but background outside the safe circle, and no see-through pixel");
    } else {
      // The rounded square's corners are see-through.
      assert.equal(px(1, 1)[3], 0, src + ": a see-through corner");
    }
  }
  assert.deepEqual(game.errors, []);
  await game.page.close();
});
