// Putting the model named on the command line on the DOS drive, as a DOS
// user would find it: its directory becomes the drive, it keeps its bare
// name there, and a name too long for the program's file field is opened by
// the DOS name the drive gives it.  The parser places the one MODEL of a
// run, --render each model of a batch, both by this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert/convert.h"

namespace host {

// A model as the command line named it, and the drive it is looked for on;
// place_model turns them into what the machine and the program are given.
struct ModelPlace {
  std::string drive_dir{};             // the drive: --drive's, else "" (the current directory)
  bool drive_given = false;            // --drive named it: the model's directory never replaces it
  std::optional<std::string> model{};  // MODEL as named; none when no model was named
  std::string host_path{};             // set by place_model: MODEL on the host, as named
};

// Where the model lies on the host: beside the drive when --drive names
// one, else as named.
std::string model_host_path(const std::string& drive_dir, bool drive_given, const std::string& model);

// Whether `dir` can be the drive: a directory the program may list and read.
bool can_be_the_drive(const std::string& dir);

// Makes `place` what the program is to be given: the model's directory as
// the drive (unless --drive named one, or the directory cannot be the
// drive, when the name is left for the program to report), the bare name,
// and for a name longer than the program's file field the DOS name that
// the drive, showing meshes converted with `mesh` for `dos_free_bytes` of
// memory, gives that file.  With no model, the drive is the current
// directory when it holds a model, else the installed samples.  What is
// wrong when the program cannot be given the model (a long name with no
// such file to take a DOS name from), else nothing.  Reads the drive's
// directory only for a long name.
std::optional<std::string> place_model(ModelPlace& place, uint32_t dos_free_bytes,
                                       const convert::ConvertOptions& mesh);

}  // namespace host
