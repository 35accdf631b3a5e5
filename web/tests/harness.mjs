// What the browser tests share: the built page served from 127.0.0.1, Debian's
// Chromium driven headless through puppeteer-core, the trace read from the
// console, and screenshots decoded to pixels.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = process.env.PAWPLAY_WEB_SITE || path.join(root, "build/web");
export const shots = path.join(root, "build/web-tests");
// The native program the browser is held against, and why its tests skip without it.
export const native = process.env.PAWPLAY_NATIVE || path.join(root, "build/release/pawplay");
export const noNative = !fs.existsSync(native) && `no native program at ${native}`;

// Serves the site and, beside it, the test's own input scripts under /scripts/.
export async function serve() {
  const dir = fs.mkdtempSync(path.join(fs.realpathSync("/tmp"), "pawplay-web-"));
  fs.cpSync(site, dir, { recursive: true });
  fs.mkdirSync(path.join(dir, "scripts"));
  const child = spawn(process.execPath, [path.join(root, "web/serve.mjs"), "--port", "0", dir], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/serving (\S+)/);
      if (m) resolve(m[1]);
    });
    child.on("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
  return {
    url,
    dir,
    script(name, text) {
      fs.writeFileSync(path.join(dir, "scripts", name), text);
      return "scripts/" + name;
    },
    close() {
      child.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// `args` go on Chromium's command line after the tests' own; `executablePath`
// starts another program in its place (a wrapper that pins it to cores).
export async function browser({ args: extra = [], executablePath = null } = {}) {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
    "--window-size=1024,768", "--hide-scrollbars", "--mute-audio",
    // No page of a test reaches past this machine (the store page the rating
    // prompt opens, say): every name but the local server's fails to resolve.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: executablePath || process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [...args, ...extra],
    defaultViewport: { width: 1024, height: 768 },
  });
}

// A page of the game with its console collected: `trace` holds every trace
// line (parsed), `lines` the raw trace lines, `errors` what the page reported.
// With `fresh`, in a browser context of its own: storage as on a first visit.
// `setup(page)` runs before the page loads (to watch what the page calls).
export async function open(b, url, query = "", { fresh = false, setup = null } = {}) {
  const context = fresh ? await b.createBrowserContext() : null;
  const page = await (context || b).newPage();
  if (setup) await setup(page);
  const game = {
    page, trace: [], lines: [], errors: [], logs: [],
    async close() {
      await page.close();
      await context?.close();
    },
  };
  page.on("console", (m) => {
    const text = m.text();
    game.logs.push(text);
    if (text.startsWith("{\"frame\"")) {
      game.lines.push(text);
      game.trace.push(JSON.parse(text));
    } else if (m.type() === "error" && !text.startsWith("Failed to load resource")) {
      game.errors.push(text);
    }
  });
  page.on("pageerror", (e) => game.errors.push(String(e)));
  page.on("response", (r) => {
    if (r.status() >= 400) game.errors.push(r.status() + " " + r.url());
  });
  await page.goto(url + (query ? "?" + query : ""));
  return game;
}

export async function until(what, test, ms = 20000) {
  const start = Date.now();
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() - start > ms) throw new Error("waited " + ms + " ms for " + what);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// A PNG as RGBA pixels: enough of the format for screenshots (8-bit RGB or
// RGBA, not interlaced).
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString("ascii", pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0)
        throw new Error("a PNG these tests cannot read");
    } else if (kind === "IDAT") data.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * bpp];
      out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, data: out };
}

// How many of a picture's pixels are not near black, as a fraction.
export function litFraction(img) {
  let lit = 0;
  for (let i = 0; i < img.data.length; i += 4)
    if (img.data[i] + img.data[i + 1] + img.data[i + 2] > 60) ++lit;
  return lit / (img.width * img.height);
}

export async function screenshot(game, name) {
  fs.mkdirSync(shots, { recursive: true });
  const file = path.join(shots, name);
  const buf = Buffer.from(await game.page.screenshot({ type: "png" }));
  fs.writeFileSync(file, buf);
  return decodePng(buf);
}

// The save folder as the browser keeps it: the game's file system in
// IndexedDB (database "/save", store "FILE_DATA", one record a file keyed by
// its path). These run on a page of the same origin that is not the game, so
// that no game writes while a test reads or writes the stored bytes.
export async function blankPage(b, server, { fresh = true } = {}) {
  server.script("blank.html", "<!doctype html><title>blank</title>");
  const context = fresh ? await b.createBrowserContext() : null;
  const page = await (context || b).newPage();
  await page.goto(server.url + "scripts/blank.html");
  return { page, context, async close() { await page.close(); await context?.close(); } };
}

// Writes each named file's bytes into the stored save folder, as the game
// itself stores them, replacing what was there.
export async function writeStoredSaves(page, files) {
  const records = Object.entries(files).map(([name, bytes]) => [name, [...Buffer.from(bytes)]]);
  await page.evaluate((records) => new Promise((resolve, reject) => {
    const req = indexedDB.open("/save", 21);
    req.onupgradeneeded = () => {
      const store = req.result.objectStoreNames.contains("FILE_DATA")
        ? req.transaction.objectStore("FILE_DATA") : req.result.createObjectStore("FILE_DATA");
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", { unique: false });
    };
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction(["FILE_DATA"], "readwrite");
      const store = tx.objectStore("FILE_DATA");
      store.clear();
      for (const [name, bytes] of records)
        store.put({ timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(bytes) }, "/save/" + name);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), records);
}

// The stored save folder: file name to its bytes.
export async function readStoredSaves(page) {
  const records = await page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open("/save");
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) { db.close(); resolve([]); return; }
      const out = [];
      const tx = db.transaction(["FILE_DATA"], "readonly");
      tx.objectStore("FILE_DATA").openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        if (c.value.contents) out.push([c.key, [...c.value.contents]]);
        c.continue();
      };
      tx.oncomplete = () => { db.close(); resolve(out); };
    };
  }));
  return Object.fromEntries(records.map(([k, v]) => [k.replace(/^\/save\//, ""), Buffer.from(v)]));
}
