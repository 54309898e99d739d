#pragma once
// A headless scene with a portrait screen and helpers to build UI in code.
#include <gtest/gtest.h>
#include "EngineTest.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

using namespace engine;

class UiTestScene : public EngineTest {
protected:
    // 540 x 960: half the reference resolution, so one canvas unit is half a pixel.
    static constexpr int kWidth = 540, kHeight = 960;

    void SetUp() override {
        GraphicsContext::Set(false, false, kWidth, kHeight, 1.f);
        Input::SetScreenSize(kWidth, kHeight);
        canvasObject = &scene.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { GraphicsContext::Set(false, false, 1080, 1920, 1.f); }

    // An element centred on its anchors: position and size in canvas units.
    GameObject& Element(const std::string& name, Vec2 anchoredPosition, Vec2 size,
                        GameObject* parent = nullptr, Vec2 anchorMin = {0.5f, 0.5f},
                        Vec2 anchorMax = {0.5f, 0.5f}) {
        GameObject& go = scene.CreateGameObject(name, parent ? parent : canvasObject);
        auto* rt = go.AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = anchoredPosition;
        rt->sizeDelta = size;
        return go;
    }
    Image& ImageAt(const std::string& name, Vec2 anchoredPosition, Vec2 size, GameObject* parent = nullptr) {
        return *Element(name, anchoredPosition, size, parent).AddComponent<Image>();
    }
    void Frame() { scene.Step(1.f / 60.f); }
    // One finger: press at a, then frames moving to b, then release there.
    void Tap(Vec2 a) {
        Input::PushPointer(a, true);
        Input::PushPointer(a, false);
        Frame();
        Frame();
    }

    Scene scene;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace uitest
