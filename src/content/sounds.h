#pragma once
// Every sound of the game, synthesised from short recipes at start-up (or
// when first played). Nothing is loaded from files.

#include <string_view>
#include <vector>

namespace content {

struct SoundRecipe {
    const char* name; // the game's sound name, e.g. "sfxMiauw"
    // Exact length; the game's logic depends on it (a sound still playing changes what happens).
    double seconds;
    bool loops; // designed to loop without a click
    // Mono, count = lround(seconds * sampleRate).
    void (*render)(float* out, int count, int sampleRate);
};

const std::vector<SoundRecipe>& soundTable();          // every sound of the game
const SoundRecipe* findSound(std::string_view name);   // nullptr when unknown
int soundLength(const SoundRecipe& r, int sampleRate); // lround(seconds * sampleRate)
// Renders the recipe and brings it to the game's common loudness, never clipped (peak <= 0.95).
std::vector<float> renderSound(const SoundRecipe& r, int sampleRate);

} // namespace content
