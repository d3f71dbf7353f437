// IDisposable: the core library's interface of objects that release what they hold when told to.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"

namespace ravlex {

struct IDisposable {
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::IDisposable)
