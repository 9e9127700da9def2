// Converts PSF console fonts (8 x 8 and 8 x 14, with Unicode tables) into C++
// glyph tables in code page 437 order.
//   fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp [EXTRA8.psf.gz EXTRA14.psf.gz]
// A font's Unicode table may lend one glyph to several characters, the first
// listed being the glyph's own; the Uni2 fonts draw the double-line box
// characters with their single-line glyphs that way.  A character that is
// only lent a glyph takes its own from the extra font when that has one.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/cp437.h"

namespace {

struct GlyphRef {
  int glyph = 0;
  bool own = false;  // the first character of the glyph's Unicode list
};

struct Font {
  std::string path;
  int height = 0;
  int glyph_count = 0;
  std::vector<uint8_t> glyphs;
  std::map<char32_t, GlyphRef> by_codepoint;

  void add(char32_t c, int glyph, bool own) {
    auto it = by_codepoint.find(c);
    if (it == by_codepoint.end() || (own && !it->second.own)) by_codepoint[c] = {glyph, own};
  }
  const uint8_t* rows(int glyph) const {
    return glyphs.data() + static_cast<size_t>(glyph) * static_cast<size_t>(height);
  }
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
    bool first = true;
    while (at + 1 < d.size()) {
      uint16_t u = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;
      if (in_sequence) continue;
      font.add(u, glyph, first);
      first = false;
    }
  }
  return true;
}

char32_t read_utf8(const std::vector<uint8_t>& d, size_t& at) {
  uint8_t b = d[at++];
  char32_t c = b;
  int extra = 0;
  if ((b & 0xE0) == 0xC0) c = b & 0x1F, extra = 1;
  else if ((b & 0xF0) == 0xE0) c = b & 0x0F, extra = 2;
  else if (b >= 0x80) c = b & 0x07, extra = 3;
  while (extra-- > 0 && at < d.size()) c = (c << 6) | (d[at++] & 0x3F);
  return c;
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
    bool first = true;
    while (at < d.size() && d[at] != 0xFF) {
      if (d[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      char32_t c = read_utf8(d, at);
      if (in_sequence) continue;
      font.add(c, static_cast<int>(glyph), first);
      first = false;
    }
    ++at;
  }
  return true;
}

bool load(const char* path, Font& font) {
  font.path = path;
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

// The glyph's own font first, then the extra font's own glyph, then a lent one.
const uint8_t* find_glyph(const Font& font, const Font* extra, char32_t c) {
  auto it = font.by_codepoint.find(c);
  if (it != font.by_codepoint.end() && it->second.own) return font.rows(it->second.glyph);
  if (extra) {
    auto extra_it = extra->by_codepoint.find(c);
    if (extra_it != extra->by_codepoint.end() && extra_it->second.own) return extra->rows(extra_it->second.glyph);
  }
  if (it != font.by_codepoint.end()) return font.rows(it->second.glyph);
  return nullptr;
}

const uint8_t* glyph_for(const Font& font, const Font* extra, char32_t c) {
  if (const uint8_t* rows = find_glyph(font, extra, c)) return rows;
  for (const auto& [wanted, stand_in] : kStandIns)
    if (c == wanted) return find_glyph(font, extra, stand_in);
  return nullptr;
}

void emit(std::ofstream& out, const Font& font, const Font* extra, const char* name) {
  out << "const uint8_t " << name << "[256][" << font.height << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    char32_t c = platform::cp437_to_unicode(static_cast<uint8_t>(code));
    const uint8_t* rows = glyph_for(font, extra, c);
    if (!rows) {
      std::fprintf(stderr, "fontgen: %s has no glyph for U+%04X (code %d); it stays blank\n", font.path.c_str(),
                   static_cast<unsigned>(c), code);
    }
    out << "  {";
    for (int row = 0; row < font.height; ++row) {
      // Code 0 shows as a blank on the PC, whatever the font lends it.
      int value = rows && code != 0 ? rows[row] : 0;
      out << value << (row + 1 < font.height ? "," : "");
    }
    out << "},\n";
  }
  out << "};\n\n";
}

bool load_sized(const char* path, int height, Font& font) {
  if (load(path, font) && font.height == height) return true;
  std::fprintf(stderr, "fontgen: %s is not an 8 x %d PSF font with a Unicode table\n", path, height);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp [EXTRA8.psf.gz EXTRA14.psf.gz]\n");
    return 2;
  }
  Font font8, font14, extra8, extra14;
  if (!load_sized(argv[1], 8, font8) || !load_sized(argv[2], 14, font14)) return 1;
  bool with_extra = argc == 6;
  if (with_extra && (!load_sized(argv[4], 8, extra8) || !load_sized(argv[5], 14, extra14))) return 1;
  std::ofstream out(argv[3]);
  out << "// Generated by fontgen from " << argv[1] << " and " << argv[2];
  if (with_extra) out << ", with " << argv[4] << " and " << argv[5];
  out << ". Do not edit.\n";
  out << "#include \"platform/machine/fonts.h\"\n\nnamespace platform {\n\n";
  emit(out, font8, with_extra ? &extra8 : nullptr, "kFont8x8");
  emit(out, font14, with_extra ? &extra14 : nullptr, "kFont8x14");
  out << "}  // namespace platform\n";
  return out ? 0 : 1;
}
