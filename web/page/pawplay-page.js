// The page around the game: the query parameters as the game's options, the
// saves kept in the browser's storage (IndexedDB), sound started by the first
// touch or key, and a page that keeps paws and hands on the game alone.
//
// Query parameters: seed=N, frames=N, room=NAME, input=FILE (an input script
// served beside the page), trace=console (each trace line to the console as
// the native trace file holds it), text=1 (text events too), fast=1 (frames
// as fast as the page can step them).
"use strict";

(function () {
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const name of ["room", "seed", "frames"])
    if (query.has(name)) args.push("--" + name, query.get(name));
  if (query.get("trace") === "console") args.push("--trace");
  if (query.get("text") === "1") args.push("--trace-text");
  if (query.get("fast") === "1") args.push("--fast");
  const input = query.get("input");
  if (input) args.push("--input", "/input.txt");

  const message = document.getElementById("message");
  const canvas = document.getElementById("canvas");
  const stop = (e) => e.preventDefault();
  for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart", "dblclick"])
    document.addEventListener(type, stop, { passive: false });
  // A second finger's pinch or a long press must not reach the browser.
  document.addEventListener("touchmove", stop, { passive: false });

  let syncing = false;
  let again = false;
  function save() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("pawplay: the saves could not be stored: " + err);
      else window.pawplaySavesStored = (window.pawplaySavesStored || 0) + 1;
      if (again) { again = false; save(); }
    });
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
      FS.mkdir("/save");
      FS.mount(IDBFS, {}, "/save");
      addRunDependency("saves");
      FS.syncfs(true, (err) => {
        if (err) console.warn("pawplay: the saves could not be read: " + err);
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
    // A fast run's frames not drawn: how many, and their logic in all and per frame.
    pawplayEnded(frames, logicMs, logicFrames) {
      window.pawplayEndedFrames = frames;
      window.pawplayLogicFrames = logicFrames;
      window.pawplayLogicTotalMs = logicMs;
      window.pawplayLogicMs = logicFrames > 0 ? logicMs / logicFrames : 0;
    },
    // With a "times" array on the window, each frame shown adds its moment.
    pawplayPresented() { if (window.pawplayFrameTimes) window.pawplayFrameTimes.push(performance.now()); },
    pawplayFailed(text) { message.textContent = text; window.pawplayFailure = text; },
  };
  addEventListener("pagehide", save);
  // Offline once visited: the worker keeps every file of the game.
  if ("serviceWorker" in navigator && query.get("offline") !== "0")
    navigator.serviceWorker.register("sw.js")
      // Asks at every load whether a new build is served, not only when the browser thinks of it.
      .then((reg) => reg.update())
      .catch((err) => console.warn("pawplay: no offline copy: " + err));
  document.addEventListener("visibilitychange", () => { if (document.hidden) save(); });
})();
