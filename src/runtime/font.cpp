/*
 * Keeps the program's fonts in one shared list and settles once which folder the assets come from.
 */
#include "runtime/font.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace rt {

int FontTable::add(FontDef def) {
    fonts_.push_back(std::move(def));
    return static_cast<int>(fonts_.size() - 1);
}

int FontTable::id(std::string_view name) const {
    // Of two fonts added under one name, the earlier is found.
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].name == name) return static_cast<int>(i);
    throw std::out_of_range("unknown font: " + std::string(name));
}

FontTable& fonts() {
    static FontTable table;
    return table;
}

std::string assetDir() {
    static const std::string dir = [] {
        // A non-empty value wins over both folders below; it is read on the first call only.
        if (const char* env = std::getenv("PAWPLAY_ASSETS"); env && *env) return std::string(env);
        if (char* base = SDL_GetBasePath()) {
            std::filesystem::path p = std::filesystem::path(base) / "assets";
            SDL_free(base);
            std::error_code ec;
            // With the error code, a failed check falls through to the build's folder instead of
            // throwing.
            if (std::filesystem::is_directory(p / "art", ec)) return p.string();
        }
        return std::string(PAWPLAY_ASSET_DIR);
    }();
    return dir;
}

} // namespace rt
