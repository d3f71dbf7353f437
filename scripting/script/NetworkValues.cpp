// NetworkValues: registration of the network values, their layouts held to the engine's.
#include "scripting/script/NetworkValues.h"

#include "scripting/script/MathValueConventions.h"

#include <cstddef>

// Checks at compile time that the network values have the sizes and offsets the engine relies on,
// then registers them and their fields with the script runtime. The three value types take the
// flags shared with the math values, while BitStream is a runtime object and takes none. Adding or
// reordering a field stops the build here instead of shifting data the engine writes.
static_assert(sizeof(TavixEngine::NetworkPlayer) == 4);
static_assert(sizeof(TavixEngine::NetworkViewID) == 12);
// The 8-byte time stamp puts the sender at 8, its 4 bytes put the view ID at 12, and 12 more end
// at 24, a multiple of 8, so no padding appears.
static_assert(sizeof(TavixEngine::NetworkMessageInfo) == 24 && offsetof(TavixEngine::NetworkMessageInfo, m_Sender) == 8 &&
              offsetof(TavixEngine::NetworkMessageInfo, m_ViewID) == 12);

RAVLEX_DEFINE_CLASS(TavixEngine::NetworkPlayer, "TavixEngine.dll", "TavixEngine", "NetworkPlayer")
{
    b.Flags(TavixEngine::MathValue::TypeFlags());
    // Private applies to the script side only; the C++ member stays public.
    b.Field("index", &TavixEngine::NetworkPlayer::index, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::NetworkViewID, "TavixEngine.dll", "TavixEngine", "NetworkViewID")
{
    using T = TavixEngine::NetworkViewID;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("a", &T::a, ravlex::FieldAttributes::Private);
    b.Field("b", &T::b, ravlex::FieldAttributes::Private);
    b.Field("c", &T::c, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::NetworkMessageInfo, "TavixEngine.dll", "TavixEngine", "NetworkMessageInfo")
{
    using T = TavixEngine::NetworkMessageInfo;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_TimeStamp", &T::m_TimeStamp, ravlex::FieldAttributes::Private);
    b.Field("m_Sender", &T::m_Sender, ravlex::FieldAttributes::Private);
    b.Field("m_ViewID", &T::m_ViewID, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::BitStream, "TavixEngine.dll", "TavixEngine", "BitStream")
{
    // Being the first field after the base object, it lands at offset 16; a field declared ahead
    // of it would move it and fail the check below.
    b.Field("m_Ptr", &TavixEngine::BitStream::m_Ptr, ravlex::FieldAttributes::Private);
}

// The engine sets and clears the packer right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::BitStream, m_Ptr, 16)
