// StoredByteArray: how a procedural asset stores a labelled byte array (a package, baked pixels): a 32-bit count,
// the bytes and padding to 4. A file written with a resource file beside it keeps non-empty bytes there instead
// (count, then offset into the "resS" file); the reader takes them from that image whenever the file has one. An
// empty array is the count 0 alone in both forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/LabeledArray.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/ResourceImage.h"

inline bool AssignStoredBytes(LabeledArray<uint8_t>& bytes, const uint8_t* source, uint32_t count)
{
    bytes.ResizeDown(0);
    uint8_t* slots = count != 0 ? bytes.AppendSlots(count) : nullptr;
    if (count != 0 && slots == nullptr)
        return false;
    if (count != 0)
        memcpy(slots, source, count);
    return true;
}

// outFromResourceFile (reader only) tells whether the file kept the bytes in its resource file.
template <class TransferFunction>
void TransferStoredByteArray(TransferFunction& transfer, LabeledArray<uint8_t>& bytes, const char* name,
                             bool* outFromResourceFile = nullptr)
{
    if constexpr (std::is_same_v<TransferFunction, ByteStreamWriter>)
    {
        if (transfer.HasResourceFile() && !bytes.Empty())
        {
            uint32_t count = static_cast<uint32_t>(bytes.Size());
            uint32_t offset = transfer.AppendToResourceFile(bytes.Data(), count);
            transfer.Transfer(count, "size");
            transfer.Transfer(offset, "offset");
            transfer.Align();
            return;
        }
    }
    if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
    {
        BlockStreamReader& stream = transfer.GetStream();
        stream.SelectResourceImage(kResourceImageStreamed);
        const bool fromImage = stream.GetPendingResourceImage() != nullptr;
        uint32_t count = 0;
        stream.Read(count);
        if (outFromResourceFile != nullptr)
            *outFromResourceFile = fromImage && count != 0;
        bytes.ResizeDown(0);
        if (fromImage)
        {
            // The range is checked against the image before anything is sized by it; a refused range keeps none.
            if (count != 0)
            {
                uint32_t offset = 0;
                stream.Read(offset);
                ResourceImage* image = stream.ResourceImageForRange(kResourceImageStreamed, offset, count);
                uint8_t* slots = image != nullptr ? bytes.AppendSlots(count) : nullptr;
                if (slots != nullptr && !image->ReadBytes(offset, count, slots))
                    bytes.ResizeDown(0);
            }
            stream.ClearPendingResourceImage();
        }
        else if (stream.CheckCount(count, 1) && count != 0)
        {
            if (uint8_t* slots = bytes.AppendSlots(count))
                transfer.ReadRawBytes(slots, count);
        }
        transfer.Align();
        return;
    }
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    transfer.Transfer(copy, name);
    if constexpr (TransferFunction::kIsReading)
        AssignStoredBytes(bytes, copy.data(), static_cast<uint32_t>(copy.size()));
    transfer.Align();
}
