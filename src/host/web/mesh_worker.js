// The page's mesh converter, off the page's own thread: a large mesh takes
// seconds to read and convert, and the emulated PC keeps running meanwhile.
// Started with the first mesh file; each message is one mesh file with the
// files dropped beside it, and the answer is the model file or the reason
// there is none.  STL, PLY and OBJ are read by the converter itself; the general
// reader is loaded with the first file of another format.
"use strict";

importScripts("korvantise-convert.js", "mesh_reader.js");

var converter = self.korvantiseConverter();
var assimp = null;

// The general mesh reader (Assimp compiled to WebAssembly), loaded only for
// a file the converter's own readers (STL, PLY, OBJ) leave to it.
function assimpModule() {
  if (!assimp) {
    importScripts("assimpjs.js");
    assimp = self.assimpjs();
  }
  return assimp;
}

self.onmessage = function (event) {
  var job = event.data;  // { id, files: [{ name, bytes }], options }
  var reader = self.korvantiseMeshReader;
  converter.then(function (ready) {
    var own = reader.convertOwnFormat(ready, job.files, job.options);
    if (own) return own;
    return assimpModule().then(function (general) { return reader.convertMesh(general, ready, job.files, job.options); });
  }).then(function (made) {
    self.postMessage({ id: job.id, text: made.text, message: made.message });
  }).catch(function (error) {
    self.postMessage({ id: job.id, error: error && error.message ? error.message : String(error) });
  });
};
