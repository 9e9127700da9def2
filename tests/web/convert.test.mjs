// The page's mesh converter against the desktop's: the same mesh file and
// options must give the same model file, byte for byte, from the page's
// reader (assimpjs), scene walk and converter module as from
// korvantise-convert.  Runs in Node on the page's built files.
//   KORV_BINARY=build/korvantise KORV_PAGE=build-web node --test tests/web/convert.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ALL, COLORED, FAR, FAR_STL } from "./meshes.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const viewer = path.resolve(process.env.KORV_BINARY || path.join(root, "build/korvantise"));
const converterBinary = path.join(path.dirname(viewer), "korvantise-convert");
const pageDir = path.resolve(process.env.KORV_PAGE || path.join(root, "build-web"));
const require = createRequire(import.meta.url);

async function pageModules() {
  const assimpjs = require(path.join(pageDir, "assimpjs.js"));
  const converterFactory = require(path.join(pageDir, "korvantise-convert.js"));
  const reader = require(path.join(pageDir, "mesh_reader.js"));
  const [assimp, converter] = await Promise.all([
    assimpjs({ wasmBinary: fs.readFileSync(path.join(pageDir, "assimpjs.wasm")) }),
    converterFactory({ wasmBinary: fs.readFileSync(path.join(pageDir, "korvantise-convert.wasm")) }),
  ]);
  return { assimp, converter, reader };
}

// The desktop's model file, and the summary line it prints.
function desktop(dir, name, args) {
  const out = path.join(dir, "desktop.3d");
  fs.rmSync(out, { force: true });
  const run = spawnSync(converterBinary, [...args, name, "desktop.3d"], { cwd: dir, encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return { text: fs.readFileSync(out, "utf8"), said: run.stderr.trimEnd() };
}

// assimpjs always splits polygons into triangles, and the desktop keeps
// them whole: the diagonals meet in one plane and are left out at any crease
// angle, but kept with every edge, so that option is compared on meshes of
// triangles only.
const OPTIONS = [
  { args: [], options: { creaseDegrees: 1, allEdges: false, color: 0 } },
  { args: ["--crease=40", "--color=14"], options: { creaseDegrees: 40, allEdges: false, color: 14 } },
  { args: ["--all-edges"], options: { creaseDegrees: 1, allEdges: true, color: 0 }, trianglesOnly: true },
  { args: ["--up=+z", "--front=-x"], options: { creaseDegrees: 1, allEdges: false, color: 0, up: "+z", front: "-x" } },
];
const TRIANGLES_ONLY = /\.(stl|3ds|glb|gltf)$/;

test("the page's converter writes the desktop's model file for OBJ, STL, PLY, OFF, 3DS, GLB, glTF with its .bin, Collada, vertex colours, and meshes far over the arena; STL, PLY and OBJ with Assimp and without", async () => {
  const { assimp, converter, reader } = await pageModules();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "korv-convert-"));
  try {
    for (const files of [...ALL, FAR, FAR_STL, ...COLORED]) {
      for (const [name, body] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), body);
      const dropped = Object.entries(files).map(([name, body]) => ({ name, bytes: new Uint8Array(Buffer.from(body)) }));
      const name = dropped[0].name;
      for (const { args, options, trianglesOnly } of OPTIONS) {
        if (trianglesOnly && !TRIANGLES_ONLY.test(name)) continue;
        const page = reader.convertMesh(assimp, converter, dropped, options);
        const { text: expected, said } = desktop(dir, name, args);
        assert.equal(page.text, expected, `${name} ${args.join(" ")}`);
        // STL, PLY and OBJ (with its .mtl) the page reads without Assimp, to the same model file.
        if (/\.(stl|ply|obj)$/.test(name)) {
          const own = reader.convertOwnFormat(converter, dropped, options);
          assert.ok(own, `${name} is read without Assimp`);
          assert.equal(own.text, expected, `${name} ${args.join(" ")}, without Assimp`);
          // (Its summary is the desktop's: assimpjs splits polygons, which the summary counts.)
          assert.equal(own.message, said, `${name} ${args.join(" ")}, without Assimp`);
        }
        // A file far over the arena is known by its triangles (it is never welded whole).
        assert.match(page.message, new RegExp(`^${name} \\([^)]*\\): [\\d,]+ (vertices|triangles)`));
      }
    }
    // A file no reader takes is refused with a message, not a crash.
    assert.throws(() => reader.convertMesh(assimp, converter, [{ name: "junk.obj", bytes: new Uint8Array([1, 2, 3]) }],
                                           OPTIONS[0].options), /./);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
