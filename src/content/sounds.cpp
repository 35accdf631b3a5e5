#include "content/sounds.h"

#include <algorithm>
#include <cmath>

#include "content/sound_recipes.h"

namespace content {

namespace {

// Background beds and songs sit under the effects, so that a catch or a click
// still stands out over the meadow or the crowd.
enum class Level { Effect, Bed };

struct Entry {
    SoundRecipe recipe;
    Level level;
};

// Lengths matter to the game: a button of the sound board stays grey, the
// view shakes and the level select keeps the music for exactly as long as the
// sound plays, and the victory fanfare's four hits fall on the winner sign's
// four pulses (every half second at 30 frames per second).
const std::vector<Entry>& entries() {
    namespace r = recipes;
    static const std::vector<Entry> table = {
        {{"sfxMiauw", 0.8, false, r::miauw}, Level::Effect},
        {{"sfxMousehit", 0.35, false, r::mousehit}, Level::Effect},
        {{"sfxMouseSqueak", 0.3, false, r::mouseSqueak}, Level::Effect},
        {{"sfxNature", 8.0, true, r::nature}, Level::Bed},
        {{"sfxVlinder", 0.5, false, r::vlinder}, Level::Effect},
        {{"sfxLight", 0.4, false, r::light}, Level::Effect},
        {{"sfxOptions", 0.25, false, r::options}, Level::Effect},
        {{"sfxClick", 0.08, false, r::click}, Level::Effect},
        {{"sfxSelectSong", 20.0, true, r::selectSong}, Level::Bed},
        {{"musicForcats", 24.0, true, r::musicForCats}, Level::Bed},
        {{"sfxCatPurr", 4.0, true, r::catPurr}, Level::Effect},
        {{"sfxCatPurr2", 5.0, false, r::catPurr2}, Level::Effect},
        {{"sfxCatcall", 1.5, false, r::catcall}, Level::Effect},
        {{"sfxWhistle", 1.5, false, r::whistle}, Level::Effect},
        {{"sfxKittenpurr", 4.0, false, r::kittenPurr}, Level::Effect},
        {{"sfxMouseSoundLong", 4.0, false, r::mouseSoundLong}, Level::Effect},
        {{"sfxBall", 0.2, false, r::ball}, Level::Effect},
        {{"sfxCheer", 6.0, true, r::cheer}, Level::Bed},
        {{"sfxFlute", 1.0, false, r::flute}, Level::Effect},
        {{"sfxGoal2", 3.0, true, r::goal2}, Level::Effect},
        {{"sfxHitFootball", 0.25, false, r::hitFootball}, Level::Effect},
        {{"sfxRun1", 1.0, true, r::run1}, Level::Effect},
        {{"sfxRun2", 1.0, true, r::run2}, Level::Effect},
        {{"sfxCopyCat", 12.8, true, r::copyCat}, Level::Bed},
        {{"sfxExplosion", 0.8, false, r::explosion}, Level::Effect},
        {{"sfxGnomeHit", 0.3, false, r::gnomeHit}, Level::Effect},
        {{"sfxLose", 1.5, false, r::lose}, Level::Effect},
        {{"sfxShoot", 0.5, false, r::shoot}, Level::Effect},
        {{"sfxVictory", 2.5, false, r::victory}, Level::Effect},
        {{"sfxWhackbomb", 0.7, false, r::whackbomb}, Level::Effect},
    };
    return table;
}

// Loudness as the ear hears it: the K-weighting of loudness meters (a gentle
// lift above 1.5 kHz, a roll-off below 40 Hz), so that a low purr and a
// bright whistle at the same number sound about equally loud.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// Weights a whole signal; local copies keep the filter state in registers.
std::vector<double> weighted(const std::vector<float>& s, Biquad f, Biquad g) {
    std::vector<double> out(s.size());
    double fz1 = 0, fz2 = 0, gz1 = 0, gz2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        const double y = f.b0 * x + fz1;
        fz1 = f.b1 * x - f.a1 * y + fz2;
        fz2 = f.b2 * x - f.a2 * y;
        const double z = g.b0 * y + gz1;
        gz1 = g.b1 * y - g.a1 * z + gz2;
        gz2 = g.b2 * y - g.a2 * z;
        out[i] = z;
    }
    return out;
}

Biquad highShelf(int sampleRate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(synth::kPi * f0 / sampleRate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad lowCut(int sampleRate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(synth::kPi * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Mean weighted power over the 20 ms blocks that are within 20 dB of the
// loudest one, so that a short bonk is judged by its sound, not by the
// silence after it.
double loudness(const std::vector<float>& s, int sampleRate) {
    const std::vector<double> w = weighted(s, highShelf(sampleRate), lowCut(sampleRate));
    const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate / 50));
    std::vector<double> powers;
    double sum = 0;
    std::size_t inBlock = 0;
    for (double y : w) {
        sum += y * y;
        if (++inBlock == block) {
            powers.push_back(sum / static_cast<double>(block));
            sum = 0;
            inBlock = 0;
        }
    }
    if (inBlock > 0) powers.push_back(sum / static_cast<double>(inBlock));
    if (powers.empty()) return 0;
    const double gate = *std::max_element(powers.begin(), powers.end()) * 0.01;
    double total = 0;
    int used = 0;
    for (double p : powers) {
        if (p >= gate) {
            total += p;
            ++used;
        }
    }
    return used > 0 ? std::sqrt(total / used) : 0.0;
}

double targetLoudness(Level level) {
    return level == Level::Bed ? 0.085 : 0.15;
}

Level levelOf(const SoundRecipe& r) {
    for (const Entry& e : entries())
        if (std::string_view(e.recipe.name) == r.name) return e.level;
    return Level::Effect;
}

} // namespace

const std::vector<SoundRecipe>& soundTable() {
    static const std::vector<SoundRecipe> table = [] {
        std::vector<SoundRecipe> t;
        for (const Entry& e : entries()) t.push_back(e.recipe);
        return t;
    }();
    return table;
}

const SoundRecipe* findSound(std::string_view name) {
    for (const SoundRecipe& r : soundTable())
        if (name == r.name) return &r;
    return nullptr;
}

int soundLength(const SoundRecipe& r, int sampleRate) {
    return static_cast<int>(std::lround(r.seconds * sampleRate));
}

std::vector<float> renderSound(const SoundRecipe& r, int sampleRate) {
    const int count = soundLength(r, sampleRate);
    if (count <= 0 || sampleRate <= 0) return {};
    std::vector<float> s(static_cast<std::size_t>(count), 0.0f);
    r.render(s.data(), count, sampleRate);

    // Take out any DC; a constant shift keeps a loop's join intact, and a
    // one-shot is faded once more so that it still starts and ends on zero.
    double mean = 0;
    for (float x : s) mean += x;
    mean /= count;
    for (float& x : s) x = static_cast<float>(x - mean);
    if (!r.loops) {
        const int in = std::min(count, std::max(1, sampleRate / 1000));
        const int out = std::min(count, std::max(1, sampleRate / 200));
        for (int i = 0; i < in; ++i)
            s[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
        for (int i = 0; i < out; ++i)
            s[static_cast<std::size_t>(count - 1 - i)] *=
                static_cast<float>(i) / static_cast<float>(out);
    }

    const double loud = loudness(s, sampleRate);
    double peak = 0;
    for (float x : s) peak = std::max(peak, static_cast<double>(std::abs(x)));
    if (loud <= 0 || peak <= 0) return s;
    // Just under 0.95, so that rounding to float cannot take it over.
    const double gain = std::min(targetLoudness(levelOf(r)) / loud, 0.9499 / peak);
    for (float& x : s) x = static_cast<float>(x * gain);
    return s;
}

} // namespace content
