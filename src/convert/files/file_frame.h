// The frame a file was made in, as Assimp hands the file on: what the file
// says of itself (FBX's axis settings, Collada's up_axis), else its format's
// convention (convert/frame.h).  Some of Assimp's readers (3DS, ASE, DXF,
// IFC, MD2, MD5, MDC, IQM) turn their z-up scene to y up on their own, and
// its Collada reader applies up_axis; the first turn is undone here and the
// second is not made, so that the format's convention, and --up and --front,
// speak of the file's own axes for every format.
#pragma once

#include <string_view>

#include "convert/core/frame.h"

struct aiScene;

namespace convert {

// `extension` without the dot; `head` the file's first bytes (Collada names
// its up axis in its opening asset element).
Frame file_frame(const aiScene& scene, std::string_view extension, std::string_view head);

}  // namespace convert
