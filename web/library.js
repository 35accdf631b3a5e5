// JavaScript the game's WebAssembly links against. SDL's own JavaScript for
// audio and timers calls these emscripten helpers without asking for them.
mergeInto(LibraryManager.library, {
  pawplay_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  pawplay_sdl_helpers: function () {},

  // SDL asks whether the canvas texture's framebuffer is complete each time it
  // draws into it, once a frame. In a browser that question waits for the
  // graphics process to finish all the work given it so far: 1.3 ms a frame
  // in headless Chromium, and up to 20 ms while the compositor was busy with
  // the frame before. A framebuffer found complete with a texture stays so
  // while that texture stays attached with the same storage, and SDL never
  // gives a texture new storage: the answer is kept until a framebuffer's
  // attachments change or the texture's storage is made anew or deleted.
  pawplay_keep_framebuffer_answers: function () {
    var gl = GLctx;
    if (!gl || gl.pawplayKeepsAnswers) return;
    gl.pawplayKeepsAnswers = true;
    var FB = gl.FRAMEBUFFER, COLOUR = gl.COLOR_ATTACHMENT0, TEX = gl.TEXTURE_2D;
    var real = {};
    ["bindFramebuffer", "framebufferTexture2D", "framebufferRenderbuffer", "checkFramebufferStatus",
      "deleteFramebuffer", "deleteTexture", "activeTexture", "bindTexture", "texImage2D",
      "texStorage2D", "copyTexImage2D", "compressedTexImage2D"].forEach(function (name) {
      if (gl[name]) real[name] = gl[name].bind(gl);
    });
    var bound = null; // the framebuffer drawn into
    var unit = gl.TEXTURE0; // the active texture unit
    var textures = new Map(); // unit -> its 2D texture
    var colour = new Map(); // framebuffer -> its colour texture
    var complete = new Map(); // framebuffer -> the texture it was found complete with
    function forgetTexture(t) {
      complete.forEach(function (tex, fb) { if (tex === t) complete.delete(fb); });
    }
    gl.bindFramebuffer = function (target, fb) {
      bound = target === FB ? fb : undefined;
      real.bindFramebuffer(target, fb);
    };
    gl.framebufferTexture2D = function (target, attachment, textarget, texture, level) {
      if (bound) {
        if (target === FB && attachment === COLOUR && textarget === TEX && level === 0) {
          colour.set(bound, texture);
          if (complete.get(bound) !== texture) complete.delete(bound);
        } else {
          colour.delete(bound);
          complete.delete(bound);
        }
      }
      real.framebufferTexture2D(target, attachment, textarget, texture, level);
    };
    gl.framebufferRenderbuffer = function () {
      if (bound) complete.delete(bound);
      real.framebufferRenderbuffer.apply(null, arguments);
    };
    gl.checkFramebufferStatus = function (target) {
      var known = target === FB && bound && colour.has(bound);
      if (known && complete.get(bound) === colour.get(bound)) return gl.FRAMEBUFFER_COMPLETE;
      var status = real.checkFramebufferStatus(target);
      if (known && status === gl.FRAMEBUFFER_COMPLETE) complete.set(bound, colour.get(bound));
      return status;
    };
    gl.deleteFramebuffer = function (fb) {
      complete.delete(fb);
      colour.delete(fb);
      if (bound === fb) bound = null;
      real.deleteFramebuffer(fb);
    };
    gl.deleteTexture = function (t) {
      forgetTexture(t);
      real.deleteTexture(t);
    };
    gl.activeTexture = function (u) {
      unit = u;
      real.activeTexture(u);
    };
    gl.bindTexture = function (target, t) {
      if (target === TEX) textures.set(unit, t);
      real.bindTexture(target, t);
    };
    // A texture given new storage may no longer make its framebuffer complete.
    ["texImage2D", "texStorage2D", "copyTexImage2D", "compressedTexImage2D"].forEach(function (name) {
      if (!real[name]) return;
      gl[name] = function (target) {
        if (target === TEX) forgetTexture(textures.get(unit));
        return real[name].apply(null, arguments);
      };
    });
    gl.canvas.addEventListener("webglcontextlost", function () {
      complete.clear();
      colour.clear();
    });
  },
});
