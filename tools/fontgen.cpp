// Converts two PSF console fonts (8 x 8 and 8 x 14, with Unicode tables) into
// C++ glyph tables in code page 437 order.
//   fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace {

struct Font {
  int height = 0;
  int glyph_count = 0;
  std::vector<uint8_t> glyphs;
  std::map<char32_t, int> by_codepoint;
};

bool read_gz(const char* path, std::vector<uint8_t>& out) {
  gzFile file = gzopen(path, "rb");
  if (!file) return false;
  uint8_t buffer[16384];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(file);
  return n == 0;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

bool parse_psf1(const std::vector<uint8_t>& d, Font& font) {
  uint8_t mode = d[2];
  font.height = d[3];
  font.glyph_count = (mode & 0x01) ? 512 : 256;
  size_t glyph_bytes = static_cast<size_t>(font.glyph_count) * static_cast<size_t>(font.height);
  if (d.size() < 4 + glyph_bytes) return false;
  font.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(glyph_bytes));
  if (!(mode & 0x02)) return false;  // no Unicode table: we cannot place glyphs
  size_t at = 4 + glyph_bytes;
  for (int glyph = 0; glyph < font.glyph_count && at + 1 < d.size(); ++glyph) {
    bool in_sequence = false;
    while (at + 1 < d.size()) {
      uint16_t u = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;
      if (!in_sequence && !font.by_codepoint.count(u)) font.by_codepoint[u] = glyph;
    }
  }
  return true;
}

bool parse_psf2(const std::vector<uint8_t>& d, Font& font) {
  uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16), bytes = le32(d, 20);
  uint32_t height = le32(d, 24), width = le32(d, 28);
  if (width != 8 || bytes != height || !(flags & 1)) return false;
  font.height = static_cast<int>(height);
  font.glyph_count = static_cast<int>(count);
  size_t end = header + static_cast<size_t>(count) * bytes;
  if (d.size() < end) return false;
  font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(end));
  size_t at = end;
  for (uint32_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
    bool in_sequence = false;
    while (at < d.size() && d[at] != 0xFF) {
      if (d[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      char32_t c = 0;
      int extra = 0;
      uint8_t b = d[at++];
      if (b < 0x80) c = b;
      else if ((b & 0xE0) == 0xC0) c = b & 0x1F, extra = 1;
      else if ((b & 0xF0) == 0xE0) c = b & 0x0F, extra = 2;
      else c = b & 0x07, extra = 3;
      while (extra-- > 0 && at < d.size()) c = (c << 6) | (d[at++] & 0x3F);
      if (!in_sequence && !font.by_codepoint.count(c)) font.by_codepoint[c] = static_cast<int>(glyph);
    }
    ++at;
  }
  return true;
}

bool load(const char* path, Font& font) {
  std::vector<uint8_t> data;
  if (!read_gz(path, data) || data.size() < 32) return false;
  if (data[0] == 0x36 && data[1] == 0x04) return parse_psf1(data, font);
  if (le32(data, 0) == 0x864AB572) return parse_psf2(data, font);
  return false;
}

// Characters a font may carry under a neighbouring code point only: the
// pointers of codes 16 and 17 as the geometric shapes, the no-break space
// of code 255 as a space.
constexpr std::pair<char32_t, char32_t> kStandIns[] = {
    {0x25BA, 0x25B6},
    {0x25C4, 0x25C0},
    {0x00A0, 0x0020},
};

std::map<char32_t, int>::const_iterator find_glyph(const Font& font, char32_t c) {
  auto it = font.by_codepoint.find(c);
  for (const auto& [wanted, stand_in] : kStandIns)
    if (it == font.by_codepoint.end() && c == wanted) it = font.by_codepoint.find(stand_in);
  return it;
}

void emit(std::ofstream& out, const Font& font, int height, const char* name, const char* path) {
  out << "const uint8_t " << name << "[256][" << height << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    char32_t c = platform::cp437_to_unicode(static_cast<uint8_t>(code));
    auto it = find_glyph(font, c);
    if (it == font.by_codepoint.end()) {
      std::fprintf(stderr, "fontgen: %s has no glyph for U+%04X (code %d); it stays blank\n", path,
                   static_cast<unsigned>(c), code);
    }
    out << "  {";
    for (int row = 0; row < height; ++row) {
      int value = 0;
      if (it != font.by_codepoint.end() && code != 0)
        value = font.glyphs[static_cast<size_t>(it->second) * static_cast<size_t>(font.height) + static_cast<size_t>(row)];
      out << value << (row + 1 < height ? "," : "");
    }
    out << "},\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp\n");
    return 2;
  }
  Font font8, font14;
  if (!load(argv[1], font8) || font8.height != 8) {
    std::fprintf(stderr, "fontgen: %s is not an 8 x 8 PSF font with a Unicode table\n", argv[1]);
    return 1;
  }
  if (!load(argv[2], font14) || font14.height != 14) {
    std::fprintf(stderr, "fontgen: %s is not an 8 x 14 PSF font with a Unicode table\n", argv[2]);
    return 1;
  }
  std::ofstream out(argv[3]);
  out << "// Generated by fontgen from " << argv[1] << " and " << argv[2] << ". Do not edit.\n";
  out << "#include \"platform/fonts.h\"\n\nnamespace platform {\n\n";
  emit(out, font8, 8, "kFont8x8", argv[1]);
  emit(out, font14, 14, "kFont8x14", argv[2]);
  out << "}  // namespace platform\n";
  return out ? 0 : 1;
}
