#include "convert/scene_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>
#include <vector>

#include "convert/contained_io.h"
#include "convert/ega_color.h"

namespace convert {

namespace {

// No triangulation and no welding by Assimp: polygons keep their outlines,
// and welding is done on the final positions, across meshes.  Validation
// refuses indices out of range.
constexpr unsigned kReadFlags = aiProcess_ValidateDataStructure;
constexpr uint32_t kUnset = UINT32_MAX;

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
// to its diffuse or base colour.
uint8_t material_color(const aiScene& scene, unsigned index) {
  if (index >= scene.mNumMaterials || !scene.mMaterials[index]) return kWhite;
  const aiMaterial& material = *scene.mMaterials[index];
  aiColor4D color;
  if (material.Get(AI_MATKEY_COLOR_DIFFUSE, color) != AI_SUCCESS && material.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS)
    return kWhite;
  return is_stand_in(material, color) ? kWhite : nearest_ega_color(color.r, color.g, color.b);
}

class SceneWalker {
 public:
  explicit SceneWalker(const aiScene& scene) : scene_(scene) {}
  bool walk(std::string& error);
  Mesh take() { return builder_.take(); }

 private:
  bool add_mesh(unsigned index, const Transform& transform, std::string& error);
  bool add_face(const aiFace& face, const aiMesh& mesh, const Transform& transform, uint8_t color);

  const aiScene& scene_;
  MeshBuilder builder_;
  std::vector<uint32_t> welded_;  // the current mesh's vertices, as welded
  std::vector<uint32_t> corners_;
};

bool SceneWalker::walk(std::string& error) {
  if (!scene_.mRootNode) {
    error = "no geometry to draw";
    return false;
  }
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
  const uint8_t color = material_color(scene_, mesh.mMaterialIndex);
  welded_.assign(mesh.mNumVertices, kUnset);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    if (!add_face(mesh.mFaces[f], mesh, transform, color)) {
      error = "a face uses a vertex index out of range";
      return false;
    }
  }
  return true;
}

bool SceneWalker::add_face(const aiFace& face, const aiMesh& mesh, const Transform& transform, uint8_t color) {
  corners_.clear();
  for (unsigned i = 0; i < face.mNumIndices; ++i) {
    unsigned v = face.mIndices[i];
    if (v >= mesh.mNumVertices || !mesh.mVertices) return false;
    if (welded_[v] == kUnset) welded_[v] = builder_.vertex(place(transform, mesh.mVertices[v]));
    corners_.push_back(welded_[v]);
  }
  if (corners_.size() == 1) builder_.dot(corners_[0], color);
  else if (corners_.size() == 2) builder_.segment(corners_[0], corners_[1], color);
  else if (corners_.size() >= 3) builder_.polygon(corners_, color);
  return true;
}

void prepare(Assimp::Importer& importer) {
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

std::optional<Mesh> mesh_of(const aiScene* scene, const Assimp::Importer& importer, std::string& error) {
  if (!scene) {
    error = reader_message(importer.GetErrorString());
    return std::nullopt;
  }
  if (scene->mNumMeshes == 0) {
    error = "no geometry to draw";
    return std::nullopt;
  }
  SceneWalker walker(*scene);
  if (!walker.walk(error)) return std::nullopt;
  return walker.take();
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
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

std::optional<Mesh> read_scene_file(const std::string& path, std::string& error) {
  Assimp::Importer importer;
  prepare(importer);
  auto* files = new ContainedIOSystem(path);  // the importer owns it
  importer.SetIOHandler(files);
  std::optional<Mesh> mesh = mesh_of(importer.ReadFile(path, kReadFlags), importer, error);
  if (!mesh && !files->refused().empty()) error = "refers to a file outside its directory: " + files->refused();
  return mesh;
}

std::optional<Mesh> read_scene_memory(const void* data, size_t size, const std::string& hint, std::string& error) {
  Assimp::Importer importer;
  prepare(importer);
  return mesh_of(importer.ReadFileFromMemory(data, size, kReadFlags, hint.c_str()), importer, error);
}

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
  return assimp_error.empty() ? "cannot be read" : assimp_error;
}

}  // namespace convert
