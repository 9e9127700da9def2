// The mesh converter's one face: everything outside src/convert/ (the
// viewer's hosts, the page, tools, fuzzers, benchmarks) includes this and
// nothing else of the converter.  Behind it are two rooms: core/, which
// knows no file format and needs no Assimp (the page builds it alone), and
// files/, which reads files (Assimp in a guarded, sandboxed child, contained
// companion files, checks before reading) and writes outputs whole.  Beside
// this face: korvantise-convert's command (cli.h) and the options both
// commands take (mesh_options.h, option_table.h).
//
// Each entry point below says what it needs, what it gives and what it
// costs.  Errors are values: a function that can fail gives nothing and a
// one-line reason a user can act on in `error`; none throws.
#pragma once

// ---- Converting: one pipeline, four ways in ----------------------------------
//
// convert_file(path, options, error)                  files/converter.h
//   Needs: a mesh file's path (any format Assimp reads, not a ".3d").
//   Gives: the model file's text and its counts (Conversion), or a reason.
//   Costs: reads the file in this process, with Assimp: a hostile file can
//   hang or exhaust it.  For tests, tools and fuzzers; the programs use
//   convert_file_guarded.  Time and memory grow with the file, a few hundred
//   bytes a triangle at the peak.
// convert_memory(data, size, hint, options, error)    files/converter.h
//   Needs: a whole file in memory and its extension as `hint`.  Gives and
//   costs as convert_file, without companion files (no textures, no .mtl).
// convert_file_guarded(path, options, error, ...)     files/guarded.h
//   Needs: a path; optionally the child's processor seconds and memory cap.
//   Gives: as convert_file, or why the child failed, crashed or ran out.
//   Costs: a fork per file; the child reads only the model's directory
//   (reader_sandbox_available says what this kernel enforces) and is stopped
//   at its limits.  set_conversion_stop lets a window end it at once.
// convert_faces(faces, name, head, options, error)    core/faces.h
//   Needs: faces a reader outside the converter has already read and placed
//   (FaceList), the file's name (its format) and first bytes (Collada's
//   up axis).  Gives: as convert_file.  Costs: no file access and no Assimp;
//   a copy of the points, clustered as they are taken when far over the arena.
// convert_own_format(bytes, name, options, error, companions)   readers/readers.h
//   Needs: a whole STL, PLY or OBJ file's bytes and its name, and for an
//   OBJ the files beside it (ObjCompanions, readers/obj.h).  Gives: as
//   convert_file, from the converter's own readers; nothing with an empty
//   `error` when they leave the file to Assimp.  Costs: no file access and
//   no Assimp: the page's way in for these formats.  (The desktop's
//   read_scene_file and read_scene_memory try these readers first.)
// convert_mesh(mesh, options, error)                   core/convert_mesh.h
//   Needs: a Mesh in its file's frame.  Gives: the model file.  Costs: the
//   edges, pen path and any simplifying, in time near linear in the mesh.
// summary_line(name, conversion)                       core/convert_mesh.h
//   The one line both programs print for a conversion.
//
// ---- How much room a model has ----------------------------------------------
//
// arena_for_memory(dos_free_bytes), default_arena_bytes(), model_bytes(...)
//   core/budget.h.  Pure arithmetic over the viewer's own memory plan (its
//   heap reserve and off-screen bitmap, read from the program's state).
//
// ---- The options that say how a mesh is drawn (both commands) --------------
//
// kMeshRows, mesh_row, is_mesh_option, read_mesh_option, check_mesh_options,
// same_drawing
//   mesh_options.h.  mesh_row(name, help) is the option's row for a
//   program's table, its domain shared, its help the program's own.
//   read_mesh_option needs the words after '='; gives a message for a
//   wrong one.  check_mesh_options holds the rule every caller keeps (an up
//   and a front along one axis: core/frame.h's choice_problem, which
//   convert_faces holds too), with its one message.
// cli::OptionRow and its helpers                        option_table.h
//   The rows --help, the man pages and the completions are made from, with
//   each option's domain: read_value reads a value by it, refusal words
//   the message for a wrong one.
// option_rows(), run_convert_command(args, out, err)   cli.h
//   korvantise-convert itself: its rows, and the command run whole (exit 0,
//   1 or 2; the output written whole or not at all).
//
// ---- Which files are meshes --------------------------------------------------
//
// reads_file_name(name)                                files/scene_reader.h
//   Whether a name's extension is one Assimp reads (never ".3d").  Costs
//   one look at Assimp's list, kept for the process.
// extension_of(name)                                   core/frame.h
//   The one reading of a name's format: lower case, without the dot.
// nearest_ega_color(r, g, b)                           core/ega_color.h
//   A material's pen colour, as the scene reader picks it.
//
// ---- Writing an output whole ---------------------------------------------------
//
// OutputFile, refuse_to_replace                        files/replace_target.h
//   Needs: a target path.  Gives: a file beside it (unnamed where the file
//   system allows) that takes the target's name only on commit; a symbolic
//   link, a device or a directory is refused.  Costs: one file descriptor
//   until committed or set aside.  The one writer: korvantise-convert's
//   model files and the viewer's pictures both go through it.
//
// ---- The stages, one at a time (benchmarks and fuzzers) -------------------------
//
// MeshBuilder (core/mesh.h), collect_edges (core/edges.h), plan_pen_path
// (core/pen_path.h), read_scene_file (files/scene_reader.h),
// check_declared_counts (files/declared_counts.h): each stage of
// convert_file alone, with the contract its header states.

#include "convert/cli.h"
#include "convert/core/budget.h"
#include "convert/core/convert_mesh.h"
#include "convert/core/edges.h"
#include "convert/core/ega_color.h"
#include "convert/core/faces.h"
#include "convert/core/frame.h"
#include "convert/core/mesh.h"
#include "convert/mesh_options.h"
#include "convert/option_table.h"
#include "convert/core/pen_path.h"
#include "convert/files/converter.h"
#include "convert/files/declared_counts.h"
#include "convert/files/guarded.h"
#include "convert/files/reader_sandbox.h"
#include "convert/files/replace_target.h"
#include "convert/files/scene_reader.h"
#include "convert/readers/readers.h"
