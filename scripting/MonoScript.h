// MonoScript: the asset that names a script class. The script manager keeps references to these; the
// asset's own data and loading come with script assets.
#pragma once

#include "object/NamedObject.h"

class MonoScript : public NamedObject
{
public:
    static constexpr int32_t kClassID = ClassIDs::MonoScript;
};
