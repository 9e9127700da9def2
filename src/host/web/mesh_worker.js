// The page's mesh converter, off the page's own thread: a large mesh takes
// seconds to read and convert, and the emulated PC keeps running meanwhile.
// Started with the first mesh file; each message is one mesh file with the
// files dropped beside it, and the answer is the model file or the reason
// there is none.
"use strict";

importScripts("assimpjs.js", "korvantise-convert.js", "mesh_reader.js");

var modules = Promise.all([self.assimpjs(), self.korvantiseConverter()]);

self.onmessage = function (event) {
  var job = event.data;  // { id, files: [{ name, bytes }], options }
  modules.then(function (ready) {
    var made = self.korvantiseMeshReader.convertMesh(ready[0], ready[1], job.files, job.options);
    self.postMessage({ id: job.id, text: made.text, message: made.message });
  }).catch(function (error) {
    self.postMessage({ id: job.id, error: error && error.message ? error.message : String(error) });
  });
};
