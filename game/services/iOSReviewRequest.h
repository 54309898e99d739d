#pragma once
// The entry point for the store's in-app review request on iOS. This build has no store to ask
// (as on Android, the request does nothing): it only notes the call in the log.
#include "engine/core/Component.h"

namespace game {

class iOSReviewRequest : public engine::Component {
public:
    static void Request();
};

}  // namespace game
