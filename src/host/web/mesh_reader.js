// The page's mesh reader, loaded with the page's converter only when the
// first mesh file arrives.  Assimp compiled to WebAssembly (assimpjs) reads
// the file, with the files dropped beside it (a glTF's .bin, an OBJ's .mtl,
// textures), and hands the scene back as a binary glTF, in which every
// position and transform keeps its exact float.  The scene is then walked as
// the desktop's scene reader walks Assimp's scene: depth first from the root,
// each node's transform on its parent's, each mesh in its material's pen
// colour and its vertices' own colours (COLOR_0), faces, lines and points
// alike; the conversion core makes the model file of what it finds.  Runs in the page and, for the tests, in Node.
"use strict";

(function (exports) {
  var MODES = { 0: 1, 1: 2, 4: 3 };  // glTF primitive mode: corners of each face (points, lines, triangles)
  var COMPONENTS = { 5121: Uint8Array, 5123: Uint16Array, 5125: Uint32Array, 5126: Float32Array };
  var WIDTHS = { SCALAR: 1, VEC3: 3, VEC4: 4 };
  var NORMALIZED_MAX = { 5121: 255, 5123: 65535 };  // a normalised colour's whole channel
  var WHITE = 15;
  var STAND_IN_NAMES = ["DefaultMaterial", "%%%DEFAULT"];  // Assimp's names for "no material"

  // The JSON and binary chunks of a binary glTF.
  function readGlb(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.byteLength < 20 || view.getUint32(0, true) !== 0x46546c67) throw new Error("the reader gave no scene");
    var jsonLength = view.getUint32(12, true);
    var gltf = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + jsonLength)));
    var binAt = 20 + jsonLength;
    var bin = binAt + 8 <= bytes.byteLength ? bytes.subarray(binAt + 8, binAt + 8 + view.getUint32(binAt, true)) : new Uint8Array(0);
    return { gltf: gltf, bin: bin };
  }

  function accessorData(scene, index) {
    var accessor = scene.gltf.accessors[index];
    var viewInfo = scene.gltf.bufferViews[accessor.bufferView];
    var Type = COMPONENTS[accessor.componentType];
    var width = WIDTHS[accessor.type] || 1;
    var at = scene.bin.byteOffset + (viewInfo.byteOffset || 0) + (accessor.byteOffset || 0);
    var copy = scene.bin.buffer.slice(at, at + accessor.count * width * Type.BYTES_PER_ELEMENT);
    return new Type(copy);
  }

  // A node's transform as the three rows of a 4 x 4 matrix (glTF stores it
  // by columns).
  function localRows(node) {
    var m = node.matrix || [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    if (node.translation || node.rotation || node.scale) throw new Error("the reader gave a node without its matrix");
    return [[m[0], m[4], m[8], m[12]], [m[1], m[5], m[9], m[13]], [m[2], m[6], m[10], m[14]]];
  }

  // parent x local, in doubles, in the desktop's order of operations.
  function combine(parent, local) {
    var out = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]];
    for (var r = 0; r < 3; r++) {
      for (var c = 0; c < 4; c++) {
        out[r][c] = parent[r][0] * local[0][c] + parent[r][1] * local[1][c] + parent[r][2] * local[2][c] +
                    (c === 3 ? parent[r][3] : 0.0);
      }
    }
    return out;
  }

  var IDENTITY = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]];

  function materialColor(scene, index, nearestEga) {
    var material = index === undefined ? null : scene.gltf.materials[index];
    if (!material) return WHITE;
    var pbr = material.pbrMetallicRoughness || {};
    var color = (pbr.baseColorFactor || [1, 1, 1, 1]).map(Math.fround);
    // Assimp's stand-in for "no material": named as above, or (OFF) a nameless
    // one of 60% grey, which the glTF export names "material".
    var grey = Math.fround(0.6);
    var nameless = !material.name || material.name === "material";
    var standIn = nameless ? color[0] === grey && color[1] === grey && color[2] === grey
                           : STAND_IN_NAMES.indexOf(material.name) >= 0;
    return standIn ? WHITE : nearestEga(color[0], color[1], color[2]);
  }

  // A primitive's own vertex colours (COLOR_0) as red, green and blue from
  // 0 to 1, three a vertex; null without them.
  function vertexColors(scene, primitive) {
    var index = primitive.attributes.COLOR_0;
    if (index === undefined) return null;
    var accessor = scene.gltf.accessors[index];
    var data = accessorData(scene, index);
    var width = WIDTHS[accessor.type] || 1;
    var scale = NORMALIZED_MAX[accessor.componentType] || 1;
    var colors = [];
    for (var at = 0; at + width <= data.length && width >= 3; at += width) {
      colors.push(data[at] / scale, data[at + 1] / scale, data[at + 2] / scale);
    }
    return colors;
  }

  // Faces as a stream of words (corner count, pen colour, then a point
  // number per corner) over the placed points, three floats each, and the
  // points' own colours, three floats each (red -1 where a point has none),
  // once any primitive has them.
  function Collector() {
    this.faces = [];
    this.points = [];
    this.colors = null;
  }

  Collector.prototype.addColors = function (colors, count) {
    if (!colors && !this.colors) return;
    if (!this.colors) this.colors = new Array(this.points.length - 3 * count).fill(-1);
    for (var v = 0; v < count; v++) {
      if (colors && 3 * v + 2 < colors.length) this.colors.push(colors[3 * v], colors[3 * v + 1], colors[3 * v + 2]);
      else this.colors.push(-1, -1, -1);
    }
  };

  Collector.prototype.addPrimitive = function (scene, primitive, transform, color) {
    var corners = MODES[primitive.mode === undefined ? 4 : primitive.mode];
    if (!corners) return;
    var positions = accessorData(scene, primitive.attributes.POSITION);
    var base = this.points.length / 3;
    for (var v = 0; v < positions.length; v += 3) {
      for (var r = 0; r < 3; r++) {
        var t = transform[r];
        this.points.push(Math.fround(t[0] * positions[v] + t[1] * positions[v + 1] + t[2] * positions[v + 2] + t[3]));
      }
    }
    this.addColors(vertexColors(scene, primitive), positions.length / 3);
    var indices = primitive.indices === undefined ? null : accessorData(scene, primitive.indices);
    var count = indices ? indices.length : positions.length / 3;
    for (var at = 0; at + corners <= count; at += corners) {
      this.faces.push(corners, color);
      for (var i = 0; i < corners; i++) this.faces.push(base + (indices ? indices[at + i] : at + i));
    }
  };

  function walkScene(bytes, nearestEga) {
    var scene = readGlb(bytes);
    var gltf = scene.gltf;
    var roots = gltf.scenes && gltf.scenes[gltf.scene || 0] ? gltf.scenes[gltf.scene || 0].nodes : [];
    if (!gltf.meshes || gltf.meshes.length === 0 || roots.length === 0) throw new Error("no geometry to draw");
    var collector = new Collector();
    var pending = roots.slice().reverse().map(function (n) { return [n, combine(IDENTITY, localRows(gltf.nodes[n]))]; });
    while (pending.length > 0) {
      var item = pending.pop();
      var node = gltf.nodes[item[0]];
      if (node.mesh !== undefined) {
        gltf.meshes[node.mesh].primitives.forEach(function (primitive) {
          collector.addPrimitive(scene, primitive, item[1], materialColor(scene, primitive.material, nearestEga));
        });
      }
      var children = node.children || [];
      for (var c = children.length; c-- > 0;) {
        pending.push([children[c], combine(item[1], localRows(gltf.nodes[children[c]]))]);
      }
    }
    return { faces: new Uint32Array(collector.faces), points: new Float32Array(collector.points),
             colors: collector.colors ? new Float32Array(collector.colors) : null };
  }

  // The scene of `files` ({ name, bytes }; the mesh file first) as a binary
  // glTF, read by Assimp.
  function readMesh(assimp, files) {
    var list = new assimp.FileList();
    files.forEach(function (file) { list.AddFile(file.name, file.bytes); });
    var result = assimp.ConvertFileList(list, "glb2");
    if (!result.IsSuccess() || result.FileCount() === 0) {
      throw new Error(result.GetErrorCode ? "cannot be read (" + result.GetErrorCode() + ")" : "cannot be read");
    }
    return result.GetFile(0).GetContent();
  }

  function withCopy(converter, typed, use) {
    var at = converter._malloc(Math.max(typed.byteLength, 4));
    converter.HEAPU8.set(new Uint8Array(typed.buffer, typed.byteOffset, typed.byteLength), at);
    try { return use(at); } finally { converter._free(at); }
  }

  // As withCopy, with a null pointer for no array.
  function withOptionalCopy(converter, typed, use) {
    return typed ? withCopy(converter, typed, use) : use(0);
  }

  function withText(converter, text, use) {
    var size = converter.lengthBytesUTF8(text) + 1;
    var at = converter._malloc(size);
    converter.stringToUTF8(text, at, size);
    try { return use(at); } finally { converter._free(at); }
  }

  function withTexts(converter, texts, use, done) {
    done = done || [];
    if (done.length === texts.length) return use(done);
    return withText(converter, texts[done.length], function (at) { return withTexts(converter, texts, use, done.concat([at])); });
  }

  // The file's first bytes, as the desktop reads them for a Collada file's
  // up axis; only their ASCII matters, and a NUL would end the text.
  function headOf(bytes) {
    var head = "";
    var end = Math.min(bytes.length, 65536);
    for (var i = 0; i < end; i++) head += bytes[i] > 0 && bytes[i] < 128 ? String.fromCharCode(bytes[i]) : " ";
    return head;
  }

  // A mesh file as the text of a model file: { text, message } or an Error.
  // options: { creaseDegrees, allEdges, color, up, front } as the desktop's
  // --crease, --all-edges, --color, --up and --front ("+z", or "" for the
  // file's own).  The file's name and first bytes go with the faces, for its
  // frame.
  function convertMesh(assimp, converter, files, options) {
    var nearest = function (r, g, b) { return converter._korv_nearest_ega_color(r, g, b); };
    var walked = walkScene(readMesh(assimp, files), nearest);
    return withCopy(converter, walked.faces, function (faces) {
      return withCopy(converter, walked.points, function (points) {
        return withOptionalCopy(converter, walked.colors, function (colors) {
          return withTexts(converter, [files[0].name, headOf(files[0].bytes), options.up || "", options.front || ""],
                           function (texts) {
            var made = converter._korv_convert_faces(texts[0], texts[1], faces, walked.faces.length, points, colors,
                                                     walked.points.length / 3, options.creaseDegrees,
                                                     options.allEdges ? 1 : 0, options.color || 0, texts[2], texts[3]);
            var message = converter.UTF8ToString(converter._korv_model_message());
            if (!made) throw new Error(message);
            return { text: converter.UTF8ToString(converter._korv_model_text()), message: message };
          });
        });
      });
    });
  }

  // STL, PLY and OBJ read by the converter's own readers, without Assimp:
  // the model file as convertMesh gives it, an Error when the file gives
  // none, or null when the readers leave the file to Assimp.  The files
  // dropped beside it (an OBJ's .mtl) are handed over first.
  var OWN_FORMATS = /\.(stl|ply|obj)$/i;
  function convertOwnFormat(converter, files, options) {
    var file = files[0];
    if (!OWN_FORMATS.test(file.name)) return null;
    converter._korv_clear_beside();
    try {
      files.slice(1).forEach(function (beside) {
        withCopy(converter, beside.bytes, function (bytes) {
          withText(converter, beside.name, function (name) {
            converter._korv_add_beside(name, bytes, beside.bytes.byteLength);
          });
        });
      });
      return convertBytes(converter, file, options);
    } finally {
      converter._korv_clear_beside();
    }
  }

  function convertBytes(converter, file, options) {
    return withCopy(converter, file.bytes, function (bytes) {
      return withTexts(converter, [file.name, options.up || "", options.front || ""], function (texts) {
        var made = converter._korv_convert_bytes(texts[0], bytes, file.bytes.byteLength, options.creaseDegrees,
                                                 options.allEdges ? 1 : 0, options.color || 0, texts[1], texts[2]);
        if (made < 0) return null;
        var message = converter.UTF8ToString(converter._korv_model_message());
        if (!made) throw new Error(message);
        return { text: converter.UTF8ToString(converter._korv_model_text()), message: message };
      });
    });
  }

  exports.walkScene = walkScene;
  exports.convertOwnFormat = convertOwnFormat;
  exports.convertMesh = convertMesh;
})(typeof module !== "undefined" && module.exports ? module.exports : (self.korvantiseMeshReader = {}));
