// TransferFlags: the visitor option bits and the per-field meta flags that classes and visitors share.
#pragma once

#include <cstdint>

// Visitor options: one word given to every visitor at construction.
enum TransferOptions : uint32_t
{
    kTransferFileReferences = 0x1,           // references in file form (m_FileID, m_PathID), not instance IDs
    kTransferNoIndexForFlaggedFields = 0x20, // type trees: fields with kMetaNoRunningIndex get index -1
    kTransferCloning = 0x4000,               // set on the writer, reader and remapper of an object clone
    kTransferLoadingThread = 0x800000,       // object read by the loading thread
    kTransferUnloadUnusedAssets = 0x2002000, // the remapper of the unused-asset collector
};

// Meta flags: one word per field, given by the class when it opens the field.
enum TransferMetaFlags : uint32_t
{
    kMetaHideInEditor = 0x1,             // halves of a reference, characters of a string
    kMetaStrongReference = 0x40,         // a reference the dependency collector follows
    kMetaIntegerHoldsBool = 0x100,       // a one-byte integer that holds a bool (script bool fields are "UInt8")
    kMetaPlainField = 0x800,             // the common mark of ordinary stored fields; recorded only in type trees
    kMetaNoRunningIndex = 0x1000,
    kMetaAlignAfter = 0x4000,            // the stream is aligned to 4 right after this field
    kMetaAnyChildAlignsAfter = 0x8000,   // some descendant carries kMetaAlignAfter; only propagated upward
    kMetaMathValueType = 0x200000,       // node of a small math value type; recorded only in type trees
    kMetaNotAnimatable = 0x800000,       // a field that animation curves never drive
};
