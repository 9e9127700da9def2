// The colour a textured material shows from afar: the mean of its base
// colour or diffuse texture, embedded in the file (GLB) or in a picture file
// beside the model, decoded with stb_image.  A file of a few hundred bytes
// can declare a texture of gigapixels, so a texture's header is read first,
// only PNG and JPEG are decoded, and within fixed bounds; a texture that is
// left out is said in one warning and its material keeps its own colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct aiMaterial;
struct aiScene;
struct aiTexture;

namespace convert {

using Rgb = std::array<float, 3>;  // 0 to 1

// The largest texture decoded: 4096 x 4096 pixels' worth (16 megapixels,
// 64 MB as RGBA).
constexpr uint64_t kMostTexturePixels = uint64_t{4096} * 4096;
// Textures decoded for one model at most; the rest are left out.
constexpr int kMostTextures = 16;

class TextureColors {
 public:
  // `directory` is where the model file lies ("" for a file read from
  // memory, whose textures outside it cannot be found).
  explicit TextureColors(std::string directory) : directory_(std::move(directory)) {}

  // Nothing when the material has no texture, or it is left out.
  std::optional<Rgb> mean_color(const aiScene& scene, const aiMaterial& material);
  // The mean of the texture file of that name beside the model (as a
  // material's texture in the model's directory is found); nothing when
  // there is none, or it is left out.  For readers that name textures
  // without a scene.
  std::optional<Rgb> file_color(const std::string& name);
  // The first texture left out, said in one line ("" when none was).
  const std::string& warning() const { return warning_; }

 private:
  std::optional<Rgb> embedded_mean(const aiTexture& texture, const std::string& shown);
  std::optional<Rgb> file_mean(const std::string& name);
  std::optional<Rgb> picture_mean(const unsigned char* bytes, size_t size, const std::string& shown);
  std::optional<Rgb> stream_mean(std::FILE* file, const std::string& shown);
  bool accepted(bool signature, bool header, int width, int height, const std::string& shown);
  void warn(const std::string& shown, std::string_view why);

  std::string directory_;
  int decoded_ = 0;
  std::string warning_;
};

}  // namespace convert
