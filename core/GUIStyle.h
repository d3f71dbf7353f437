// GUIStyle: the native record of an immediate-mode GUI style, its states and rectangle offsets, and their
// binary form (the form script fields of these types are stored in).
#pragma once

#include "core/ColorRGBA.h"
#include "core/Log.h"
#include "core/Vector2.h"

#include <cstdint>
#include <string>

// Reads and writes a GUI style as one flat run of values in a fixed order, with no field names or
// counts in between. GUIStyle drives the transfer: it handles its own fields and those of the
// eight states inline, and hands each of its four rectangle offsets to RectOffset. Each
// SerializeRead must mirror its SerializeWrite step by step, Align calls included, because a value
// added, dropped or moved on one side shifts everything after it.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    template <class Reader>
    void SerializeRead(Reader& reader)
    {
        // Pointers let the loop store into the members; the writer can loop over copies. The order
        // left, right, top, bottom is part of the stored form.
        for (int32_t* side : {&m_Left, &m_Right, &m_Top, &m_Bottom})
            reader.TransferBasicData(*side);
    }
    template <class Writer>
    void SerializeWrite(Writer& writer) const
    {
        for (int32_t side : {m_Left, m_Right, m_Top, m_Bottom})
            writer.TransferBasicData(side);
    }
};

// Has no transfer methods of its own: GUIStyle moves the background and then the four colour
// channels. A field added here is not stored until both loops there handle it.
struct GUIStyleState
{
    InstanceID m_Background = 0; // a texture
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct GUIStyle
{
    // The count is not stored, so changing it changes the binary form.
    static constexpr int kStateCount = 8;

    std::string m_Name;
    // m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused.
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    InstanceID m_Font = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    template <class Reader>
    void SerializeRead(Reader& reader)
    {
        reader.ReadString(m_Name);
        // The writer makes the same two calls after the name; keep both sides alike.
        reader.Align();
        reader.Align();
        // Follows the array order listed at m_States: each state is one reference followed by r,
        // g, b and a, so five values, forty for all eight.
        for (GUIStyleState& state : m_States)
        {
            state.m_Background = reader.ReadPPtrInstanceID();
            for (float* channel : {&state.m_TextColor.r, &state.m_TextColor.g, &state.m_TextColor.b, &state.m_TextColor.a})
                reader.TransferBasicData(*channel);
        }
        for (RectOffset* offset : {&m_Border, &m_Margin, &m_Padding, &m_Overflow})
            offset->SerializeRead(reader);
        m_Font = reader.ReadPPtrInstanceID();
        for (int32_t* number : {&m_FontSize, &m_FontStyle, &m_Alignment})
            reader.TransferBasicData(*number);
        // The two flags are stored next to each other and share one Align. Aligning after each one
        // instead would move every later field.
        reader.TransferBasicData(m_WordWrap);
        reader.TransferBasicData(m_RichText);
        reader.Align();
        reader.TransferBasicData(m_TextClipping);
        reader.TransferBasicData(m_ImagePosition);
        for (float* number : {&m_ContentOffset.x, &m_ContentOffset.y, &m_FixedWidth, &m_FixedHeight})
            reader.TransferBasicData(*number);
        // The second pair of flags follows the same pattern, and the closing Align leaves the
        // stream aligned for whatever its owner reads next.
        reader.TransferBasicData(m_StretchWidth);
        reader.TransferBasicData(m_StretchHeight);
        reader.Align();
    }

    template <class Writer>
    void SerializeWrite(Writer& writer) const
    {
        writer.WriteString(m_Name);
        writer.Align();
        writer.Align();
        // From here on the order is that of SerializeRead: states, offsets, font, numbers, flags,
        // layout values, flags.
        for (const GUIStyleState& state : m_States)
        {
            writer.WritePPtrInstanceID(state.m_Background);
            for (float channel : {state.m_TextColor.r, state.m_TextColor.g, state.m_TextColor.b, state.m_TextColor.a})
                writer.TransferBasicData(channel);
        }
        for (const RectOffset* offset : {&m_Border, &m_Margin, &m_Padding, &m_Overflow})
            offset->SerializeWrite(writer);
        writer.WritePPtrInstanceID(m_Font);
        for (int32_t number : {m_FontSize, m_FontStyle, m_Alignment})
            writer.TransferBasicData(number);
        // Goes through bool copies, so the flags reach the writer as the same type that the reader
        // fills.
        for (bool flag : {m_WordWrap, m_RichText})
            writer.TransferBasicData(flag);
        writer.Align();
        for (int32_t number : {m_TextClipping, m_ImagePosition})
            writer.TransferBasicData(number);
        for (float number : {m_ContentOffset.x, m_ContentOffset.y, m_FixedWidth, m_FixedHeight})
            writer.TransferBasicData(number);
        for (bool flag : {m_StretchWidth, m_StretchHeight})
            writer.TransferBasicData(flag);
        writer.Align();
    }
};
