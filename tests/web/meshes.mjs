// Small mesh files for the page's converter tests, written here so that
// each shows what it is for: quads and a material (OBJ), triangles (STL),
// polygons of several sizes (PLY), no material at all (OFF, 3DS), nested node
// transforms and a material colour (glTF binary, Collada with its Z-up axis),
// vertices with colours of their own (PLY, OBJ, glTF).

export const OBJ = {
  "crate.obj": "mtllib crate.mtl\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 0 0 1.5\nv 2 0 1.5\nv 2 1 1.5\nv 0 1 1.5\n" +
               "usemtl red\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n",
  "crate.mtl": "newmtl red\nKd 0.9 0.1 0.1\n",
};

export const STL = {
  "wedge.stl": "solid wedge\n" + [
    [[0, 0, 0], [1, 0, 0], [0.33333, 1, 0.1]],
    [[1, 0, 0], [1.5, 1.25, 0.7], [0.33333, 1, 0.1]],
    [[0, 0, 0], [0.33333, 1, 0.1], [-0.5, 0.75, 1.2]],
  ].map((tri) => "facet normal 0 0 1\nouter loop\n" + tri.map((v) => `vertex ${v.join(" ")}\n`).join("") + "endloop\nendfacet\n").join("") +
  "endsolid wedge\n",
};

export const PLY = {
  "roof.ply": "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n" +
              "element face 3\nproperty list uchar int vertex_indices\nend_header\n" +
              "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 0.8\n2 0 0\n4 0 1 2 3\n3 1 5 2\n3 0 4 1\n",
};

export const DAE = {
  "tent.dae": `<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_effects><effect id="fx"><profile_COMMON><technique sid="c"><lambert><diffuse><color>0.1 0.2 0.8 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
  <library_materials><material id="blue" name="blue"><instance_effect url="#fx"/></material></library_materials>
  <library_geometries><geometry id="g" name="g"><mesh>
    <source id="p"><float_array id="pa" count="15">0 0 0 2 0 0 2 1 0 0 1 0 1 0.5 1.7</float_array>
      <technique_common><accessor source="#pa" count="5" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <polylist material="m" count="5"><input semantic="VERTEX" source="#v" offset="0"/><vcount>4 3 3 3 3</vcount><p>0 3 2 1 0 1 4 1 2 4 2 3 4 3 0 4</p></polylist>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n1" name="n1"><matrix>1 0 0 0.5 0 0.8660254 -0.5 0 0 0.5 0.8660254 0.25 0 0 0 1</matrix>
    <node id="n2" name="n2"><matrix>0.7 0 0 1 0 0.7 0 2 0 0 0.7 3 0 0 0 1</matrix>
    <instance_geometry url="#g"><bind_material><technique_common><instance_material symbol="m" target="#blue"/></technique_common></bind_material></instance_geometry></node></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
`,
};

export const OFF = {
  "tent.off": "OFF\n5 5 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n4 0 1 2 3\n3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n",
};

// A 3DS file: one object of triangles, no material (chunks of a 16-bit id
// and a 32-bit length that counts the chunk's own six bytes).
function threeDs() {
  const chunk = (id, ...parts) => {
    const body = Buffer.concat(parts);
    const head = Buffer.alloc(6);
    head.writeUInt16LE(id, 0);
    head.writeUInt32LE(6 + body.length, 2);
    return Buffer.concat([head, body]);
  };
  const vertices = [[0, 0, 0], [1.5, 0, 0], [1.5, 1, 0.25], [0, 1, 0], [0.75, 0.5, 1.25]];
  const faces = [[0, 1, 4], [1, 2, 4], [2, 3, 4], [3, 0, 4], [0, 2, 1], [0, 3, 2]];
  const points = Buffer.alloc(2 + vertices.length * 12);
  points.writeUInt16LE(vertices.length, 0);
  vertices.flat().forEach((v, i) => points.writeFloatLE(v, 2 + i * 4));
  const list = Buffer.alloc(2 + faces.length * 8);
  list.writeUInt16LE(faces.length, 0);
  faces.forEach((f, i) => { f.forEach((v, j) => list.writeUInt16LE(v, 2 + i * 8 + j * 2)); list.writeUInt16LE(7, 2 + i * 8 + 6); });
  const mesh = chunk(0x4100, chunk(0x4110, points), chunk(0x4120, list));
  return chunk(0x4d4d, chunk(0x0002, Buffer.from([3, 0, 0, 0])), chunk(0x3d3d, chunk(0x4000, Buffer.from("roof\0"), mesh)));
}

export const THREE_DS = { "roof.3ds": threeDs() };

// An ASCII FBX of one mesh, a wedge of two triangles and three quads
// (negative indices close a polygon), with no axis settings.
export const FBX = {
  "wedge.fbx": `; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 1000, "Geometry::wedge", "Mesh" {
		Vertices: *18 {
			a: 0,0,0,2,0,0,0,1,0,0,0,1,2,0,1,0,1,1
		}
		PolygonVertexIndex: *18 {
			a: 0,2,-2,3,4,-6,0,1,4,-4,1,2,5,-5,2,0,3,-6
		}
		GeometryVersion: 124
	}
	Model: 2000, "Model::wedge", "Mesh" {
		Version: 232
	}
}
Connections:  {
	C: "OO",1000,2000
	C: "OO",2000,0
}
`,
};

// A glTF: a pyramid under two nodes, the inner one turned and scaled, in a
// green material; as one binary file, or as JSON with its buffer beside it.
function gltfParts() {
  const positions = new Float32Array([0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5, 0.9, 0.5]);
  const indices = new Uint16Array([0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4]);
  const bin = Buffer.concat([Buffer.from(positions.buffer), Buffer.from(indices.buffer), Buffer.alloc(0)]);
  const padded = Buffer.concat([bin, Buffer.alloc((4 - (bin.length % 4)) % 4)]);
  const gltf = {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ children: [1], translation: [0.25, -1, 2] },
            { mesh: 0, rotation: [0, 0.3826834, 0, 0.9238795], scale: [1.5, 0.75, 1.5] }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1, material: 0 }] }],
    materials: [{ name: "leaf", pbrMetallicRoughness: { baseColorFactor: [0.1, 0.7, 0.2, 1] } }],
    buffers: [{ byteLength: padded.length }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: positions.byteLength },
                  { buffer: 0, byteOffset: positions.byteLength, byteLength: indices.byteLength }],
    accessors: [{ bufferView: 0, componentType: 5126, count: 5, type: "VEC3", min: [0, 0, 0], max: [1, 0.9, 1] },
                { bufferView: 1, componentType: 5123, count: indices.length, type: "SCALAR" }],
  };
  return { gltf, bin: padded };
}

function glb() {
  const { gltf, bin: padded } = gltfParts();
  return glbOf(gltf, padded);
}

function glbOf(gltf, padded) {
  let json = Buffer.from(JSON.stringify(gltf));
  json = Buffer.concat([json, Buffer.alloc((4 - (json.length % 4)) % 4, 0x20)]);
  const header = Buffer.alloc(12);
  header.writeUInt32LE(0x46546c67, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + 8 + json.length + 8 + padded.length, 8);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32LE(body.length, 0);
    head.writeUInt32LE(type, 4);
    return Buffer.concat([head, body]);
  };
  return Buffer.concat([header, chunk(0x4e4f534a, json), chunk(0x004e4942, padded)]);
}

export const GLB = { "pyramid.glb": glb() };
export const COLORED_GLB = { "dyed.glb": coloredGlb() };

function gltfWithBuffer() {
  const { gltf, bin } = gltfParts();
  gltf.buffers[0].uri = "spire.bin";
  return { "spire.gltf": JSON.stringify(gltf), "spire.bin": bin };
}

export const GLTF = gltfWithBuffer();

// Vertices with colours of their own: a scanner's point cloud (PLY, bytes
// from 0 to 255), a PLY mesh with colours as floats, an OBJ's "v x y z r g
// b", and a glTF's COLOR_0.
const RAINBOW = [[255, 0, 0], [255, 200, 0], [0, 170, 0], [0, 90, 255], [170, 0, 170], [120, 120, 120]];
const CLOUD = RAINBOW.map(([r, g, b], i) => `${i} ${(i * 0.7) % 2} ${i % 3} ${r} ${g} ${b}`);

export const COLORED_PLY_CLOUD = {
  "scan.ply": "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n" +
              "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n" + CLOUD.join("\n") + "\n",
};

export const COLORED_PLY_MESH = {
  "tinted.ply": "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n" +
                "property float red\nproperty float green\nproperty float blue\nelement face 4\n" +
                "property list uchar int vertex_indices\nend_header\n" +
                "0 0 0 1 0 0\n1 0 0 0 0.7 0\n1 1 0 0 0 1\n0 1 0 1 1 0\n0.5 0.5 0.8 1 1 1\n" +
                "3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n",
};

export const COLORED_OBJ = {
  "painted.obj": "v 0 0 0 1 0 0\nv 2 0 0 0 0.7 0\nv 2 1 0.5 0 0 1\nv 0 1 0.2 1 1 0\nf 1 2 3\nf 1 3 4\n",
};

function coloredGlb() {
  const positions = new Float32Array([0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5, 0.9, 0.5]);
  const colors = new Float32Array([1, 0, 0, 1, 0, 0.7, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1]);
  const indices = new Uint16Array([0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4]);
  const bin = Buffer.concat([Buffer.from(positions.buffer), Buffer.from(colors.buffer), Buffer.from(indices.buffer)]);
  const gltf = {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, COLOR_0: 1 }, indices: 2 }] }],
    buffers: [{ byteLength: bin.length }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: positions.byteLength },
                  { buffer: 0, byteOffset: positions.byteLength, byteLength: colors.byteLength },
                  { buffer: 0, byteOffset: positions.byteLength + colors.byteLength, byteLength: indices.byteLength }],
    accessors: [{ bufferView: 0, componentType: 5126, count: 5, type: "VEC3", min: [0, 0, 0], max: [1, 0.9, 1] },
                { bufferView: 1, componentType: 5126, count: 5, type: "VEC4" },
                { bufferView: 2, componentType: 5123, count: indices.length, type: "SCALAR" }],
  };
  return glbOf(gltf, Buffer.concat([bin, Buffer.alloc((4 - (bin.length % 4)) % 4)]));
}

// The mesh file first, then the files it names.
export const ALL = [OBJ, STL, PLY, OFF, THREE_DS, GLB, GLTF, DAE, FBX];

// A grid of `quads` x `quads` squares over a wavy surface, as triangles: a
// large mesh for the time a conversion takes.
export function wavyGrid(quads) {
  const lines = [];
  for (let y = 0; y <= quads; y++) {
    for (let x = 0; x <= quads; x++) lines.push(`v ${x} ${y} ${(Math.sin(x / 7) * Math.cos(y / 5) * 3).toFixed(4)}`);
  }
  const at = (x, y) => y * (quads + 1) + x + 1;
  for (let y = 0; y < quads; y++) {
    for (let x = 0; x < quads; x++) {
      lines.push(`f ${at(x, y)} ${at(x + 1, y)} ${at(x + 1, y + 1)}`, `f ${at(x, y)} ${at(x + 1, y + 1)} ${at(x, y + 1)}`);
    }
  }
  return lines.join("\n") + "\n";
}

// The same grid as a binary STL, its triangles' corners as the OBJ's numbers read.
export function wavyStl(quads) {
  const height = (x, y) => Math.fround(Number((Math.sin(x / 7) * Math.cos(y / 5) * 3).toFixed(4)));
  const triangles = 2 * quads * quads;
  const view = new DataView(new ArrayBuffer(84 + 50 * triangles));
  view.setUint32(80, triangles, true);
  let at = 84;
  const corner = (x, y) => {
    view.setFloat32(at, x, true);
    view.setFloat32(at + 4, y, true);
    view.setFloat32(at + 8, height(x, y), true);
    at += 12;
  };
  for (let y = 0; y < quads; y++) {
    for (let x = 0; x < quads; x++) {
      for (const [a, b, c] of [[[x, y], [x + 1, y], [x + 1, y + 1]], [[x, y], [x + 1, y + 1], [x, y + 1]]]) {
        at += 12;  // the facet's normal, left 0
        corner(...a);
        corner(...b);
        corner(...c);
        at += 2;
      }
    }
  }
  return new Uint8Array(view.buffer);
}

// Many times the arena: both converters cluster it as they read it.
export const FAR = { "wavy.obj": wavyGrid(180) };
export const FAR_STL = { "wavy.stl": wavyStl(180) };

// The same, its vertices coloured by their height, blue low to red high.
export const FAR_COLORED = {
  "dyedwavy.obj": wavyGrid(180).replace(/^v (\S+) (\S+) (\S+)$/gm, (line, x, y, z) => {
    const t = (Number(z) + 3) / 6;
    return `${line} ${t.toFixed(3)} 0.2 ${(1 - t).toFixed(3)}`;
  }),
};

export const COLORED = [COLORED_PLY_CLOUD, COLORED_PLY_MESH, COLORED_OBJ, COLORED_GLB, FAR_COLORED];
