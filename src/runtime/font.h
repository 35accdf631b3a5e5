#pragma once
// The font table: the game's fonts by name, each a file copied into the
// build's assets and a point size. A font's id is its place in the table.

#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct FontDef {
    std::string name;
    std::string file; // under assets/fonts/
    int size = 24;
};

class FontTable {
  public:
    int add(FontDef def);
    int id(std::string_view name) const; // throws std::out_of_range
    const std::vector<FontDef>& all() const { return fonts_; }

  private:
    std::vector<FontDef> fonts_;
};

FontTable& fonts();

// Where art and fonts live: beside the program, else where the build put them.
std::string assetDir();

} // namespace rt
