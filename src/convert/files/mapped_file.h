// A whole regular file mapped read-only, for the readers that take a file's
// bytes at once (the declared-count checks, the converter's own readers):
// the kernel pages it in as they read, and nothing is copied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace convert {

class MappedFile {
 public:
  // Nothing mapped (bytes() empty) when the file cannot be opened, is not
  // a regular file or is empty: the caller's reader then says why.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool mapped() const { return data_ != nullptr; }
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace convert
