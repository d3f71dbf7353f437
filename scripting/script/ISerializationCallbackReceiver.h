// ISerializationCallbackReceiver: a script class that wants to hear when its stored fields are written or read.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

struct ISerializationCallbackReceiver {
    virtual ~ISerializationCallbackReceiver() = default;
    virtual void OnBeforeSerialize() = 0; // before the fields are written
    virtual void OnAfterDeserialize() = 0; // after the fields are read
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::ISerializationCallbackReceiver)
