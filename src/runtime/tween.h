#pragma once
// Easing curves for value animations (pulses, slides, banners). The game has
// exactly two: the shared curve for every pulse and slide, and a livelier one
// for the goal banner. They are chosen here, once.

namespace rt {

enum class Ease { Linear, Shared, Banner };

// t in [0, 1] -> eased progress; 0 -> 0 and 1 -> 1 for every curve.
double ease(Ease curve, double t);

enum class TweenProperty { Scale, Position, Angle };

} // namespace rt
