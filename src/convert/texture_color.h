// The colour a textured material shows from afar: the mean of its base
// colour or diffuse texture, embedded in the file (GLB) or in a picture file
// beside the model, decoded with stb_image.
#pragma once

#include <array>
#include <optional>
#include <string>

struct aiMaterial;
struct aiScene;

namespace convert {

using Rgb = std::array<float, 3>;  // 0 to 1

// Nothing when the material has no texture, or it cannot be found or read.
// `directory` is where the model file lies ("" for a file read from memory,
// whose textures outside it cannot be found).
std::optional<Rgb> texture_mean_color(const aiScene& scene, const aiMaterial& material, const std::string& directory);

}  // namespace convert
