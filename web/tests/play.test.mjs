// Real touches, saves and the offline copy, in the browser.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { serve, browser, open, until, screenshot, blankPage, writeStoredSaves } from "./harness.mjs";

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
  const game = await open(b, server.url, "trace=console&room=rmSelect&seed=2");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  // What the browser would do with the gestures, were they let through: a
  // menu, a selection, a drag, a double-tap zoom, each counted and whether
  // the page stopped it.
  await game.page.evaluate(() => {
    window.seen = [];
    for (const type of ["contextmenu", "selectstart", "dragstart", "dblclick"])
      window.addEventListener(type, (e) => window.seen.push([type, e.defaultPrevented]));
  });
  await touch(game, "touchStart", [[0, 500, 700]]);
  await pause(1200);
  await touch(game, "touchEnd", []);
  await touch(game, "touchStart", [[0, 400, 400], [1, 600, 400]]);
  for (let i = 1; i <= 10; ++i) {
    await touch(game, "touchMove", [[0, 400 - 20 * i, 400], [1, 600 + 20 * i, 400]]);
    await pause(20);
  }
  await touch(game, "touchEnd", []);
  // Only the game saw those paws, and none of them was on an icon.
  assert.deepEqual(rooms(game), ["rmSelect"]);
  // The browser's own pinch and double tap, as it makes them from touches
  // (the game takes their touches too: they may open a game).
  await game.cdp.send("Input.synthesizePinchGesture", { x: 512, y: 384, scaleFactor: 2.5, gestureSourceType: "touch" });
  await game.cdp.send("Input.synthesizeTapGesture", { x: 1010, y: 760, tapCount: 2, gestureSourceType: "touch" });
  await pause(300);
  const view = await game.page.evaluate(() => ({
    scale: visualViewport.scale, x: scrollX, y: scrollY, offsetX: visualViewport.offsetLeft,
    offsetY: visualViewport.offsetTop, selected: String(getSelection()),
    unstopped: window.seen.filter(([, stopped]) => !stopped),
  }));
  assert.deepEqual(view, { scale: 1, x: 0, y: 0, offsetX: 0, offsetY: 0, selected: "", unstopped: [] });
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test("a touch counts once: the mouse events a browser makes up from it are not a second tap", async () => {
  // Each tap on a sound-board button stops every sound and plays the button's.
  const game = await open(b, server.url, "trace=console&room=rmSoundMenu&seed=2");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await game.page.evaluate(() => {
    window.mice = 0;
    for (const type of ["mousedown", "mouseup", "click"])
      document.addEventListener(type, () => ++window.mice, true);
  });
  const taps = () => game.trace.filter((e) => e.event === "sound" && e.action === "stop_all" && e.frame > 0).length;
  for (const expected of [1, 2]) {
    await touch(game, "touchStart", [[0, 232, 295]]);
    await pause(120);
    await touch(game, "touchEnd", []);
    await pause(600); // time for any made-up mouse events and the frames after them
    assert.equal(taps(), expected, "one tap per touch");
  }
  assert.equal(await game.page.evaluate(() => window.mice), 0, "the page made no mouse events of the touches");
  // The mouse is touch point 0, a tap of its own.
  await game.page.mouse.move(512, 295);
  await game.page.mouse.down();
  await pause(120);
  await game.page.mouse.up();
  await until("the mouse's tap", () => taps() === 3, 3000);
  await pause(400);
  assert.equal(taps(), 3);
  await game.page.close();
});

test("the keys O and P are the third and fourth players' corner keys in whack-the-gnome", async () => {
  const game = await open(b, server.url, "trace=console&text=1&room=rmGameSelect&seed=3");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  const click = async (x, y) => {
    await game.page.mouse.move(x, y);
    await game.page.mouse.down();
    await pause(100);
    await game.page.mouse.up();
  };
  // Whack-the-gnome, then four players.
  await click(724, 410);
  await until("the player count", () => rooms(game).includes("rmHandMenu"), 3000);
  await click(802, 400);
  await until("the lawn", () => rooms(game).includes("rmHandGrab"), 3000);
  const start = game.trace.find((e) => e.event === "room" && e.room === "rmHandGrab").frame;
  // The four readouts start at 0.
  const readouts = () => {
    const last = new Map();
    for (const e of game.trace) if (e.event === "text" && e.frame > start) last.set(`${e.x},${e.y}`, e.text);
    return last;
  };
  await until("four readouts", () => readouts().size === 4, 3000);
  const changed = [];
  let seen = 0;
  for (const key of ["o", "p"]) {
    // A target comes up every two to four seconds: the first key pressed on
    // it scores 1 on a gnome, -2 on a bomb.
    const target = await until("a target", () => {
      const t = game.trace.slice(seen).find((e) => e.event === "create" && (e.kind === "objGnome" || e.kind === "objBomb"));
      return t && game.trace.indexOf(t) + 1;
    }, 10000);
    seen = target;
    const before = new Map(readouts());
    await game.page.keyboard.down(key);
    await pause(100);
    await game.page.keyboard.up(key);
    const kind = game.trace[target - 1].kind;
    const score = kind === "objGnome" ? "1" : "-2";
    const moved = await until(key + " scoring", () => {
      const now = readouts();
      const diff = [...now].filter(([at, text]) => before.get(at) !== text);
      return diff.length ? diff : null;
    }, 3000);
    assert.equal(moved.length, 1, key + " moved one readout");
    assert.equal(moved[0][1], score, `${key} on ${kind}`);
    changed.push(moved[0][0]);
  }
  assert.notEqual(changed[0], changed[1], "O and P are two players");
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test("the rating prompt opens the store page in a new tab the game does not hold", async () => {
  // The eighth launch asks for a rating: a tap on the prompt opens the store.
  const blank = await blankPage(b, server);
  await writeStoredSaves(blank.page, { "game.ini": "[rating]\nrating = 7\n" });
  const tap = server.script("rate.txt", "# the prompt, once it has slid in\n200 down 0 940 70\n202 up 0\n");
  // Each window.open the page makes, and whether it handed back a window.
  const watch = (page) => page.evaluateOnNewDocument(() => {
    const real = window.open.bind(window);
    window.opened = [];
    window.open = (...args) => {
      const w = real(...args);
      window.opened.push({ args, handle: w !== null });
      return w;
    };
  });
  const game = await open(blank.context, server.url, `trace=console&fast=1&seed=3&frames=300&input=${tap}&offline=0`,
    { setup: watch });
  // The store address of the default settings.
  const tab = await blank.context.waitForTarget((t) => t.url() === "https://example.com/pawplay", { timeout: 30000 });
  // The new tab is in front; the game's tab, behind it, waits for its
  // animation frames until it is shown again, as on a tablet.
  await game.page.bringToFront();
  await until("the end of the run", () => game.trace.some((e) => e.event === "end"), 30000);
  const url = game.trace.find((e) => e.event === "url");
  assert.equal(url?.frame, 202);
  assert.equal(tab.type(), "page");
  // noopener: the new tab cannot reach the game, and the game holds no handle on it.
  assert.deepEqual(await game.page.evaluate(() => window.opened),
    [{ args: ["https://example.com/pawplay", "_blank", "noopener"], handle: false }]);
  assert.equal(url.url, tab.url());
  // The game ran on to its last frame, and remembers the visit.
  assert.equal(game.trace.at(-1).frame, 300);
  assert.ok(game.trace.some((e) => e.event === "ini" && e.key === "done" && e.value === 1));
  // Ads keep the desktop's facade: the request is traced and the game goes on.
  assert.deepEqual(game.trace.filter((e) => e.event === "ad").map(({ frame, action }) => [frame, action]), [[0, "init"]]);
  await (await tab.page())?.close();
  await game.close();
  await blank.close();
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

test("a new build served replaces the offline copy", async () => {
  const ready = (game) => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === "activated" && !!navigator.serviceWorker.controller;
  });
  // A server and a browser of its own: its files are changed under it, and
  // the other tests' workers are not about.
  const own = await serve();
  const ownBrowser = await browser();
  const game = await open(ownBrowser, own.url, "room=rmSelect&seed=4", { fresh: true });
  await until("the offline copy", () => ready(game), 30000);
  const page = () => game.page.evaluate(() => fetch("./").then((r) => r.text()));
  assert.match(await page(), /<title>Pawplay<\/title>/);
  // A new build: another page and another worker name.
  const index = path.join(own.dir, "index.html"), worker = path.join(own.dir, "sw.js");
  const oldIndex = fs.readFileSync(index, "utf8"), oldWorker = fs.readFileSync(worker, "utf8");
  try {
    fs.writeFileSync(index, oldIndex.replace("<title>Pawplay</title>", "<title>Pawplay, new</title>"));
    fs.writeFileSync(worker, oldWorker.replace(/const BUILD = "pawplay-[^"]*"/, 'const BUILD = "pawplay-next"'));
    // The page asks for a new build at each load: this reload finds one. The
    // new worker installs, fetches the new files, takes the page over and
    // drops the old files; the test waits on those steps, not on a clock.
    await game.page.evaluateOnNewDocument(() => {
      window.taken = new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    });
    await game.page.reload();
    const taken = await game.page.evaluate(() => Promise.race([
      window.taken.then(() => navigator.serviceWorker.controller.state),
      new Promise((resolve) => setTimeout(() => resolve("no new worker in 20 s"), 20000))]));
    assert.ok(["activating", "activated"].includes(taken), taken);
    await game.page.evaluate(() => navigator.serviceWorker.controller.state === "activated" || new Promise((resolve) =>
      navigator.serviceWorker.controller.addEventListener("statechange", (e) => e.target.state === "activated" && resolve())));
    assert.deepEqual(await game.page.evaluate(() => caches.keys()), ["pawplay-next"], "the old build's files dropped");
    assert.match(await page(), /<title>Pawplay, new<\/title>/);
    await game.page.setOfflineMode(true);
    assert.match(await page(), /<title>Pawplay, new<\/title>/, "kept for offline use");
    await game.page.setOfflineMode(false);
  } finally {
    await game.close();
    await ownBrowser.close();
    own.close();
  }
});

test("on a wide high-density screen the canvas is letterboxed at the screen's pixels, and a tap lands where it shows", async () => {
  const page = await b.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 2, hasTouch: true });
  const game = { page, trace: [] };
  page.on("console", (m) => m.text().startsWith("{\"frame\"") && game.trace.push(JSON.parse(m.text())));
  await page.goto(server.url + "?trace=console&room=rmSelect&seed=1");
  await until("the first frame", () => page.evaluate(() => window.pawplayFirstFrameMs));
  await until("the page's size", () => page.evaluate(() => canvas.width === 2560 && canvas.height === 1440));
  await pause(500);
  const img = await screenshot(game, "select-wide-2x.png");
  assert.equal(img.width, 2560);
  // 720 / 768 of the canvas: 960 pixels wide, 160 of black on each side (at twice the pixels).
  const at = (x, y) => img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 3);
  for (const x of [10, 300, 2260, 2550]) assert.deepEqual([...at(x, 720)], [0, 0, 0], `x ${x} is in the margin`);
  assert.ok(at(1280, 720).reduce((s, v) => s + v, 0) > 100, "the canvas is drawn in the middle");
  // The mouse-chase icon at (212, 250) on the canvas shows at (358.75, 234.375) on the page.
  await touch(game, "touchStart", [[0, 358.75, 234.375]]);
  await pause(150);
  await touch(game, "touchEnd", []);
  await until("the mouse-chase menu", () => rooms(game).includes("rmGame1menu"), 5000);
  await page.close();
});

test("Escape held for a second leaves a cat game", async () => {
  const game = await open(b, server.url, "trace=console&room=rmGame1&seed=5");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await game.page.keyboard.down("Escape");
  await pause(400);
  assert.deepEqual(rooms(game), ["rmGame1"], "a short press does nothing");
  await until("the select screen", () => rooms(game).includes("rmSelect"), 3000);
  await game.page.keyboard.up("Escape");
  await game.page.close();
});

test("the keys U and I are the first two players' corner keys in cat football", async () => {
  const game = await open(b, server.url, "trace=console&room=rmFootball&seed=2");
  await until("the first frame", () => game.page.evaluate(() => window.pawplayFirstFrameMs));
  await pause(1200); // the kick-off
  const sounds = (name, action) => game.trace.filter((e) => e.event === "sound" && e.sound === name && e.action === action);
  // Player one's cat runs while U is held, player two's while I is.
  for (const [key, run] of [["u", "sfxRun2"], ["i", "sfxRun1"]]) {
    await game.page.keyboard.down(key);
    await until(run + " playing", () => sounds(run, "play").length === 1, 3000);
    await pause(200);
    await game.page.keyboard.up(key);
    await until(run + " stopped", () => sounds(run, "stop").length === 1, 3000);
  }
  assert.deepEqual(game.errors, []);
  await game.page.close();
});
