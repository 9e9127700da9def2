#include "convert/files/scene_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "convert/core/cluster.h"
#include "convert/files/contained_io.h"
#include "convert/core/ega_color.h"
#include "convert/files/file_frame.h"
#include "convert/files/mapped_file.h"
#include "convert/core/fit.h"
#include "convert/core/frame.h"
#include "convert/files/texture_color.h"
#include "convert/readers/readers.h"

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
// names one, in the order of a depth-first walk of the nodes: what the
// clustering and the exact weld (mesh_parts.h) read.
class SceneParts : public MeshParts {
 public:
  SceneParts(const aiScene& scene, TextureColors& textures) : scene_(scene), textures_(textures) {}
  // Gathers the parts; false, and why in `error`, when a node names a mesh
  // that is not there (or the graph is not a tree).  For clustering, with
  // `surfaces_only`, it is false as well when a mesh is not all polygons.
  bool collect(bool surfaces_only, std::string& error);
  // Each part's pen colour, from its material (a texture is decoded for it).
  void paint();

  size_t part_count() const override { return parts_.size(); }
  size_t vertex_count(size_t part) const override {
    return parts_[part].mesh->mVertices ? parts_[part].mesh->mNumVertices : 0;
  }
  void place(size_t part, size_t first, std::span<Point3> out) const override;
  void place_listed(size_t part, std::span<const uint32_t> vertices, std::span<Point3> out) const override;
  size_t face_count(size_t part) const override {
    return parts_[part].mesh->mFaces ? parts_[part].mesh->mNumFaces : 0;
  }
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
  uint8_t points_color(size_t part) const override { return parts_[part].color; }

 private:
  struct Part {
    const aiMesh* mesh = nullptr;
    Transform transform;
    bool identity = true;
    uint8_t color = kWhite;
  };

  const aiScene& scene_;
  TextureColors& textures_;
  std::vector<Part> parts_;
};

bool SceneParts::collect(bool surfaces_only, std::string& error) {
  if (!scene_.mRootNode) {
    error = "no geometry to draw";
    return false;
  }
  size_t nodes = 0;
  std::vector<std::pair<const aiNode*, Transform>> pending{{scene_.mRootNode, combine(Transform{}, scene_.mRootNode->mTransformation)}};
  while (!pending.empty()) {
    auto [node, transform] = pending.back();
    pending.pop_back();
    // The scene is not validated: a node graph that is not a tree is not
    // followed for ever, nor its children gathered without end.
    if (++nodes > kMostNodes || pending.size() > kMostNodes || (node->mNumMeshes && !node->mMeshes) ||
        (node->mNumChildren && !node->mChildren)) {
      error = "the scene's nodes do not form a tree";
      return false;
    }
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const unsigned index = node->mMeshes[i];
      if (!scene_.mMeshes || index >= scene_.mNumMeshes || !scene_.mMeshes[index]) {
        error = "a node names a mesh that is not there";
        return false;
      }
      const aiMesh& mesh = *scene_.mMeshes[index];
      if (mesh.mNumFaces != 0 && !mesh.mFaces) {
        error = "a mesh's faces are missing";
        return false;
      }
      // Points and lines are drawn as they are: a scene that has any is welded exactly.
      if (surfaces_only && (mesh.mNumFaces == 0 || !mesh.mVertices ||
                            (mesh.mPrimitiveTypes & (aiPrimitiveType_POINT | aiPrimitiveType_LINE))))
        return false;
      parts_.push_back({&mesh, transform, is_identity(transform), kWhite});
    }
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i]) pending.push_back({node->mChildren[i], combine(transform, node->mChildren[i]->mTransformation)});
    }
  }
  return !surfaces_only || !parts_.empty();
}

void SceneParts::paint() {
  std::vector<int> colors(scene_.mNumMaterials, -1);  // each material's, once worked out
  for (Part& part : parts_) {
    const unsigned material = part.mesh->mMaterialIndex;
    if (material >= colors.size() || !scene_.mMaterials) continue;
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

void SceneParts::place_listed(size_t part, std::span<const uint32_t> listed, std::span<Point3> out) const {
  const Part& p = parts_[part];
  const aiVector3D* vertices = p.mesh->mVertices;
  if (p.identity) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = {vertices[listed[i]].x, vertices[listed[i]].y, vertices[listed[i]].z};
  } else {
    for (size_t i = 0; i < out.size(); ++i) out[i] = convert::place(p.transform, vertices[listed[i]]);
  }
}

// A scene of faces far over the arena, clustered as it is read; nothing
// when it is to be welded exactly.
std::optional<Mesh> clustered_scene(const aiScene& scene, TextureColors& textures, uint32_t arena_bytes) {
  if (arena_bytes == 0) return std::nullopt;
  SceneParts parts(scene, textures);
  std::string ignored;
  if (!parts.collect(true, ignored)) return std::nullopt;
  size_t faces = 0;
  for (size_t part = 0; part < parts.part_count(); ++part) faces += parts.face_count(part);
  if (clustering_cells(faces, arena_bytes) == 0) return std::nullopt;
  parts.paint();
  return cluster_parts(parts, arena_bytes);
}

bool& own_readers_used() {
  static bool used = true;
  return used;
}

// An OBJ's material libraries and textures, found in the model's directory
// under the rules every companion file is opened by (contained_io.h).  A
// library that cannot be read so leaves the file to Assimp, which looks
// for it under other names and says what it could not open.
class CompanionFiles : public ObjCompanions {
 public:
  CompanionFiles(std::filesystem::path directory, TextureColors& textures)
      : directory_(std::move(directory)), textures_(textures) {}

  std::optional<std::string> material_library(std::string_view name) override {
    // Names Assimp would also try %XX-decoded, or with other slashes.
    if (name.find_first_of("%\\") != std::string_view::npos) return std::nullopt;
    CompanionProblem problem = name_problem(directory_, directory_, name);
    if (problem != CompanionProblem::none) return std::nullopt;
    FileHandle file = open_regular(directory_ / name, problem);
    if (!file) return std::nullopt;
    std::string text;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
      if (text.size() + got > kMostLibraryBytes) return std::nullopt;
      text.append(block, got);
    }
    if (std::ferror(file.get())) return std::nullopt;
    return text;
  }
  std::optional<std::array<float, 3>> texture_mean(std::string_view name) override {
    return textures_.file_color(std::string(name));
  }

 private:
  // A material library larger than this is no list of materials.
  static constexpr size_t kMostLibraryBytes = size_t{64} << 20;
  std::filesystem::path directory_;
  TextureColors& textures_;
};

// A file of a format the converter reads itself, mapped and read; nothing
// when it is left to Assimp.  `warning`, when given, gets a texture left out.
std::optional<Mesh> read_own_format_file(const std::string& path, uint32_t arena_bytes, std::string* warning) {
  const std::string extension = extension_of(path);
  if (!own_readers_used() || !has_own_reader(extension)) return std::nullopt;
  const MappedFile file(path);
  if (!file.mapped()) return std::nullopt;
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  TextureColors textures(directory.empty() ? "." : directory.string());
  CompanionFiles companions(directory.empty() ? "." : directory, textures);
  std::optional<Mesh> mesh = read_own_format(file.bytes(), extension, arena_bytes, &companions);
  if (mesh && warning) *warning = textures.warning();
  return mesh;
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
    SceneParts parts(*scene, source.textures);
    if (!parts.collect(false, error)) return std::nullopt;
    parts.paint();
    mesh = weld_parts(parts, error);
    if (!mesh) return std::nullopt;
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
  if (std::optional<Mesh> own = read_own_format_file(path, arena_bytes, warning)) return own;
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
  if (own_readers_used() && has_own_reader(extension_of("file." + hint))) {
    if (std::optional<Mesh> own =
            read_own_format({static_cast<const char*>(data), size}, extension_of("file." + hint), arena_bytes))
      return own;
  }
  Assimp::Importer importer;
  prepare(importer);
  TextureColors textures("");
  const Source source{hint, std::string(static_cast<const char*>(data), std::min(size, kHeadBytes)), textures};
  return mesh_of(importer, importer.ReadFileFromMemory(data, size, kReadFlags, hint.c_str()), source, arena_bytes,
                 error);
}

void leave_scenes_unfreed() { scenes_left_unfreed() = true; }

void use_own_readers(bool used) { own_readers_used() = used; }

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
