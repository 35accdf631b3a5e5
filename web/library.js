// JavaScript the game's WebAssembly links against. SDL's own JavaScript for
// audio and timers calls these emscripten helpers without asking for them.
mergeInto(LibraryManager.library, {
  pawplay_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  pawplay_sdl_helpers: function () {},
});
