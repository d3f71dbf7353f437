// SubstanceArchive: the asset that carries a procedural-graph package (the bytes the kit's linker takes), and at
// run time the linked data of cloned materials, one block per prototype name.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/LabeledArray.h"
#include "object/NamedObject.h"

class SubstanceArchive : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::SubstanceArchive;

    SubstanceArchive(MemoryLabel label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    int32_t GetClassID() const override { return ClassIDs::SubstanceArchive; }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    const uint8_t* GetPackageData() const { return m_PackageData.Data(); }
    uint32_t GetPackageSize() const { return static_cast<uint32_t>(m_PackageData.Size()); }
    // The package bytes (the data tool fills them from a package file); false when memory ran out.
    bool SetPackageData(const uint8_t* bytes, uint32_t sizeBytes);
    // Whether the file that was read kept the package in its resource file.
    bool WasPackageInResourceFile() const { return packageFromResourceFile; }

    // Keeps a copy of the linked data under the prototype name; the first block saved under a name stays.
    bool SaveLinkedData(const std::string& prototypeName, const uint8_t* data, uint32_t sizeBytes);
    bool HasLinkedData(const std::string& prototypeName) const;
    // The stored block, null when the name has none.
    const uint8_t* GetLinkedData(const std::string& prototypeName) const;
    uint32_t GetLinkedDataSize(const std::string& prototypeName) const;
    size_t GetLinkedDataCount() const { return linkedData.size(); }

    // Set while the current link batch has pushed this package, with the prototype names pushed with it.
    bool pushedMark = false;
    std::set<std::string> pushedNames;

private:
    void FreeLinkedData();

    LabeledArray<uint8_t> m_PackageData{kMemDynamicArray};
    std::map<std::string, uint8_t*> linkedData;  // blocks owned here: 32-byte aligned, label Substance
    std::map<std::string, uint32_t> linkedSizes;
    bool packageFromResourceFile = false;
};
