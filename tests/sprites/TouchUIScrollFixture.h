// TouchUIScrollFixture: the touch UI fixture with the helpers the scrolling widgets' tests share: a component put
// on a sleeping object and woken once its fields are set, the frame's pointer at a world point, and the
// manager's subscriber counts.
#pragma once

#include "tests/sprites/TouchUIFixture.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "object/DestroyObject.h"

#include "kits/ravlex/Delegate.h"

class TouchUIScrollTest : public TouchUITest
{
protected:
    // World points read back through the pick camera's screen-to-world conversion carry its round-off.
    static constexpr float kPointTolerance = 1e-3f;

    void SetUp() override
    {
        TouchUITest::SetUp();
        uiManager = NewManager(NewPickCamera());
    }

    // The script W on a new object at `position` (world, or local under parent), its fields set by `setup`
    // before the object wakes and enables it.
    template <class W, class Setup>
    W* NewScript(const char* name, TavixEngine::Vector3 position, Setup setup, ::GameObject* parent = nullptr)
    {
        Transform* parentTransform = parent != nullptr ? NativeTransform(parent) : nullptr;
        ::GameObject* holder = MakeGameObject(name, parentTransform, false);
        NativeTransform(holder)->SetLocalPosition(Vector3f(position.x, position.y, position.z));
        auto* script = static_cast<W*>(AddScript(holder, ravlex::ClassOf<W>())->GetInstance());
        setup(script);
        holder->Activate();
        return script;
    }

    static Transform* NativeTransform(::GameObject* object)
    {
        return static_cast<Transform*>(object->FindComponentDerivedFrom(ClassIDs::Transform));
    }
    TavixEngine::Transform* ScriptTransform(::GameObject* object)
    {
        return Wrap<TavixEngine::Transform>(NativeTransform(object));
    }
    TavixEngine::Transform* ScriptTransform(TavixEngine::Component* component)
    {
        return ScriptTransform(NativeObjectOf(component));
    }

    // One frame with one touch of finger 0 over world (x, y) of the fixture's camera.
    void TouchAt(int32_t phase, float x, float y, double realTime = 0)
    {
        ui_test::FrameInput input;
        input.touches = {ui_test::Touch(0, phase, x + 512, y + 384)};
        input.realTime = realTime;
        Frame(input);
    }
    void EmptyFrame(double realTime = 0)
    {
        ui_test::FrameInput input;
        input.realTime = realTime;
        Frame(input);
    }

    int32_t FrameSubscribers() { return Count(uiManager->FrameInputHandlers); }
    int32_t WheelSubscribers() { return Count(uiManager->WheelHandlers); }
    static int32_t Count(const ravlex::MulticastDelegate* handlers)
    {
        return handlers != nullptr ? ravlex::DelegateInvocationCount(handlers) : 0;
    }
};
