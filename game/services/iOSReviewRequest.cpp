/*
 * Request writes one debug log line and touches no state; being static, it needs a small wrapper
 * to be callable as a scene operation.
 */
#include "game/services/iOSReviewRequest.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

void iOSReviewRequest::Request() {
    engine::Log::Debug("in-app review request: no store on this platform");
}

LL_REGISTER_TYPE(iOSReviewRequest, "iOSReviewRequest") {
    t.Base<engine::Component>();
    t.OpFn("Request", engine::ArgKind::None,
           [](iOSReviewRequest&, const engine::Value&) { iOSReviewRequest::Request(); });
}

}  // namespace game
