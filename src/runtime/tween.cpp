#include "runtime/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

double ease(Ease curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Ease::Linear:
        return t;
    case Ease::Shared:
        // Sine in-out: soft at both ends, so a pulse breathes instead of ticking.
        return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    case Ease::Banner: {
        // Back-out: overshoots a little and settles, which gives a banner a bounce.
        constexpr double s = 1.70158;
        const double u = t - 1;
        return 1 + u * u * ((s + 1) * u + s);
    }
    }
    return t;
}

} // namespace rt
