// The korvantise page around the canvas: putting pictures on it, capturing
// the pointer, the drop zone and file button that put model files on the DOS
// drive, the model an address asks for, the sample links, the screenshot,
// record and full-screen buttons, the status and message lines, and the service worker
// that lets the page start offline.  Emscripten places this script before its
// own loader, so `Module` is the program's.
"use strict";

var korvantise = {
  startedAt: performance.now(),
  firstPictureMs: null,  // from the script's start to the first picture on the canvas
  exitStatus: null,
  screenshots: 0,  // pictures and recordings saved, which number their files
  recording: null,  // the names of the last recording's files and their links' addresses
};
window.korvantise = korvantise;

(function () {
  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var statusLine = document.getElementById("status");
  var messageLine = document.getElementById("message");
  var dropZone = document.getElementById("drop");
  var fileInput = document.getElementById("files");

  // A message either says what became of something (refused or not), or
  // what the page is busy with until then.
  function showMessage(text, refused, working) {
    messageLine.textContent = text;
    messageLine.className = working ? "working" : refused ? "refused" : "";
  }
  korvantise.showMessage = showMessage;

  Module.korvPresent = function (rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // The pixels are read where the program left them, without a copy.
    context.putImageData(new ImageData(rgba, width, height), 0, 0);
    if (korvantise.firstPictureMs === null) korvantise.firstPictureMs = performance.now();
  };

  Module.korvCapturePointer = function (capture) {
    if (capture) {
      if (document.pointerLockElement !== canvas && canvas.requestPointerLock) {
        // Browsers grant it only soon after a click: the click on SHOW.
        try {
          var asked = canvas.requestPointerLock();
          if (asked && asked.catch) asked.catch(function () {});
        } catch (e) { /* the pointer stays free; motion over the canvas still turns the model */ }
      }
    } else if (document.pointerLockElement === canvas) {
      document.exitPointerLock();
    }
  };

  Module.korvShowStatus = function (text) { statusLine.textContent = text; };
  Module.onAbort = function (what) {
    statusLine.textContent = "The emulated PC could not start in this browser (" + what + ").";
  };

  Module.korvProgramEnded = function (status) {
    korvantise.exitStatus = status;
    statusLine.textContent = "The program has ended (exit status " + status + "). Reload the page to start it again.";
  };

  Module.korvDownloadPng = function (rgba, width, height) {
    var picture = document.createElement("canvas");
    picture.width = width;
    picture.height = height;
    picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    picture.toBlob(function (blob) {
      var link = document.createElement("a");
      korvantise.screenshots += 1;
      link.download = "korvantise-" + String(korvantise.screenshots).padStart(4, "0") + ".png";
      link.href = URL.createObjectURL(blob);
      link.click();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      showMessage("Saved the picture as " + link.download + ".", false);
    }, "image/png");
  };

  // A recording runs from the record button or Shift+F12 to the next; the
  // button says how long it has run.
  var recordButton = document.getElementById("record");
  var recordTimer = 0;
  function showRecording(startedAt) {
    clearInterval(recordTimer);
    recordTimer = 0;
    recordButton.textContent = "Record";
    if (startedAt === null) return;
    var tick = function () {
      var seconds = Math.floor((performance.now() - startedAt) / 1000);
      recordButton.textContent = "Stop recording " + Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
    };
    tick();
    recordTimer = setInterval(tick, 1000);
  }

  Module.korvRecordingStarted = function () {
    showRecording(performance.now());
    showMessage("Recording: the pictures as a GIF and the session as a script. Shift+F12 or the button stops it.",
                false, true);
  };

  // The recording's two files are offered as links, which stay until the
  // next recording: the GIF, and the script that replays it on the desktop.
  Module.korvOfferRecording = function (gif, script) {
    showRecording(null);
    korvantise.screenshots += 1;
    var stem = "korvantise-" + String(korvantise.screenshots).padStart(4, "0");
    if (korvantise.recording) {
      URL.revokeObjectURL(korvantise.recording.gifHref);
      URL.revokeObjectURL(korvantise.recording.scriptHref);
    }
    var link = function (name, blob, what) {
      var a = document.createElement("a");
      a.download = name;
      a.href = URL.createObjectURL(blob);
      a.textContent = name;
      a.title = what;
      return a;
    };
    var gifLink = link(stem + ".gif", new Blob([gif], { type: "image/gif" }), "the recording as an animated GIF");
    var scriptLink = link(stem + ".txt", new Blob([script], { type: "text/plain" }),
                          "the script that replays it: korvantise --render=OUT.gif --script=" + stem + ".txt MODEL");
    korvantise.recording = { gif: gifLink.download, script: scriptLink.download, gifHref: gifLink.href,
                             scriptHref: scriptLink.href };
    showMessage("", false);
    messageLine.append("Recorded: ", gifLink, " and its script ", scriptLink,
                       " (korvantise --render=OUT.gif --script=" + scriptLink.download + " replays it).");
  };

  Module.korvRecordingFailed = function (why) {
    showRecording(null);
    showMessage("The recording was not kept: " + why + ".", true);
  };

  // The program's functions are called directly: ccall would take them for
  // asynchronous ones while the program waits for input.
  function withText(text, use) {
    var size = Module.lengthBytesUTF8(text) + 1;
    var at = Module._malloc(size);
    Module.stringToUTF8(text, at, size);
    try { return use(at); } finally { Module._free(at); }
  }

  function addBytes(fileName, bytes) {
    var at = Module._malloc(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, at);
    var reply = withText(fileName, function (name) {
      return Module.UTF8ToString(Module._korv_add_file(name, at, bytes.length));
    });
    Module._free(at);
    return { text: reply, refused: reply.indexOf("is on the DOS drive") < 0 };
  }

  function addFile(file) {
    var refusal = withText(file.name, function (name) {
      return Module.UTF8ToString(Module._korv_check_file(name, file.size));
    });
    if (refusal) return Promise.resolve({ text: refusal, refused: true });
    return file.arrayBuffer().then(function (data) { return addBytes(file.name, new Uint8Array(data)); });
  }

  var DropKind = { model: 0, mesh: 1, tooLarge: 2, unusable: 3 };

  function dropKind(file) {
    return withText(file.name, function (name) { return Module._korv_drop_kind(name, file.size); });
  }

  // The mesh reader and the converter come with the first mesh file, so
  // that the page's first picture never waits for them, and work in a
  // thread of their own.
  var meshWorker = null;
  var conversions = {};  // by job number: the promise's resolve and reject
  var nextConversion = 1;
  function stopMeshWorker(why) {
    if (meshWorker) meshWorker.terminate();
    meshWorker = null;
    Object.keys(conversions).forEach(function (id) { conversions[id].reject(new Error(why)); });
    conversions = {};
  }
  function startMeshWorker() {
    meshWorker = new Worker("mesh_worker.js");
    meshWorker.onmessage = function (event) {
      var answer = event.data;
      var waiting = conversions[answer.id];
      delete conversions[answer.id];
      if (!waiting) return;
      if (answer.error) waiting.reject(new Error(answer.error));
      else waiting.resolve(answer);
    };
    meshWorker.onerror = function (event) {
      event.preventDefault();
      stopMeshWorker("the page's converter could not start (" + (event.message || "no reason given") + ")");
    };
  }
  function convertInWorker(files, options) {
    if (!meshWorker) startMeshWorker();
    var id = nextConversion++;
    return new Promise(function (resolve, reject) {
      conversions[id] = { resolve: resolve, reject: reject };
      meshWorker.postMessage({ id: id, files: files, options: options },
                             files.map(function (file) { return file.bytes.buffer; }));
    });
  }

  // The rows of the mesh options by name (korvShowMeshOptions).
  var meshRows = {};

  // The options of the desktop's converter, with its bounds and defaults.
  function conversionOptions() {
    var row = meshRows["--crease"];
    var crease = Number(document.getElementById("crease").value);
    return {
      creaseDegrees: isFinite(crease) ? Math.min(row.high, Math.max(row.low, crease)) : Number(row.default),
      allEdges: document.getElementById("all-edges").checked,
      color: Number(document.getElementById("colour").value) || 0,
      up: document.getElementById("up").value,
      front: document.getElementById("front").value,
    };
  }

  function readAll(files) {
    return Promise.all(files.map(function (file) {
      return file.arrayBuffer().then(function (data) { return { name: file.name, bytes: new Uint8Array(data) }; });
    }));
  }

  // files: [{ name, bytes }], the mesh file first; it goes on the drive as a
  // model file of its own name with the extension .3d.  The answer says what
  // became of it, and names the model file made (null when none).
  function convertMesh(files) {
    var started = performance.now();
    var meshName = files[0].name;
    showMessage("Converting \"" + meshName + "\"\u2026", false, true);
    return convertInWorker(files, conversionOptions()).then(function (made) {
      var name = withText(meshName, function (n) { return Module.UTF8ToString(Module._korv_converted_name(n)); });
      var reply = addBytes(name, new TextEncoder().encode(made.text));
      korvantise.lastConversion = { name: name, ms: performance.now() - started };
      return { text: made.message + "\n" + reply.text, refused: reply.refused, model: reply.refused ? null : name };
    }).catch(function (error) {
      return { text: "\"" + meshName + "\" cannot be converted: " + error.message, refused: true, model: null };
    });
  }

  // A mesh file, read with the files dropped beside it.
  function addMesh(mesh, companions) {
    return readAll([mesh].concat(companions)).then(convertMesh);
  }

  // Each file is judged on its own; the page shows what became of each.
  // Files dropped with a mesh file that are neither models nor meshes (a
  // glTF's .bin, an OBJ's .mtl, textures) go to the mesh reader with it.
  function addFiles(files) {
    var list = Array.prototype.slice.call(files || []);
    if (list.length === 0) return Promise.resolve();
    var kinds = list.map(dropKind);
    var meshes = list.filter(function (file, i) { return kinds[i] === DropKind.mesh; });
    var companions = meshes.length === 0 ? [] : list.filter(function (file, i) { return kinds[i] === DropKind.unusable; });
    var others = list.filter(function (file, i) { return kinds[i] !== DropKind.mesh && companions.indexOf(file) < 0; });
    var replies = others.map(addFile).concat(meshes.map(function (mesh) { return addMesh(mesh, companions); }));
    return Promise.all(replies).then(function (done) {
      showMessage(done.map(function (r) { return r.text; }).join("\n"), done.some(function (r) { return r.refused; }));
    });
  }
  korvantise.addFiles = addFiles;

  function hasFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, "Files") >= 0;
  }
  // The whole page takes a drop, so a file let go beside the zone is not
  // opened by the browser in place of the page.
  document.addEventListener("dragover", function (event) {
    if (!hasFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    dropZone.classList.add("over");
  });
  document.addEventListener("dragleave", function (event) {
    if (event.relatedTarget === null) dropZone.classList.remove("over");
  });
  document.addEventListener("drop", function (event) {
    if (!hasFiles(event)) return;
    event.preventDefault();
    dropZone.classList.remove("over");
    addFiles(event.dataTransfer.files);
  });
  fileInput.addEventListener("change", function () {
    addFiles(fileInput.files).then(function () { fileInput.value = ""; });
  });
  document.getElementById("shot").addEventListener("click", function () {
    if (Module._korv_save_picture) Module._korv_save_picture();
  });
  recordButton.addEventListener("click", function () {
    if (Module._korv_toggle_recording) Module._korv_toggle_recording();
  });

  // ?model=NAME opens the sample of that name when the drive has one;
  // otherwise NAME, like ?model=ADDRESS (with a slash or a colon in it), is
  // fetched from the page's own site before the program starts, and goes on
  // the drive as a dropped file would, with the files a mesh names beside it.
  // So a mesh put beside the page opens by its bare name.
  var asked = new URLSearchParams(window.location.search).get("model");
  var fetched = null;  // { name, bytes, companions } or { name, error }, of what was fetched

  // The files that a mesh names by a relative address: a glTF's buffers and
  // images, an OBJ's material libraries.  What a file holds is no proof of
  // anything, so these are fetched only from where the mesh came from.
  function namedFiles(name, bytes) {
    var text = new TextDecoder().decode(bytes.subarray(0, /\.gltf$/i.test(name) ? bytes.length : 65536));
    var uris = [];
    if (/\.gltf$/i.test(name)) {
      try {
        var gltf = JSON.parse(text);
        [].concat(gltf.buffers || [], gltf.images || []).forEach(function (item) {
          if (item && typeof item.uri === "string") uris.push(item.uri);
        });
      } catch (e) { /* the reader says what is wrong with it */ }
    } else if (/\.obj$/i.test(name)) {
      text.replace(/^mtllib[ \t]+([^\r\n]+)/gm, function (line, library) { uris.push(library.trim()); });
    }
    return uris.filter(function (uri) { return uri !== "" && !/^data:/i.test(uri); });
  }

  // Each named file that can be fetched, as { name, bytes }; those that
  // cannot are left out, and the reader then says which one it misses.
  function fetchNamedFiles(meshUrl, uris) {
    return Promise.all(uris.map(function (uri) {
      var url;
      try { url = new URL(uri, meshUrl); } catch (e) { return null; }
      if (url.origin !== window.location.origin) return null;
      return fetch(url.href).then(function (response) {
        return response.ok ? response.arrayBuffer() : null;
      }).then(function (data) {
        return data ? { name: decodeURIComponent(url.pathname.split("/").pop()), bytes: new Uint8Array(data) } : null;
      }, function () { return null; });
    })).then(function (files) { return files.filter(Boolean); });
  }

  function fetchModel(address) {
    var url;
    try { url = new URL(address, window.location.href); } catch (e) { url = null; }
    var name = url ? decodeURIComponent(url.pathname.split("/").pop()) : address;
    if (!url || url.origin !== window.location.origin) {
      return Promise.resolve({ name: name, error: "\"" + address + "\" was not opened: the page opens models from its own site only." });
    }
    return fetch(url.href).then(function (response) {
      if (!response.ok) throw new Error("the server answered " + response.status);
      return response.arrayBuffer();
    }).then(function (data) {
      var bytes = new Uint8Array(data);
      return fetchNamedFiles(url.href, namedFiles(name, bytes)).then(function (companions) {
        return { name: name, bytes: bytes, companions: companions };
      });
    }, function (error) {
      return { name: name, error: "\"" + address + "\" could not be fetched: " + error.message + "." };
    });
  }

  function isAddress(name) { return /[\/:]/.test(name); }

  if (asked !== null && isAddress(asked)) {
    Module.preRun = [].concat(Module.preRun || [], function () {
      addRunDependency("korv-model");
      fetchModel(asked).then(function (result) {
        fetched = result;
        removeRunDependency("korv-model");
      });
    });
  }

  // The samples' names, told by the program as it starts (korvShowSamples),
  // before it asks for the fetched model.
  var sampleNames = [];

  // The drive's names are as DOS sees them, whatever their case.
  function isSample(name) {
    return sampleNames.some(function (sample) { return sample.toLowerCase() === name.toLowerCase(); });
  }

  // A bare name that no sample has is looked for beside the page.
  function fetchUnlessSample() {
    if (asked === null || asked === "" || isAddress(asked) || isSample(asked)) return Promise.resolve();
    return fetchModel(asked).then(function (result) { fetched = result; });
  }

  // Called by the program's start, which waits for the promise: a fetched
  // mesh file is converted first.
  Module.korvAddFetchedModel = function () {
    return fetchUnlessSample().then(addFetchedModel);
  };

  function addFetchedModel() {
    if (!fetched) return Promise.resolve();
    if (!fetched.bytes) {
      showMessage(fetched.error, true);
      return Promise.resolve();
    }
    var file = { name: fetched.name, bytes: fetched.bytes };
    if (dropKind({ name: file.name, size: file.bytes.length }) === DropKind.mesh) {
      return convertMesh([file].concat(fetched.companions || [])).then(function (reply) {
        fetched.model = reply.model;
        showMessage(reply.text, reply.refused);
      });
    }
    var added = addBytes(file.name, file.bytes);
    fetched.model = added.refused ? null : file.name;
    if (added.refused) showMessage(added.text, true);
    return Promise.resolve();
  }

  Module.korvModelAskedFor = function () {
    if (asked === null) return "";
    if (fetched) return "=" + (fetched.model || "");
    return "=" + asked;
  };

  // The models on the drive when the program starts: one click opens each.
  Module.korvShowSamples = function (names) {
    var samples = document.getElementById("samples");
    samples.textContent = "Samples: ";
    sampleNames = names.split("\n").filter(Boolean);
    sampleNames.forEach(function (name) {
      var link = document.createElement("a");
      link.href = "?model=" + encodeURIComponent(name);
      link.textContent = name;
      samples.appendChild(link);
      samples.appendChild(document.createTextNode(" "));
    });
  };

  // The EGA's colours by number; --color takes them from blue (1) on.
  var EGA_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey", "dark grey",
                     "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"];

  function addOption(select, value, text) {
    var option = document.createElement("option");
    option.value = value;
    option.textContent = text;
    select.appendChild(option);
  }

  // The mesh options' controls take their bounds, default and words from
  // the rows both desktop commands read these options by, as the program
  // starts and before any mesh is converted: the page offers only what
  // korvantise-convert takes.
  Module.korvShowMeshOptions = function (rows) {
    rows.forEach(function (row) { meshRows[row.name] = row; });
    var crease = document.getElementById("crease");
    crease.min = meshRows["--crease"].low;
    crease.max = meshRows["--crease"].high;
    crease.value = meshRows["--crease"].default;
    ["up", "front"].forEach(function (id) {
      var select = document.getElementById(id);
      meshRows["--" + id].choices.forEach(function (word) { addOption(select, word, word); });
    });
    var colour = meshRows["--color"];
    for (var n = colour.low; n <= colour.high; ++n) {
      addOption(document.getElementById("colour"), String(n), n + " " + EGA_COLOURS[n]);
    }
  };

  // The Fullscreen API where the browser has it (Safari on the iPhone has
  // none): either way the page shows the picture alone, filling the window.
  var fullButton = document.getElementById("full");
  function showFull(full) {
    document.body.classList.toggle("full", full);
    fullButton.textContent = full ? "Leave full screen" : "Full screen";
  }
  fullButton.addEventListener("click", function () {
    var page = document.documentElement;
    if (document.body.classList.contains("full")) {
      showFull(false);
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
      return;
    }
    showFull(true);
    if (page.requestFullscreen) page.requestFullscreen().catch(function () {});
    canvas.focus();
  });
  document.addEventListener("fullscreenchange", function () {
    if (!document.fullscreenElement) showFull(false);
  });

  if ("serviceWorker" in navigator && window.isSecureContext) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function () { /* the page still works online */ });
    });
  }

  // Keys reach the program through the canvas, which takes the focus when
  // the page opens and whenever it is clicked.
  canvas.addEventListener("mousedown", function () { canvas.focus(); });
  canvas.addEventListener("touchstart", function () { canvas.focus(); }, { passive: true });
  canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
  canvas.focus();

  korvantise.frameStats = function () { return JSON.parse(Module.UTF8ToString(Module._korv_frame_stats())); };
})();
