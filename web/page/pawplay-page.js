// The page around the game: the query parameters as the game's options, the
// saves kept in the browser's storage (IndexedDB), sound started by the first
// touch or key, and a page that keeps paws and hands on the game alone.
//
// Query parameters: seed=N, frames=N, room=NAME, input=FILE (an input script
// served beside the page), trace=console (each trace line to the console as
// the native trace file holds it), text=1 (text events too), fast=1 (frames
// as fast as the page can step them), logicfrom=N (a fast run times the logic
// of its frames from frame N on only).
"use strict";

(function () {
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const name of ["room", "seed", "frames"])
    if (query.has(name)) args.push("--" + name, query.get(name));
  if (query.get("trace") === "console") args.push("--trace");
  if (query.get("text") === "1") args.push("--trace-text");
  if (query.get("fast") === "1") args.push("--fast");
  if (query.has("logicfrom")) args.push("--logic-from", query.get("logicfrom"));
  const input = query.get("input");
  if (input) args.push("--input", "/input.txt");

  const message = document.getElementById("message");
  const canvas = document.getElementById("canvas");
  const stop = (e) => e.preventDefault();
  for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart", "dblclick"])
    document.addEventListener(type, stop, { passive: false });
  // A second finger's pinch or a long press must not reach the browser.
  document.addEventListener("touchmove", stop, { passive: false });

  // A save goes to the browser's storage in the moment it is made: one
  // transaction, made and committed in the same task as the save, holds the
  // whole folder, so that a reload or a closed tab right after it keeps it.
  // (The file system's own sync first reads the stored list and writes only
  // after that answer: a reload in between lost the save.) Each save is a
  // transaction of its own; the browser runs them in the order they are made.
  // Nothing is written when the page goes away: what the game saved is stored
  // already, and a copy written then could go over another tab's newer save.
  const saveDir = "/save";
  let stored = new Set(); // the paths the browser's storage holds
  function save() {
    const db = IDBFS.dbs[saveDir];
    if (!db) return; // the saves were never read: nothing is written over them
    const files = new Map();
    for (const name of FS.readdir(saveDir)) {
      const file = saveDir + "/" + name;
      const st = FS.stat(file);
      if (FS.isFile(st.mode))
        files.set(file, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(file) });
    }
    let tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      for (const [file, entry] of files) store.put(entry, file);
      for (const file of stored) if (!files.has(file)) store.delete(file);
      if (tx.commit) tx.commit();
    } catch (err) {
      console.warn("pawplay: the saves could not be stored: " + err);
      return;
    }
    stored = new Set(files.keys());
    tx.oncomplete = () => { window.pawplaySavesStored = (window.pawplaySavesStored || 0) + 1; };
    tx.onerror = (e) => {
      console.warn("pawplay: the saves could not be stored: " + tx.error);
      e.preventDefault();
    };
  }

  let audioStarted = false;
  function startAudio() {
    const ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (ctx && ctx.state !== "running") ctx.resume();
    if (ctx) audioStarted = true;
    if (audioStarted) {
      for (const type of ["pointerdown", "touchstart", "keydown"])
        document.removeEventListener(type, startAudio, true);
    }
  }
  for (const type of ["pointerdown", "touchstart", "keydown"])
    document.addEventListener(type, startAudio, true);

  window.Module = {
    canvas,
    arguments: args,
    preRun: [function () {
      FS.mkdir(saveDir);
      FS.mount(IDBFS, {}, saveDir);
      addRunDependency("saves");
      FS.syncfs(true, (err) => {
        if (err) console.warn("pawplay: the saves could not be read: " + err);
        for (const name of FS.readdir(saveDir))
          if (FS.isFile(FS.stat(saveDir + "/" + name).mode)) stored.add(saveDir + "/" + name);
        removeRunDependency("saves");
      });
      if (input) {
        addRunDependency("input");
        fetch(input).then((r) => {
          if (!r.ok) throw new Error(r.status + " " + r.statusText);
          return r.text();
        }).then((text) => {
          FS.writeFile("/input.txt", text);
          removeRunDependency("input");
        }).catch((err) => {
          // The game does not start without the script it was asked to play.
          const text = "cannot load the input script " + input + ": " + err.message;
          console.error("pawplay: " + text);
          window.Module.pawplayFailed(text);
        });
      }
    }],
    pawplayFirstFrame() {
      message.remove();
      window.pawplayFirstFrameMs = performance.now();
      // The canvas takes the page's size and pixel ratio.
      window.dispatchEvent(new Event("resize"));
    },
    pawplaySaved: save,
    // A fast run's frames not drawn: how many, and their logic in all and per
    // frame, and by stretches of frames ("K:MS:N ...", as the native --stats prints).
    pawplayEnded(frames, logicMs, logicFrames, stretches) {
      window.pawplayEndedFrames = frames;
      window.pawplayLogicStretches = stretches;
      window.pawplayLogicFrames = logicFrames;
      window.pawplayLogicTotalMs = logicMs;
      window.pawplayLogicMs = logicFrames > 0 ? logicMs / logicFrames : 0;
    },
    // With a "times" array on the window, each frame shown adds its moment.
    pawplayPresented() { if (window.pawplayFrameTimes) window.pawplayFrameTimes.push(performance.now()); },
    pawplayFailed(text) { message.textContent = text; window.pawplayFailure = text; },
  };
  // Offline once visited: the worker keeps every file of the game.
  if ("serviceWorker" in navigator && query.get("offline") !== "0")
    navigator.serviceWorker.register("sw.js")
      // Asks at every load whether a new build is served, not only when the browser thinks of it.
      .then((reg) => reg.update())
      .catch((err) => console.warn("pawplay: no offline copy: " + err));
})();
