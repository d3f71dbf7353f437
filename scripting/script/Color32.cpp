// Color32: the operations and registration of the packed colour.
#include "scripting/script/Color32.h"

#include "scripting/script/Color.h"
#include "scripting/script/MathValueConventions.h"
#include "scripting/script/StdStringUtil.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

namespace {

uint8_t ChannelToByte(float value)
{
    // Written so that NaN, which fails every comparison, ends as 0 instead of reaching the conversion.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0f));
}

} // namespace

void Color32::Construct(uint8_t newR, uint8_t newG, uint8_t newB, uint8_t newA)
{
    r = newR;
    g = newG;
    b = newB;
    a = newA;
}

Color32 Color32::FromColor(Color c)
{
    return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
}

Color Color32::ToColor(Color32 c)
{
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

ravlex::String* Color32::Format() const
{
    // The bytes boxed as unsigned bytes, not as floats.
    ravlex::ArrayOf<ravlex::Object*>* arguments = ravlex::NewArray<ravlex::Object*>(4);
    arguments->Elements()[0] = ravlex::BoxValue(r);
    arguments->Elements()[1] = ravlex::BoxValue(g);
    arguments->Elements()[2] = ravlex::BoxValue(b);
    arguments->Elements()[3] = ravlex::BoxValue(a);
    return StdStringUtil::Format(ravlex::StringNew("RGBA({0}, {1}, {2}, {3})"), arguments);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Color32, "TavixEngine.dll", "TavixEngine", "Color32")
{
    using T = TavixEngine::Color32;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("r", &T::r);
    b.Field("g", &T::g);
    b.Field("b", &T::b);
    b.Field("a", &T::a);
    b.Method("Construct", &T::Construct);
    b.Method("FromColor", &T::FromColor);
    b.Method("ToColor", &T::ToColor);
    b.Method("Format", &T::Format);
    b.VirtualMethod("ToString", &T::Format);
}
