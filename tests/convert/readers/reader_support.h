// What the own readers' tests share: a file converted with the own readers
// or through Assimp alone, and where two model files first part.
#pragma once

#include <string>

namespace reader_test {

// The summary line and the model file from a whole file's bytes in memory
// (its format `extension`), or "error: " and the message.
std::string converted(const std::string& bytes, const std::string& extension, bool own_readers);

// "" when equal, else the first line where they part, of each.
std::string first_difference(const std::string& a, const std::string& b);

std::string replace_all(std::string text, const std::string& from, const std::string& to);

}  // namespace reader_test
