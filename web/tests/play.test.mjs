// Real touches, saves and the offline copy, in the browser.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, browser, open, until, screenshot } from "./harness.mjs";

let server, b;
before(async () => {
  server = await serve();
  b = await browser();
});
after(async () => {
  await b?.close();
  server?.close();
});

const rooms = (game) => game.trace.filter((e) => e.event === "room").map((e) => e.room);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Real touch events through the DevTools protocol: every point still down is
// listed in each event.
async function touch(game, type, points) {
  game.cdp ??= await game.page.createCDPSession();
  await game.cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

test("two fingers put down together leave a cat game; one finger alone does not", async () => {
  const game = await open(b, server.url, "trace=console&room=rmGame1&seed=5");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  // One finger holds the home picture for a while: the game stays.
  await touch(game, "touchStart", [[0, 32, 736]]);
  await pause(700);
  assert.deepEqual(rooms(game), ["rmGame1"]);
  await screenshot(game, "cat-game-hold.png");
  // A second finger on the bottom-right corner: back to the select screen.
  await touch(game, "touchStart", [[0, 32, 736], [1, 942, 686]]);
  await until("the select screen", () => rooms(game).includes("rmSelect"), 5000);
  await touch(game, "touchEnd", []);
  assert.deepEqual(rooms(game), ["rmGame1", "rmSelect"]);
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test("a long press and a pinch leave the page as it was", async () => {
  const game = await open(b, server.url, "room=rmSelect&seed=2");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await touch(game, "touchStart", [[0, 500, 700]]);
  await pause(1200);
  await touch(game, "touchEnd", []);
  await touch(game, "touchStart", [[0, 400, 400], [1, 600, 400]]);
  for (let i = 1; i <= 10; ++i) {
    await touch(game, "touchMove", [[0, 400 - 20 * i, 400], [1, 600 + 20 * i, 400]]);
    await pause(20);
  }
  await touch(game, "touchEnd", []);
  const view = await game.page.evaluate(() => ({
    scale: visualViewport.scale, x: scrollX, y: scrollY,
    selected: String(getSelection()),
  }));
  assert.deepEqual(view, { scale: 1, x: 0, y: 0, selected: "" });
  await game.page.close();
});

test("the launch counter counts page loads and survives a reload", async () => {
  const game = await open(b, server.url, "trace=console&seed=1");
  const launch = (g) => g.trace.find((e) => e.event === "ini" && e.key === "rating");
  await until("the launch count", () => launch(game));
  assert.equal(launch(game).value, 1);
  // Reloads a third of a second apart, several within one second: the
  // folder's file times count whole seconds, so only its bytes show a save.
  await pause(300);
  for (const expected of [2, 3, 4, 5]) {
    game.trace.length = 0;
    await game.page.reload();
    await until("the launch count", () => launch(game));
    assert.equal(launch(game).value, expected);
    await pause(300);
  }
  await game.page.close();
});

test("once visited, the game starts with the network off", async () => {
  const game = await open(b, server.url, "trace=console&room=rmSelect&seed=4");
  await until("the offline copy", () => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === "activated";
  }), 30000);
  await game.page.setOfflineMode(true);
  game.trace.length = 0;
  await game.page.reload();
  await until("the first frame offline", () => game.page.evaluate(() => window.pawplayFirstFrameMs), 15000);
  assert.equal(game.trace[0].room, "rmSelect");
  await game.page.setOfflineMode(false);
  await game.page.close();
});
