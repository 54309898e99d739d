/*
 * Copies this object's world pose, and optionally a field of view, onto one view of the
 * controller's mixer, then asks the controller to switch to it. The view is posed first, so the
 * blend already leads to the new framing. The copy is made once per Show: moving this object later
 * changes nothing until the next call.
 */
#include "game/camera/CameraViewPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/CameraMixer.h"
#include "engine/render/VirtualCamera.h"
#include "game/camera/MixingCameraController.h"

namespace game {

void CameraViewPoint::Show() {
    // A missing controller, mixer or view all end as a null view, so one check covers the three.
    MixingCameraController* controller = MixingCameraController::Instance();
    engine::CameraMixer* mixer = controller ? controller->cmMixCam.get() : nullptr;
    engine::VirtualCamera* view = mixer ? mixer->ChildView(viewIndex) : nullptr;
    if (!view) {
        engine::Log::Warning(gameObject().path() + ":CameraViewPoint: viewIndex " +
                             std::to_string(viewIndex) + ": the camera mixer has no such view");
        return;
    }
    view->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    if (fieldOfView > 0.f) view->fieldOfView = fieldOfView;
    // Zero is a real time, an instant switch, so only a negative value can mean the default.
    if (switchTime < 0.f)
        controller->SetCamera(viewIndex);
    else
        controller->SetCamera(viewIndex, switchTime);
}

LL_REGISTER_TYPE(CameraViewPoint, "CameraViewPoint") {
    t.Field("viewIndex", &CameraViewPoint::viewIndex, "the camera mixer view that takes this pose").Min(1);
    t.Field("switchTime", &CameraViewPoint::switchTime, "switch time, seconds; negative = the controller's");
    t.Field("fieldOfView", &CameraViewPoint::fieldOfView, "the view's field of view while shown; 0 = its own")
        .Range(0, 179);
    t.Op("Show", &CameraViewPoint::Show);
}

}  // namespace game
