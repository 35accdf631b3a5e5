#pragma once
// Writes the game's synthesised sounds out as WAV files, for listening to
// them outside the game.

#include <filesystem>
#include <vector>

namespace rt {

// 16-bit PCM mono WAV. Returns false (and leaves no partial file) when the file cannot be written.
// Samples are clamped to -1..1. The file appears whole or not at all: it is written beside the
// target under a temporary name and renamed into place, which also replaces a symbolic link at
// `path` rather than writing through it.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate);

} // namespace rt
