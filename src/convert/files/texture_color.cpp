#include "convert/files/texture_color.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <stb_image.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "convert/files/contained_io.h"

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

// PNG's and JPEG's signatures: nothing else is handed to the decoder.
bool is_png_or_jpeg(const unsigned char* head, size_t size) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
  return (size >= sizeof kPng && std::memcmp(head, kPng, sizeof kPng) == 0) ||
         (size >= sizeof kJpeg && std::memcmp(head, kJpeg, sizeof kJpeg) == 0);
}

// Files written on Windows name their textures with backslashes.
std::string slashed(std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : c;
  return name;
}

}  // namespace

void TextureColors::warn(const std::string& shown, std::string_view why) {
  if (warning_.empty()) warning_ = "texture " + shown + " " + std::string(why) + "; its material is drawn in its own colour";
}

// Whether a texture is decoded, judged by its first bytes (`signature`)
// and its header (`header`: whether it could be read, and the size it
// declares), counting it when it is.
bool TextureColors::accepted(bool signature, bool header, int width, int height, const std::string& shown) {
  if (!signature) {
    warn(shown, "is not a PNG or JPEG picture");
    return false;
  }
  if (!header) {
    warn(shown, "cannot be decoded");
    return false;
  }
  if (uint64_t(width) * uint64_t(height) > kMostTexturePixels) {
    warn(shown, "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, over 16 megapixels");
    return false;
  }
  if (decoded_ >= kMostTextures) {
    warn(shown, "is past the " + std::to_string(kMostTextures) + " textures decoded for one model");
    return false;
  }
  ++decoded_;
  return true;
}

std::optional<Rgb> TextureColors::picture_mean(const unsigned char* bytes, size_t size, const std::string& shown) {
  int width = 0, height = 0, channels = 0;
  const bool header = size <= INT_MAX && stbi_info_from_memory(bytes, int(size), &width, &height, &channels);
  if (!accepted(is_png_or_jpeg(bytes, size), header, width, height, shown)) return std::nullopt;
  Pixels pixels;
  pixels.data.reset(stbi_load_from_memory(bytes, int(size), &pixels.width, &pixels.height, &channels, 4));
  if (!pixels.data) warn(shown, "cannot be decoded");
  return mean_of(pixels);
}

// Only the header is read before the picture is judged.
std::optional<Rgb> TextureColors::stream_mean(std::FILE* file, const std::string& shown) {
  unsigned char head[8] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  int width = 0, height = 0, channels = 0;
  const bool header = std::fseek(file, 0, SEEK_SET) == 0 && stbi_info_from_file(file, &width, &height, &channels);
  if (!accepted(is_png_or_jpeg(head, got), header, width, height, shown)) return std::nullopt;
  Pixels pixels;
  pixels.data.reset(stbi_load_from_file(file, &pixels.width, &pixels.height, &channels, 4));
  if (!pixels.data) warn(shown, "cannot be decoded");
  return mean_of(pixels);
}

std::optional<Rgb> TextureColors::embedded_mean(const aiTexture& texture, const std::string& shown) {
  if (!texture.pcData) return std::nullopt;
  if (texture.mHeight != 0) {
    // Raw texels, blue green red alpha, which the reader has already made.
    std::optional<Rgb> mean = mean_of(reinterpret_cast<const unsigned char*>(texture.pcData),
                                      size_t(texture.mWidth) * texture.mHeight);
    if (mean) std::swap((*mean)[0], (*mean)[2]);
    return mean;
  }
  return picture_mean(reinterpret_cast<const unsigned char*>(texture.pcData), texture.mWidth, shown);
}

// A texture is read from the model's own directory and below, as its
// buffers are, and only from a regular file.
std::optional<Rgb> TextureColors::file_mean(const std::string& name) {
  const std::string shown = printable_name(name);
  std::filesystem::path path = std::filesystem::path(directory_) / name;
  CompanionProblem problem = name_problem(directory_, directory_, name);
  std::error_code ec;
  if (problem == CompanionProblem::none && !std::filesystem::exists(path, ec) && slashed(name) != name) {
    path = std::filesystem::path(directory_) / slashed(name);
    problem = name_problem(directory_, directory_, slashed(name));
  }
  FileHandle file = problem == CompanionProblem::none ? open_regular(path, problem) : FileHandle(nullptr, &std::fclose);
  if (!file) {
    warn(shown, companion_phrase(problem));
    return std::nullopt;
  }
  return stream_mean(file.get(), shown);
}

std::optional<Rgb> TextureColors::file_color(const std::string& name) {
  if (name.empty() || directory_.empty()) return std::nullopt;
  return file_mean(name);
}

std::optional<Rgb> TextureColors::mean_color(const aiScene& scene, const aiMaterial& material) {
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
  if (const aiTexture* embedded = scene.GetEmbeddedTexture(name.C_Str()))
    return embedded_mean(*embedded, "embedded in the file (" + printable_name(name.C_Str()) + ")");
  if (directory_.empty()) return std::nullopt;
  return file_mean(name.C_Str());
}

}  // namespace convert
