// DataOcclusion: the occlusion member of a SceneSettings, checked and baked into the manager's stored fields.
#include "tools/DataOcclusion.h"

#include "core/FormatString.h"
#include "kits/occlusion/OcclusionKit.h"
#include "object/ClassRegistry.h"
#include "persistence/AssetFileDescription.h"
#include "render/OcclusionPortal.h"
#include "render/Renderer.h"
#include "render/SceneSettings.h"
#include "tools/DataTool.h"

namespace to = tavix::occlusion;

namespace
{
// Reads entry[key] as an x, y, z object into out. An entry that is no object, a missing point and
// a missing or non-numeric axis all end in the same message. On failure, out may already hold the
// earlier axes.
bool ReadPoint(const JSONValue& entry, const char* key, float out[3], const std::string& where, std::string& outError)
{
    const JSONValue* point = entry.IsObject() ? entry.Find(key) : nullptr;
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
    {
        const JSONValue* value = point != nullptr && point->IsObject() ? point->Find(axes[i]) : nullptr;
        if (value == nullptr || !value->GetFloat(out[i]))
        {
            outError = FormatString("%s: \"%s\" must be {\"x\": number, \"y\": number, \"z\": number}", where.c_str(),
                                    key);
            return false;
        }
    }
    return true;
}

// Both corners must be given, with min no greater than max on each axis. Equal values pass, so a
// box may be flat: min z 2 and max z 2 is accepted, min z 3 and max z 2 is not.
bool ReadBox(const JSONValue& entry, to::Box& box, const std::string& where, std::string& outError)
{
    if (!ReadPoint(entry, "min", box.min, where, outError) || !ReadPoint(entry, "max", box.max, where, outError))
        return false;
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i])
        {
            outError = where + ": \"min\" lies above \"max\"";
            return false;
        }
    return true;
}

// Accepts a null value, so callers can pass the result of Find directly. With 3 cells, 0 to 2
// pass; with none, any index is refused. out is written on success alone.
bool ReadCell(const JSONValue* value, size_t cellCount, int32_t& out, const std::string& where, std::string& outError)
{
    int64_t cell = -1;
    if (value == nullptr || !value->GetInteger(cell) || cell < 0 || static_cast<uint64_t>(cell) >= cellCount)
    {
        outError = FormatString("%s: a cell must be an index below %zu", where.c_str(), cellCount);
        return false;
    }
    out = static_cast<int32_t>(cell);
    return true;
}

// Gives null both for a missing member and for one that is not an array, so one null test covers
// the two cases. level must be a JSON object.
const JSONValue* Member(const JSONValue& level, const char* key)
{
    const JSONValue* member = level.Find(key);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

// The reference must name an object of the description of the class (or a class derived from it).
bool ResolveOfClass(AssetFileDescription& description, const JSONValue* reference, int32_t classID,
                    const char* className, InstanceID& out, const std::string& where, std::string& outError)
{
    // The resolver's own message is not passed on; an unresolved reference, an object that is not
    // loaded and a wrong class share the message below. out may have been written even when this
    // returns false, so it counts only after success.
    std::string error;
    Object* object = nullptr;
    if (reference != nullptr && description.ResolveReference(*reference, out, error))
        object = FindLoadedObject(out);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), classID))
    {
        outError = FormatString("%s: must name %s of this description", where.c_str(), className);
        return false;
    }
    return true;
}
} // namespace

bool TakeDescribedOcclusion(JSONValue& document, std::vector<DescribedOcclusion>& outLevels, std::string& outError)
{
    return TakeToolMembers(
        document, "occlusion", "SceneSettings",
        [&](size_t objectIndex, const JSONValue&, const JSONValue& member, std::string& error) {
            // Just the outer shape is checked at this stage. Cells, boxes and references wait for
            // FillDescribedOcclusion, since references can be resolved only against the
            // description's loaded objects.
            if (!member.IsObject() || Member(member, "cells") == nullptr)
            {
                error = FormatString("objects[%zu]: \"occlusion\" must be an object with a \"cells\" array",
                                     objectIndex);
                return false;
            }
            // Keeps a copy of the member with its object's index, because the member is taken out
            // of the document.
            outLevels.push_back({objectIndex, member});
            return true;
        },
        outError);
}

bool FillDescribedOcclusion(AssetFileDescription& description, const std::vector<DescribedOcclusion>& levels,
                            std::string& outError)
{
    for (const DescribedOcclusion& described : levels)
    {
        const std::string base = FormatString("objects[%zu].occlusion", described.objectIndex);
        to::DataDescription level;
        // Dereferenced without a null test: TakeDescribedOcclusion lets no level through without a
        // "cells" array. Levels from elsewhere must keep to that too.
        const JSONValue& cells = *Member(described.level, "cells");
        for (size_t i = 0; i < cells.Size(); ++i)
        {
            to::DataCell cell;
            if (!ReadBox(cells[i], cell.bounds, FormatString("%s.cells[%zu]", base.c_str(), i), outError))
                return false;
            // All cells are collected before objects and portals are read, because ReadCell checks
            // their indices against level.cells.size().
            level.cells.push_back(cell);
        }
        // Runs parallel to level.objects: the renderer at position i belongs to the object with
        // user ID i. Both lists must grow together and keep their order.
        std::vector<PPtr<Renderer>> renderers;
        if (const JSONValue* objects = Member(described.level, "objects"))
            for (size_t i = 0; i < objects->Size(); ++i)
            {
                const JSONValue& entry = (*objects)[i];
                const std::string where = FormatString("%s.objects[%zu]", base.c_str(), i);
                to::DataObject object;
                object.userID = static_cast<int32_t>(i);
                InstanceID renderer = 0;
                // The checks run left to right and stop at the first failure, so outError
                // describes the first problem found. ReadCell has accepted the entry as an object
                // by the time ReadBox sees it.
                if (!ResolveOfClass(description, entry.IsObject() ? entry.Find("renderer") : nullptr,
                                    ClassIDs::Renderer, "a Renderer", renderer, where + ".renderer", outError) ||
                    !ReadCell(entry.IsObject() ? entry.Find("cell") : nullptr, level.cells.size(), object.cell,
                              where, outError) ||
                    !ReadBox(entry, object.bounds, where, outError))
                    return false;
                level.objects.push_back(object);
                renderers.push_back(PPtr<Renderer>(renderer));
            }
        std::vector<PPtr<OcclusionPortal>> portals;
        if (const JSONValue* gates = Member(described.level, "portals"))
            for (size_t i = 0; i < gates->Size(); ++i)
            {
                const JSONValue& entry = (*gates)[i];
                const std::string where = FormatString("%s.portals[%zu]", base.c_str(), i);
                const JSONValue* joined = entry.IsObject() ? entry.Find("cells") : nullptr;
                // Passing this test also proves that entry is an object, which the plain
                // entry.Find("portal") below relies on, and that both elements of joined exist.
                if (joined == nullptr || !joined->IsArray() || joined->Size() != 2)
                {
                    outError = where + ": \"cells\" must be the two cells the portal joins";
                    return false;
                }
                // The object loop is finished here, so level.objects.size() is final. With 5
                // objects, the portal at position 2 gets user ID 7, while its reference stays at
                // position 2 of portals.
                to::DataGate gate;
                // Gates follow the objects in the user ID numbering.
                gate.userID = static_cast<int32_t>(level.objects.size() + i);
                InstanceID portal = 0;
                if (!ResolveOfClass(description, entry.Find("portal"), ClassIDs::OcclusionPortal, "an OcclusionPortal",
                                    portal, where + ".portal", outError) ||
                    !ReadCell(&(*joined)[0], level.cells.size(), gate.cellA, where, outError) ||
                    !ReadCell(&(*joined)[1], level.cells.size(), gate.cellB, where, outError) ||
                    !ReadBox(entry, gate.bounds, where, outError))
                    return false;
                level.gates.push_back(gate);
                portals.push_back(PPtr<OcclusionPortal>(portal));
            }
        // The cast relies on TakeDescribedOcclusion, which asks for "occlusion" members on
        // SceneSettings objects, and on objectIndex still naming the same object in the
        // description.
        auto* settings = static_cast<SceneSettings*>(description.GetObject(described.objectIndex));
        // The baked bytes are handed over first and then asked for as usable data; null means they
        // were not accepted. The renderer and portal lists are set after that test, so a refused
        // level does not replace them.
        settings->SetOcclusionBytes(to::WriteOcclusionData(level));
        if (settings->GetOcclusionData() == nullptr)
        {
            outError = base + ": the occlusion kit refuses the baked level";
            return false;
        }
        // The order must match the user IDs written into the bytes. Without "objects" or "portals"
        // in the level, the matching list is set empty.
        settings->SetObjects(renderers);
        settings->SetPortals(portals);
    }
    return true;
}
