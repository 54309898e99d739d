/*
 * Copies a settings asset into the static Physics state and registers the fields of both asset
 * types by name; a later edit to the asset needs another Apply to take effect.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace engine {

void PhysicsSettings::Apply() const {
    Physics::gravity = gravity;
    Physics::queriesHitTriggers = queriesHitTriggers;
    // The loop below only adds ignored pairs, so without this reset those of an earlier Apply
    // would remain.
    Physics::ResetLayerCollisions();
    // Layers {3} with {5, 6} ignore pairs (3,5) and (3,6); an empty mask on either side adds none.
    for (const IgnoredCollision& ic : ignoredCollisions)
        for (int a = 0; a < 32; ++a)
            if (ic.layers.Contains(a))
                for (int b = 0; b < 32; ++b)
                    if (ic.with.Contains(b)) Physics::IgnoreLayerCollision(a, b, true);
}

LL_REGISTER_TYPE(IgnoredCollision, "IgnoredCollision") {
    t.Field("layers", &IgnoredCollision::layers, "layer names");
    t.Field("with", &IgnoredCollision::with, "layer names that the first ones ignore");
}

LL_REGISTER_TYPE(PhysicsSettings, "PhysicsSettings") {
    t.Field("gravity", &PhysicsSettings::gravity, "m/s^2");
    t.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers,
            "queries count trigger colliders by default");
    t.Field("ignoredCollisions", &PhysicsSettings::ignoredCollisions,
            "layer pairs that neither block nor trigger");
}

}  // namespace engine
