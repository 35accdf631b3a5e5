// A frame's passes skip the instances whose kind lacks the event; a kind
// has an event when it, or a family base it derives from, overrides it.

#include <gtest/gtest.h>

#include "runtime/instance.h"

namespace {

struct Plain : rt::Instance {};
struct Stepper : rt::Instance {
    void onStep() override {}
};
struct FamilyBase : rt::Instance {
    void onBeginStep() override {}
    void onDraw() override {}
};
struct FamilyMember : FamilyBase {
    void onTap() override {}
    void onAnimationEnd() override {}
};
struct Everything : rt::Instance {
    void onBeginStep() override {}
    void onTap() override {}
    void onStep() override {}
    void onOutsideRoom() override {}
    void onEndStep() override {}
    void onDraw() override {}
};

TEST(KindEvents, AKindHasTheEventsItOrItsFamilyOverrides) {
    EXPECT_EQ(rt::eventsOf<Plain>(), 0u);
    EXPECT_EQ(rt::eventsOf<Stepper>(), rt::kHasStep);
    EXPECT_EQ(rt::eventsOf<FamilyMember>(),
              rt::kHasBeginStep | rt::kHasDraw | rt::kHasTap | rt::kHasAnimationEnd);
    EXPECT_EQ(rt::eventsOf<Everything>(), rt::kHasBeginStep | rt::kHasTap | rt::kHasStep |
                                              rt::kHasOutsideRoom | rt::kHasEndStep | rt::kHasDraw);
}

} // namespace
