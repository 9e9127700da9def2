#include "host/drive/model_place.h"

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "core/file_field.h"
#include "host/drive/installed_data.h"
#include "host/drive/mesh_translator.h"
#include "platform/machine/dos_names.h"

namespace host {

namespace {

// The program's file field holds no more; a longer name would be cut to
// another file's name.
constexpr size_t kMaxModelNameLength = korvantise::FileField::kCapacity;

// The model's directory becomes the drive unless --drive names one, so that
// FILE lists the models beside it and the program gets the bare name, as a
// DOS program started in that directory would.  A directory that cannot be
// the drive leaves the name as it is, for the program to report.
//
// With no model at all, the current directory is the drive when it holds a
// model; otherwise, for an installed program, the installed samples, since a
// program started from a menu runs in the home directory, where FILE would
// list nothing to show.
void drive_from_model(ModelPlace& place) {
  if (place.drive_given) return;
  if (!place.model) {
    if (holds_a_model(place.drive_dir)) return;
    if (auto samples = installed_models_dir()) place.drive_dir = *samples;
    return;
  }
  const std::filesystem::path model(*place.model);
  std::string name = model.filename().string();
  if (!model.has_parent_path() || name.empty() || name == "." || name == "..") return;
  if (!can_be_the_drive(model.parent_path().string())) return;
  place.drive_dir = model.parent_path().string();
  place.model = name;
}

// A name longer than the program's file field is opened by the DOS name the
// drive gives it, as a DOS user would type it.
std::optional<std::string> take_dos_name(ModelPlace& place, uint32_t dos_free_bytes,
                                         const convert::ConvertOptions& mesh) {
  std::string& name = *place.model;
  if (name.size() <= kMaxModelNameLength) return std::nullopt;
  const MeshTranslator translator(dos_free_bytes, mesh);
  const platform::DosDirectory drive = platform::DosDirectory::read(place.drive_dir, &translator);
  if (const platform::DosDirEntry* entry = drive.find_linux_name(name)) {
    name = entry->dos_name;
    return std::nullopt;
  }
  const std::string& dir = place.drive_dir;
  return "model file name longer than " + std::to_string(kMaxModelNameLength) + " characters: " + name +
         "\nno such file on the drive (" + (dir.empty() ? std::string("the current directory") : dir) +
         ") to open by its DOS name";
}

}  // namespace

std::string model_host_path(const std::string& drive_dir, bool drive_given, const std::string& model) {
  if (!drive_given) return model;
  return (std::filesystem::path(drive_dir) / model).string();
}

bool can_be_the_drive(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), R_OK | X_OK) == 0;
}

std::optional<std::string> place_model(ModelPlace& place, uint32_t dos_free_bytes,
                                       const convert::ConvertOptions& mesh) {
  if (place.model) place.host_path = model_host_path(place.drive_dir, place.drive_given, *place.model);
  drive_from_model(place);
  if (!place.model) return std::nullopt;
  return take_dos_name(place, dos_free_bytes, mesh);
}

}  // namespace host
