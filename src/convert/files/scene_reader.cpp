#include "convert/files/scene_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "convert/core/cluster.h"
#include "convert/files/contained_io.h"
#include "convert/core/ega_color.h"
#include "convert/files/file_frame.h"
#include "convert/core/fit.h"
#include "convert/core/frame.h"
#include "convert/files/texture_color.h"

namespace convert {

namespace {

// A vertex's own colour in the file (PLY's red, green and blue, OBJ's
// "v x y z r g b", glTF's COLOR_0: Assimp's first colour set), or none.
uint32_t file_vertex_color(const aiMesh& mesh, unsigned vertex) {
  if (!mesh.mColors[0]) return kNoVertexColor;
  const aiColor4D& c = mesh.mColors[0][vertex];
  return packed_rgb(c.r, c.g, c.b);
}

// No triangulation and no welding by Assimp: polygons keep their outlines,
// and welding is done on the final positions, across meshes.  Validation
// (see validated) refuses indices out of range.
constexpr unsigned kReadFlags = 0;
constexpr uint32_t kUnset = UINT32_MAX;
constexpr uint32_t kPending = UINT32_MAX - 1;  // met in the current block, not yet welded
// A mesh's faces are taken in blocks of this many: first the block's new
// vertices are welded together, which lets the builder fetch their table
// slots ahead, then its faces are added.
constexpr unsigned kBlockFaces = 1024;
// Where a file's header says what it holds: Collada's up axis, OBJ's
// material libraries.
constexpr size_t kHeadBytes = 65536;
// More nodes than any real scene has: a graph that loops.
constexpr size_t kMostNodes = size_t{1} << 24;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Transform {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

Transform combine(const Transform& parent, const aiMatrix4x4& local) {
  const double l[3][4] = {{local.a1, local.a2, local.a3, local.a4},
                          {local.b1, local.b2, local.b3, local.b4},
                          {local.c1, local.c2, local.c3, local.c4}};
  Transform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = parent.m[r][0] * l[0][c] + parent.m[r][1] * l[1][c] + parent.m[r][2] * l[2][c] +
                    (c == 3 ? parent.m[r][3] : 0.0);
    }
  }
  return out;
}

Point3 place(const Transform& t, const aiVector3D& v) {
  Point3 p{};
  for (int r = 0; r < 3; ++r) p[r] = static_cast<float>(t.m[r][0] * v.x + t.m[r][1] * v.y + t.m[r][2] * v.z + t.m[r][3]);
  return p;
}

// Assimp gives a mesh of a file without materials a stand-in: one named
// "DefaultMaterial" (or "%%%DEFAULT", 3DS), or (OFF) a nameless one of 60% grey.
bool is_stand_in(const aiMaterial& material, const aiColor4D& color) {
  aiString name;
  if (material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS || name.length == 0)
    return color.r == 0.6f && color.g == 0.6f && color.b == 0.6f;
  const std::string text = name.C_Str();
  return text == AI_DEFAULT_MATERIAL_NAME || text == "%%%DEFAULT";
}

// The pen colour of a material: white for none, else the nearest EGA colour
// to the mean of its texture, or without one to its diffuse or base colour.
// (The colour beside a texture is mostly a stand-in, OBJ's grey for one.)
uint8_t material_color(const aiScene& scene, unsigned index, TextureColors& textures) {
  if (index >= scene.mNumMaterials || !scene.mMaterials || !scene.mMaterials[index]) return kWhite;
  const aiMaterial& material = *scene.mMaterials[index];
  if (std::optional<Rgb> texture = textures.mean_color(scene, material))
    return nearest_ega_color((*texture)[0], (*texture)[1], (*texture)[2]);
  aiColor4D color;
  if (material.Get(AI_MATKEY_COLOR_DIFFUSE, color) != AI_SUCCESS && material.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS)
    return kWhite;
  return is_stand_in(material, color) ? kWhite : nearest_ega_color(color.r, color.g, color.b);
}

class SceneWalker {
 public:
  SceneWalker(const aiScene& scene, TextureColors& textures) : scene_(scene), textures_(textures) {}
  bool walk(std::string& error);
  Mesh take() { return builder_.take(); }

 private:
  bool add_mesh(unsigned index, const Transform& transform, std::string& error);
  bool weld_block(const aiMesh& mesh, unsigned first, unsigned end, const Transform& transform);
  void weld_fresh(const aiMesh& mesh);
  void add_face(const aiFace& face, uint8_t color);
  void add_points(const aiMesh& mesh, const Transform& transform, uint8_t color);
  uint8_t color_of(unsigned material);

  const aiScene& scene_;
  TextureColors& textures_;
  std::vector<int> colors_;               // each material's, once worked out (-1 not yet)
  MeshBuilder builder_;
  std::vector<uint32_t> welded_;  // the current mesh's vertices, as welded
  std::vector<uint32_t> fresh_;   // the block's vertices met first in it, in that order
  std::vector<Point3> placed_;    // their positions in the scene
  std::vector<uint32_t> numbers_;  // their vertex numbers once welded
  std::vector<uint32_t> corners_;
};

bool SceneWalker::walk(std::string& error) {
  if (!scene_.mRootNode) {
    error = "no geometry to draw";
    return false;
  }
  size_t faces = 0, vertices = 0;
  for (unsigned m = 0; m < scene_.mNumMeshes; ++m) {
    faces += scene_.mMeshes[m] ? scene_.mMeshes[m]->mNumFaces : 0;
    vertices += scene_.mMeshes[m] ? scene_.mMeshes[m]->mNumVertices : 0;
  }
  builder_.reserve(faces, vertices);  // the mesh then grows without copies
  // Depth first without recursion: a file may nest nodes very deeply.
  std::vector<std::pair<const aiNode*, Transform>> pending{{scene_.mRootNode, combine(Transform{}, scene_.mRootNode->mTransformation)}};
  while (!pending.empty()) {
    auto [node, transform] = pending.back();
    pending.pop_back();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (!add_mesh(node->mMeshes[i], transform, error)) return false;
    }
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i]) pending.push_back({node->mChildren[i], combine(transform, node->mChildren[i]->mTransformation)});
    }
  }
  return true;
}

bool SceneWalker::add_mesh(unsigned index, const Transform& transform, std::string& error) {
  if (index >= scene_.mNumMeshes || !scene_.mMeshes[index]) {
    error = "a node names a mesh that is not there";
    return false;
  }
  const aiMesh& mesh = *scene_.mMeshes[index];
  const uint8_t color = color_of(mesh.mMaterialIndex);
  welded_.assign(mesh.mNumVertices, kUnset);
  if (mesh.mNumFaces == 0) add_points(mesh, transform, color);
  if (mesh.mNumFaces != 0 && !mesh.mFaces) {
    error = "a mesh's faces are missing";
    return false;
  }
  for (unsigned first = 0; first < mesh.mNumFaces; first += kBlockFaces) {
    const unsigned end = first + std::min(kBlockFaces, mesh.mNumFaces - first);
    if (!weld_block(mesh, first, end, transform)) {
      error = "a face uses a vertex index out of range";
      return false;
    }
    for (unsigned f = first; f < end; ++f) add_face(mesh.mFaces[f], color);
  }
  return true;
}

// Welds the vertices that faces first..end-1 meet for the first time, in
// the order they meet them: the vertex numbers are those that welding
// corner by corner would give.
bool SceneWalker::weld_block(const aiMesh& mesh, unsigned first, unsigned end, const Transform& transform) {
  fresh_.clear();
  placed_.clear();
  for (unsigned f = first; f < end; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 0 && !face.mIndices) return false;
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
      const unsigned v = face.mIndices[i];
      if (v >= mesh.mNumVertices || !mesh.mVertices) return false;
      if (welded_[v] != kUnset) continue;
      welded_[v] = kPending;
      fresh_.push_back(v);
      placed_.push_back(place(transform, mesh.mVertices[v]));
    }
  }
  weld_fresh(mesh);
  return true;
}

void SceneWalker::weld_fresh(const aiMesh& mesh) {
  numbers_.resize(placed_.size());
  builder_.vertices(placed_, numbers_);
  for (size_t k = 0; k < fresh_.size(); ++k) welded_[fresh_[k]] = numbers_[k];
  if (!mesh.mColors[0]) return;
  for (size_t k = 0; k < fresh_.size(); ++k) builder_.vertex_color(numbers_[k], file_vertex_color(mesh, fresh_[k]));
}

// A mesh of vertices alone (a point cloud, an OBJ of "v" lines) is drawn as
// its points.
void SceneWalker::add_points(const aiMesh& mesh, const Transform& transform, uint8_t color) {
  if (!mesh.mVertices) return;
  for (unsigned first = 0; first < mesh.mNumVertices; first += kBlockFaces) {
    const unsigned end = first + std::min(kBlockFaces, mesh.mNumVertices - first);
    fresh_.clear();
    placed_.clear();
    for (unsigned v = first; v < end; ++v) {
      fresh_.push_back(v);
      placed_.push_back(place(transform, mesh.mVertices[v]));
    }
    weld_fresh(mesh);
    for (unsigned v = first; v < end; ++v) builder_.dot(welded_[v], color);
  }
}

uint8_t SceneWalker::color_of(unsigned material) {
  if (colors_.size() != scene_.mNumMaterials) colors_.assign(scene_.mNumMaterials, -1);
  if (material >= colors_.size()) return kWhite;
  if (colors_[material] < 0) colors_[material] = material_color(scene_, material, textures_);
  return static_cast<uint8_t>(colors_[material]);
}

void SceneWalker::add_face(const aiFace& face, uint8_t color) {
  corners_.clear();
  for (unsigned i = 0; i < face.mNumIndices; ++i) corners_.push_back(welded_[face.mIndices[i]]);
  if (corners_.size() == 1) builder_.dot(corners_[0], color);
  else if (corners_.size() == 2) builder_.segment(corners_[0], corners_[1], color);
  else if (corners_.size() >= 3) builder_.polygon(corners_, color);
}

bool is_identity(const Transform& t) {
  const Transform identity;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (t.m[r][c] != identity.m[r][c]) return false;
    }
  }
  return true;
}

// The scene's meshes as placed by its nodes, one part each time a node
// names one, for clustering as it is read.
class SceneParts : public MeshParts {
 public:
  SceneParts(const aiScene& scene, TextureColors& textures) : scene_(scene), textures_(textures) {}
  // Whether every part is a mesh of faces; the faces they hold in `faces`.
  bool collect(size_t& faces);
  // Each part's pen colour, from its material (a texture is decoded for it).
  void paint();

  size_t part_count() const override { return parts_.size(); }
  size_t vertex_count(size_t part) const override { return parts_[part].mesh->mNumVertices; }
  void place(size_t part, size_t first, std::span<Point3> out) const override;
  size_t face_count(size_t part) const override { return parts_[part].mesh->mNumFaces; }
  void faces(size_t part, size_t first, std::span<std::span<const unsigned>> corners,
             std::span<uint8_t> colors) const override {
    const aiFace* faces = parts_[part].mesh->mFaces + first;
    for (size_t i = 0; i < corners.size(); ++i) {
      corners[i] = faces[i].mIndices ? std::span<const unsigned>(faces[i].mIndices, faces[i].mNumIndices)
                                     : std::span<const unsigned>();
    }
    std::fill(colors.begin(), colors.end(), parts_[part].color);
  }
  bool has_vertex_colors(size_t part) const override { return parts_[part].mesh->mColors[0] != nullptr; }
  void vertex_colors(size_t part, size_t first, std::span<uint32_t> out) const override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = file_vertex_color(*parts_[part].mesh, static_cast<unsigned>(first + i));
  }

 private:
  struct Part {
    const aiMesh* mesh = nullptr;
    Transform transform;
    bool identity = true;
    uint8_t color = kWhite;
  };
  bool add(unsigned index, const Transform& transform);

  const aiScene& scene_;
  TextureColors& textures_;
  std::vector<Part> parts_;
};

bool SceneParts::collect(size_t& faces) {
  faces = 0;
  if (!scene_.mRootNode || !scene_.mMeshes) return false;
  size_t nodes = 0;
  std::vector<std::pair<const aiNode*, Transform>> pending{{scene_.mRootNode, combine(Transform{}, scene_.mRootNode->mTransformation)}};
  while (!pending.empty()) {
    auto [node, transform] = pending.back();
    pending.pop_back();
    // The scene is not validated: a node graph that is not a tree is not
    // followed for ever, nor its children gathered without end.
    if (++nodes > kMostNodes || pending.size() > kMostNodes || (node->mNumMeshes && !node->mMeshes) ||
        (node->mNumChildren && !node->mChildren))
      return false;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (!add(node->mMeshes[i], transform)) return false;
      faces += parts_.back().mesh->mNumFaces;
    }
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i]) pending.push_back({node->mChildren[i], combine(transform, node->mChildren[i]->mTransformation)});
    }
  }
  return !parts_.empty();
}

// Points and lines are drawn as they are: a scene that has any is welded exactly.
bool SceneParts::add(unsigned index, const Transform& transform) {
  if (index >= scene_.mNumMeshes || !scene_.mMeshes[index]) return false;
  const aiMesh& mesh = *scene_.mMeshes[index];
  if (mesh.mNumFaces == 0 || !mesh.mFaces || !mesh.mVertices) return false;
  if (mesh.mPrimitiveTypes & (aiPrimitiveType_POINT | aiPrimitiveType_LINE)) return false;
  parts_.push_back({&mesh, transform, is_identity(transform), kWhite});
  return true;
}

void SceneParts::paint() {
  std::vector<int> colors(scene_.mNumMaterials, -1);  // each material's, once worked out
  for (Part& part : parts_) {
    const unsigned material = part.mesh->mMaterialIndex;
    if (material >= colors.size()) continue;
    if (colors[material] < 0) colors[material] = material_color(scene_, material, textures_);
    part.color = static_cast<uint8_t>(colors[material]);
  }
}

void SceneParts::place(size_t part, size_t first, std::span<Point3> out) const {
  const Part& p = parts_[part];
  const aiVector3D* vertices = p.mesh->mVertices + first;
  if (p.identity) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = {vertices[i].x, vertices[i].y, vertices[i].z};
  } else {
    for (size_t i = 0; i < out.size(); ++i) out[i] = convert::place(p.transform, vertices[i]);
  }
}

// A scene of faces far over the arena, clustered as it is read; nothing
// when it is to be welded exactly.
std::optional<Mesh> clustered_scene(const aiScene& scene, TextureColors& textures, uint32_t arena_bytes) {
  if (arena_bytes == 0) return std::nullopt;
  SceneParts parts(scene, textures);
  size_t faces = 0;
  if (!parts.collect(faces)) return std::nullopt;
  // Each face is a triangle at least.
  const size_t cells = clustering_cells(faces, arena_bytes);
  if (cells == 0) return std::nullopt;
  parts.paint();
  return cluster_while_reading(parts, cells);
}

bool& scenes_left_unfreed() {
  static bool left = false;
  return left;
}

void prepare(Assimp::Importer& importer) {
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  // The up axis is applied with every other format's frame (file_frame.h).
  importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
}

// What the reader gives with the scene: its format, its first bytes, and
// what decodes its textures.
struct Source {
  std::string extension;
  std::string head;
  TextureColors& textures;
};

// Assimp's validation refuses a mesh of vertices alone, which a point cloud
// is; such a scene is read unvalidated, and the walker checks every index
// it follows.
const aiScene* validated(Assimp::Importer& importer, const aiScene* scene) {
  if (!scene || !scene->mMeshes) return scene;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    if (scene->mMeshes[i] && scene->mMeshes[i]->mNumFaces == 0) return scene;
  }
  return importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
}

// A surface far over the arena is clustered from the scene as it was read:
// that walk checks every pointer and index it follows, as the exact walk of
// an unvalidated point cloud does.  Anything else is validated first.
std::optional<Mesh> mesh_of(Assimp::Importer& importer, const aiScene* read, const Source& source,
                            uint32_t arena_bytes, std::string& error) {
  std::optional<Mesh> mesh = read ? clustered_scene(*read, source.textures, arena_bytes) : std::nullopt;
  const aiScene* scene = read;
  if (!mesh) {
    scene = validated(importer, read);
    if (!scene) {
      error = reader_message(importer.GetErrorString());
      return std::nullopt;
    }
    if (scene->mNumMeshes == 0 || !scene->mMeshes) {
      error = "nothing to draw";
      return std::nullopt;
    }
    SceneWalker walker(*scene, source.textures);
    if (!walker.walk(error)) return std::nullopt;
    mesh = walker.take();
  }
  undo_reader_turn(mesh->positions, source.extension);
  mesh->frame = file_frame(*scene, source.extension, source.head);
  return mesh;
}

std::string head_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

// What is wrong with the material library an OBJ names, said the same
// whether a name outside the model's directory exists or not.
std::string material_library_warning(const std::filesystem::path& directory, const std::string& name) {
  CompanionProblem problem = name_problem(directory, directory, name);
  if (problem == CompanionProblem::none) open_regular(directory / name, problem);
  if (problem == CompanionProblem::none) return "";
  return "material library " + printable_name(name) + " " + std::string(companion_phrase(problem)) +
         "; the model is drawn without its colours";
}

// An OBJ names its material libraries on "mtllib" lines, in practice near
// its top; one that cannot be read leaves the model white.
std::string missing_material_library(const std::string& path, const std::string& head) {
  if (extension_of(path) != "obj") return "";
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  size_t at = 0;
  while ((at = head.find("mtllib", at)) != std::string::npos) {
    const bool line_start = at == 0 || head[at - 1] == '\n';
    at += 6;
    if (!line_start || at >= head.size() || (head[at] != ' ' && head[at] != '\t')) continue;
    const size_t end = head.find_first_of("\r\n", at);
    std::string name = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name.empty()) continue;
    if (std::string warning = material_library_warning(directory.empty() ? "." : directory, name); !warning.empty())
      return warning;
  }
  return "";
}

std::set<std::string> assimp_extensions() {
  Assimp::Importer importer;
  std::string list;
  importer.GetExtensionList(list);  // "*.3ds;*.obj;..."
  std::set<std::string> extensions;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = std::min(list.find(';', at), list.size());
    std::string item = list.substr(at, end - at);
    if (item.rfind("*.", 0) == 0) extensions.insert(lower(item.substr(2)));
    at = end + 1;
  }
  // Never the viewer's own model files; and not names that are mostly
  // something else (any XML or raw data file, projects) or that hold only
  // animations or cameras, which would be listed as models and fail.
  for (const char* other : {"3d", "xml", "raw", "prj", "bvh", "md5anim", "md5camera", "mot", "uc"}) extensions.erase(other);
  return extensions;
}

}  // namespace

std::optional<Mesh> read_scene_file(const std::string& path, std::string& error, std::string* warning,
                                    uint32_t arena_bytes) {
  Assimp::Importer importer;
  prepare(importer);
  auto* files = new ContainedIOSystem(path);  // the importer owns it
  importer.SetIOHandler(files);
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  TextureColors textures(directory.empty() ? "." : directory.string());
  const Source source{extension_of(path), head_of(path), textures};
  if (warning) *warning = missing_material_library(path, source.head);
  std::optional<Mesh> mesh = mesh_of(importer, importer.ReadFile(path, kReadFlags), source, arena_bytes, error);
  if (!mesh && files->problem() != CompanionProblem::none) error = companion_error(files->problem(), files->problem_name());
  if (warning && warning->empty()) *warning = textures.warning();
  // Freeing a large scene is a small block at a time (each face's corners).
  if (scenes_left_unfreed()) importer.GetOrphanedScene();
  return mesh;
}

std::optional<Mesh> read_scene_memory(const void* data, size_t size, const std::string& hint, std::string& error,
                                      uint32_t arena_bytes) {
  Assimp::Importer importer;
  prepare(importer);
  TextureColors textures("");
  const Source source{hint, std::string(static_cast<const char*>(data), std::min(size, kHeadBytes)), textures};
  return mesh_of(importer, importer.ReadFileFromMemory(data, size, kReadFlags, hint.c_str()), source, arena_bytes,
                 error);
}

void leave_scenes_unfreed() { scenes_left_unfreed() = true; }

bool reads_file_name(std::string_view file_name) {
  static const std::set<std::string> kExtensions = assimp_extensions();
  size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return kExtensions.count(lower(file_name.substr(dot + 1))) > 0;
}

std::string reader_message(std::string assimp_error) {
  // A reader that believes a damaged header asks for absurd amounts of
  // memory; Assimp passes on only the exception's name.
  if (assimp_error == "std::bad_alloc") return "needs more memory than there is; the file may be damaged";
  std::replace_if(assimp_error.begin(), assimp_error.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  while (!assimp_error.empty() && assimp_error.back() == ' ') assimp_error.pop_back();
  // Assimp's messages quote names from the file.
  return assimp_error.empty() ? "cannot be read" : printable_name(assimp_error);
}

}  // namespace convert
