/*
 * Turns a tween's linear progress into eased progress by picking one Tweeny curve per enumerator
 * and running it from 0 to 1. Tweeny serves purely as a set of formulas here: no tween object is
 * made and nothing is kept between calls, so the same input gives the same result. The names
 * registered at the end stand in the same order as the enumerators in Ease.h.
 */
#include "engine/tween/Ease.h"

#include <cstdint>
#include <tweeny/tweeny.h>
#include "engine/core/Registry.h"

namespace engine {

// Both ends are settled before a curve is chosen, so only Linear reaches Tweeny with t at or below
// 0, and there a negative t gives a negative result: -0.5 stays -0.5.
float Evaluate(Ease ease, float t) {
    using namespace tweeny;
    // Every curve starts at 0 (Tweeny's exponential-in does not quite).
    if (t <= 0.f && ease != Ease::Linear) return 0.f;
    // Holds for Linear too: t = 1.2 gives exactly 1, so an overshooting curve still lands on its
    // end value.
    if (t >= 1.f) return 1.f;
    // The float literals matter: Tweeny deduces the value type from them, and integer ends would
    // round the progress to whole numbers.
    switch (ease) {
        case Ease::Linear:
            return easing::linear.run(t, 0.f, 1.f);
        case Ease::InSine:
            return easing::sinusoidalIn.run(t, 0.f, 1.f);
        case Ease::OutSine:
            return easing::sinusoidalOut.run(t, 0.f, 1.f);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, 0.f, 1.f);
        // At t = 0.5 InQuad gives 0.25, OutQuad 0.75 and InOutQuad 0.5.
        case Ease::InQuad:
            return easing::quadraticIn.run(t, 0.f, 1.f);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, 0.f, 1.f);
        case Ease::InCubic:
            return easing::cubicIn.run(t, 0.f, 1.f);
        case Ease::OutCubic:
            return easing::cubicOut.run(t, 0.f, 1.f);
        case Ease::InOutCubic:
            return easing::cubicInOut.run(t, 0.f, 1.f);
        case Ease::InQuart:
            return easing::quarticIn.run(t, 0.f, 1.f);
        case Ease::OutQuart:
            return easing::quarticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuart:
            return easing::quarticInOut.run(t, 0.f, 1.f);
        case Ease::InQuint:
            return easing::quinticIn.run(t, 0.f, 1.f);
        case Ease::OutQuint:
            return easing::quinticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuint:
            return easing::quinticInOut.run(t, 0.f, 1.f);
        case Ease::InExpo:
            return easing::exponentialIn.run(t, 0.f, 1.f);
        case Ease::OutExpo:
            return easing::exponentialOut.run(t, 0.f, 1.f);
        case Ease::InOutExpo:
            return easing::exponentialInOut.run(t, 0.f, 1.f);
        case Ease::InCirc:
            return easing::circularIn.run(t, 0.f, 1.f);
        case Ease::OutCirc:
            return easing::circularOut.run(t, 0.f, 1.f);
        case Ease::InOutCirc:
            return easing::circularInOut.run(t, 0.f, 1.f);
        // InBack dips below 0 near the start, OutBack rises above 1 near the end, and InOutBack
        // does both.
        case Ease::InBack:
            return easing::backIn.run(t, 0.f, 1.f);
        case Ease::OutBack:
            return easing::backOut.run(t, 0.f, 1.f);
        case Ease::InOutBack:
            return easing::backInOut.run(t, 0.f, 1.f);
        case Ease::InElastic:
            return easing::elasticIn.run(t, 0.f, 1.f);
        case Ease::OutElastic:
            return easing::elasticOut.run(t, 0.f, 1.f);
        case Ease::InOutElastic:
            return easing::elasticInOut.run(t, 0.f, 1.f);
        case Ease::InBounce:
            return easing::bounceIn.run(t, 0.f, 1.f);
        case Ease::OutBounce:
            return easing::bounceOut.run(t, 0.f, 1.f);
        case Ease::InOutBounce:
            return easing::bounceInOut.run(t, 0.f, 1.f);
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer; it
    // then eases like Linear.
    return t;
}

// Authored as names ("OutQuad").
LL_REGISTER_ENUM(Ease, "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad",
                 "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint",
                 "OutQuint", "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc",
                 "InBack", "OutBack", "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce",
                 "OutBounce", "InOutBounce");

}  // namespace engine
