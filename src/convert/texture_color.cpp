#include "convert/texture_color.h"

#include "convert/contained_io.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <stb_image.h>

#include <climits>
#include <filesystem>
#include <memory>

namespace convert {

namespace {

struct Pixels {
  std::unique_ptr<unsigned char, decltype(&stbi_image_free)> data{nullptr, &stbi_image_free};
  int width = 0;
  int height = 0;
};

// The mean of the pixels' colours; fully transparent pixels do not count.
std::optional<Rgb> mean_of(const unsigned char* rgba, size_t pixels) {
  double sum[3] = {0, 0, 0};
  size_t counted = 0;
  for (size_t i = 0; i < pixels; ++i, rgba += 4) {
    if (rgba[3] == 0) continue;
    for (int c = 0; c < 3; ++c) sum[c] += rgba[c];
    ++counted;
  }
  if (counted == 0) return std::nullopt;
  Rgb mean{};
  for (int c = 0; c < 3; ++c) mean[c] = static_cast<float>(sum[c] / (255.0 * double(counted)));
  return mean;
}

std::optional<Rgb> mean_of(const Pixels& pixels) {
  if (!pixels.data) return std::nullopt;
  return mean_of(pixels.data.get(), size_t(pixels.width) * size_t(pixels.height));
}

std::optional<Rgb> embedded_mean(const aiTexture& texture) {
  if (!texture.pcData) return std::nullopt;
  if (texture.mHeight != 0) {
    // Raw texels, blue green red alpha.
    std::optional<Rgb> mean = mean_of(reinterpret_cast<const unsigned char*>(texture.pcData),
                                      size_t(texture.mWidth) * texture.mHeight);
    if (mean) std::swap((*mean)[0], (*mean)[2]);
    return mean;
  }
  if (texture.mWidth == 0 || texture.mWidth > INT_MAX) return std::nullopt;
  Pixels pixels;
  int channels = 0;
  pixels.data.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(texture.pcData), int(texture.mWidth),
                                          &pixels.width, &pixels.height, &channels, 4));
  return mean_of(pixels);
}

std::optional<Rgb> file_mean(const std::string& directory, const std::string& name) {
  if (directory.empty()) return std::nullopt;
  std::filesystem::path path = std::filesystem::path(directory) / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // Files written on Windows name their textures with backslashes.
    std::string slashed = name;
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    path = std::filesystem::path(directory) / slashed;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  }
  // A texture is read from the model's own directory and below, as its
  // buffers are: a name such as /etc/shadow or ../../x is not followed.
  if (!lies_within(directory, path)) return std::nullopt;
  Pixels pixels;
  int channels = 0;
  pixels.data.reset(stbi_load(path.c_str(), &pixels.width, &pixels.height, &channels, 4));
  return mean_of(pixels);
}

}  // namespace

std::optional<Rgb> texture_mean_color(const aiScene& scene, const aiMaterial& material, const std::string& directory) {
  aiString name;
  if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
      material.GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS)
    return std::nullopt;
  if (name.length == 0) return std::nullopt;
  // A scene read without validation (a point cloud) is trusted no further
  // than it need be.
  for (unsigned i = 0; i < scene.mNumTextures; ++i) {
    if (!scene.mTextures || !scene.mTextures[i]) return std::nullopt;
  }
  if (const aiTexture* embedded = scene.GetEmbeddedTexture(name.C_Str())) return embedded_mean(*embedded);
  return file_mean(directory, name.C_Str());
}

}  // namespace convert
