// The functions the module imports from the package's JavaScript (the
// build's two notifications and the reading of a streamed word list,
// web/src/engine.js gives them), declared for Emscripten's check at link
// time: any other symbol missing fails the link.
mergeInto(LibraryManager.library, {
  status: function () {},
  progress: function () {},
  read: function () {},
});
