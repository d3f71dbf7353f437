// FastPropertyNameTransfer: how a property name is stored: a "FastPropertyName" node holding its text as "name".
#pragma once

#include <string>

#include "serialize/SerializeTraits.h"
#include "shaders/FastPropertyName.h"

template <>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    // A structure: its figure (the text's length word) comes from the walk below.
    static constexpr size_t kMinStoredBytes = 0;
    template <class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        // An uninterned name is stored as the empty text, never as the registry's "<noninit>" placeholder.
        std::string name = data.IsValid() ? data.GetName() : std::string();
        transfer.Transfer(name, "name");
        // Reading interns the text: names are compared by index from then on, on any loading thread.
        if constexpr (TransferFunction::kIsReading)
            data.Init(name.c_str());
    }
};
