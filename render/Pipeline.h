// Pipeline: a component with no fields of its own; scenes carry it and it stores only its component part.
#pragma once

#include <cstdint>

#include "object/Component.h"

class Pipeline : public Component
{
public:
    static constexpr int32_t kClassID = ClassIDs::Pipeline;

    Pipeline(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::Pipeline; }

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
};
