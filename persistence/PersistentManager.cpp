// PersistentManager: the table of asset files by path, the instance-ID mapping, and the loading of their objects.
// This file holds the file table and the ID mapping; PersistentManagerLoading.cpp the reading of objects.
#include "persistence/PersistentManager.h"

#include <algorithm>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PathNameUtility.h"
#include "core/StringUtilities.h"
#include "object/GameManagerLoading.h"
#include "object/Object.h"
#include "object/PersistentObjectLoader.h"
#include "persistence/AssetFile.h"

namespace
{
// Keeps asset files in slots numbered by path, opens them from disk or memory, and translates
// between instance IDs and the file and object numbers that serialized references use. The
// constructor publishes the manager here and plugs hooks into the object system, which read this
// pointer at each call and cope with null. Opening a file fills its slot, then the two tables that
// map its own file numbers to slot indices and back. References are translated relative to the
// file on top of m_ActiveFiles. Some methods, GetAssetFile among them, take no lock themselves.
PersistentManager* gPersistentManager = nullptr;

// Disk files are read through 7168-byte blocks.
constexpr size_t kPersistentCacheBlockSize = 7168;
constexpr InstanceID kPersistentInstanceIDFloor = 10000;

const char* const kPersistentBuiltinResourcePaths[] = {"library/tavix default resources", "library/tavix_web_old",
                                                      "library/tavix editor resources"};

// T is deduced, so one helper serves both asset files and resource images; the deleter picks its
// overload by the same type.
template <class T>
std::unique_ptr<T, PersistentFileDeleter> PersistentTakeOwnership(T* object)
{
    return std::unique_ptr<T, PersistentFileDeleter>(object);
}

using PersistentRemapTable = std::vector<std::pair<std::string, std::string>>;

// The first remap whose path is not below the given one, letter case folded; equal when found is set.
PersistentRemapTable::const_iterator PersistentFindRemap(const PersistentRemapTable& remaps, const std::string& path,
                                                         bool& outFound)
{
    // The binary search needs the table sorted by the same case-folding comparison. SetPathRemap
    // keeps it so by inserting at the position returned here.
    auto entry = std::lower_bound(remaps.begin(), remaps.end(), path,
                                  [](const std::pair<std::string, std::string>& remap, const std::string& key) {
                                      return CompareStringsIgnoreCase(remap.first.c_str(), key.c_str()) < 0;
                                  });
    outFound = entry != remaps.end() && CompareStringsIgnoreCase(entry->first.c_str(), path.c_str()) == 0;
    return entry;
}

uint32_t PersistentFileOptions(const std::string& path)
{
    return IsBuiltinResourceFile(path) ? uint32_t(kAssetFileOptionBuiltinResources) : 0u;
}

// The object system's hooks: each forwards to the global manager.
Object* PersistentHookLoadObject(InstanceID instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->LoadObject(instanceID) : nullptr;
}

bool PersistentHookIsObjectAvailable(InstanceID instanceID)
{
    return gPersistentManager != nullptr && gPersistentManager->IsObjectAvailable(instanceID);
}

Object* PersistentHookReadObjectOnLoadingThread(InstanceID instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->ReadObjectOnLoadingThread(instanceID) : nullptr;
}

void PersistentHookInstanceIDToFileReference(InstanceID instanceID, FileReference& outReference)
{
    outReference = gPersistentManager != nullptr ? gPersistentManager->InstanceIDToFileReference(instanceID)
                                                 : FileReference{};
}

void PersistentHookFileReferenceToInstanceID(const FileReference& reference, InstanceID& outInstanceID)
{
    outInstanceID = gPersistentManager != nullptr ? gPersistentManager->FileReferenceToInstanceID(reference) : 0;
}

void PersistentHookDetachObjectFromFile(InstanceID instanceID, int32_t mode)
{
    if (gPersistentManager != nullptr)
        gPersistentManager->DetachObjectFromFile(instanceID, mode);
}

// Appends to outObjects and leaves it as it was when the file cannot be opened. The lock is held
// by hand across the lookup and the walk, because FindLoadedAssetFile takes none and the file
// pointer must stay valid until the last object is listed.
void PersistentHookListFileObjects(const char* path, std::vector<ManagerFileObject>& outObjects)
{
    if (gPersistentManager == nullptr)
        return;
    PersistentManager& manager = *gPersistentManager;
    manager.Lock();
    if (AssetFile* file = manager.FindLoadedAssetFile(path))
    {
        std::vector<int32_t> localIDs;
        file->ListLoadableObjects(localIDs);
        // Asking for the instance ID also registers the object with the remapper's numbering,
        // without reading the object itself.
        for (int32_t localID : localIDs)
            outObjects.push_back(
                ManagerFileObject{file->GetObjectClassID(localID), manager.InstanceIDFromPathAndLocalID(path, localID)});
    }
    manager.Unlock();
}

// The run-time floor is raised either way; with a manager, its remapper's floor is raised first.
void PersistentHookRaiseInstanceIDFloor()
{
    if (gPersistentManager != nullptr)
        gPersistentManager->RaiseInstanceIDFloor();
    else
        RaiseRunTimeInstanceIDFloor();
}

void PersistentPlugIntoObjectSystem()
{
    PersistentObjectLoader loader;
    loader.loadObject = PersistentHookLoadObject;
    loader.isObjectAvailable = PersistentHookIsObjectAvailable;
    loader.readObjectOnLoadingThread = PersistentHookReadObjectOnLoadingThread;
    loader.instanceIDToFileReference = PersistentHookInstanceIDToFileReference;
    loader.fileReferenceToInstanceID = PersistentHookFileReferenceToInstanceID;
    loader.detachObjectFromFile = PersistentHookDetachObjectFromFile;
    loader.unloadSerializedFiles = [] {
        if (gPersistentManager != nullptr)
            gPersistentManager->UnloadSerializedFiles();
    };
    SetPersistentObjectLoader(loader);

    GameManagerFileSource source;
    source.listFileObjects = PersistentHookListFileObjects;
    source.raiseInstanceIDFloor = PersistentHookRaiseInstanceIDFloor;
    SetGameManagerFileSource(source);
}
} // namespace

// The memory label has to match the one the object was allocated with, here and in the overload
// for images.
void PersistentFileDeleter::operator()(AssetFile* file) const
{
    TAVIX_DELETE(file, kMemSerialization);
}

void PersistentFileDeleter::operator()(ResourceImage* image) const
{
    TAVIX_DELETE(image, kMemSerialization);
}

// Entries are sorted by key, so a binary search finds the first key not below the wanted one. On a
// miss outValue keeps what the caller put in it.
bool FileIDTable::Find(int32_t key, int32_t& outValue) const
{
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                  [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (found == m_Entries.end() || found->first != key)
        return false;
    outValue = found->second;
    return true;
}

// A known key gets the new value, so keys stay unique. Otherwise the pair goes in at the search
// position, which keeps the order Find relies on: with keys 0 and 2 present, key 1 lands between
// them.
void FileIDTable::Set(int32_t key, int32_t value)
{
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                  [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (found != m_Entries.end() && found->first == key)
        found->second = value;
    else
        m_Entries.insert(found, std::make_pair(key, value));
}

// The result is in seconds, so priority 2 gives 0.01. Any value without a case of its own, 3
// included, gets the 4 ms of priority 1.
double GetIntegrationTimeBudgetSeconds(int32_t priority)
{
    switch (priority)
    {
    case 0: return 2.0 / 1000.0;
    case 1: return 4.0 / 1000.0;
    case 2: return 10.0 / 1000.0;
    case 4: return 50.0 / 1000.0;
    default: return 4.0 / 1000.0;
    }
}

// The whole path has to match, letter case aside: "Library/Tavix Default Resources" is built in,
// but the same name below another folder is not.
bool IsBuiltinResourceFile(const std::string& path)
{
    for (const char* builtin : kPersistentBuiltinResourcePaths)
        if (CompareStringsIgnoreCase(path.c_str(), builtin) == 0)
            return true;
    return false;
}

PersistentManager* PersistentManager::GetGlobal()
{
    return gPersistentManager;
}

PersistentManager::PersistentManager(int32_t cacheBlockCount) : m_CacheBlockCount(cacheBlockCount)
{
    // The newest manager becomes the global one, replacing any earlier one without destroying it.
    gPersistentManager = this;
    PersistentPlugIntoObjectSystem();
}

PersistentManager::~PersistentManager()
{
    {
        // Each lock has its own scope, so the main and integration mutexes are not held together
        // here.
        MutexLock lock(m_MainMutex);
        m_Files.clear();
    }
    // Objects read but never integrated are in no map and belong to nobody else.
    {
        MutexLock lock(m_IntegrationMutex);
        m_IntegrationQueue.ForEach([](IntegrationRecord& record) { DestroyObjectMemory(record.object); });
        m_IntegrationQueue.Clear();
        m_LoadingSet.clear();
    }
    // A manager that a later one has replaced must leave the global and the hooks alone, as they
    // now serve its successor.
    if (gPersistentManager == this)
    {
        gPersistentManager = nullptr;
        SetPersistentObjectLoader({});
        SetGameManagerFileSource({});
    }
}

// The three vectors share one index and must grow together; an index without its tables would be
// read out of range when references are registered.
void PersistentManager::AddFileSlot()
{
    m_Files.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// The path is numbered if it is new, but the file is not opened, so an object can have an ID
// before its file is loaded.
InstanceID PersistentManager::InstanceIDFromPathAndLocalID(const std::string& path, int32_t localID)
{
    MutexLock lock(m_MainMutex);
    return m_Remapper.FileAndLocalToInstanceID(InsertPathName(path, true), localID);
}

// Numbers an unknown path and opens the file from disk if it is not open yet; null means that it
// could not be opened.
AssetFile* PersistentManager::FindLoadedAssetFile(const std::string& path)
{
    return GetAssetFile(InsertPathName(path, true));
}

// Returns the open file or tries to open it from disk. A failure is not final: the slot keeps only
// the reason, and the next call tries again.
AssetFile* PersistentManager::GetAssetFile(int32_t fileIndex)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Files.size())
        return nullptr;
    if (m_Files[fileIndex].file != nullptr)
        return m_Files[fileIndex].file.get();
    const std::string name = PathIDToPathName(fileIndex);
    if (name.empty())
        return nullptr;
    const std::string resolved = ResolvePath(name);
    if (!IsRegularFile(resolved))
    {
        m_Files[fileIndex].openFailure = "there is no such file";
        return nullptr;
    }
    const uint32_t options = PersistentFileOptions(name);

    // The slot is built aside and moved in only after the file has initialized, so a failed open
    // leaves no half-built file in the table.
    FileSlot slot;
    slot.file = PersistentTakeOwnership(TAVIX_NEW(AssetFile, kMemSerialization)());
    if (slot.file == nullptr)
        return nullptr;
    // The array holds plain pointers for the file, while the slot owns the images. A kind without
    // a side file stays null.
    ResourceImage* images[kResourceImageKindCount] = {};
    for (int32_t kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        const std::string side = AppendPathExtension(resolved, kResourceImageExtensions[kind]);
        if (!IsRegularFile(side))
            continue;
        slot.images[kind] =
            PersistentTakeOwnership(TAVIX_NEW(ResourceImage, kMemSerialization)(side, kind == kResourceImageStreamed));
        images[kind] = slot.images[kind].get();
    }
    if (!slot.file->InitializeRead(resolved, images, kPersistentCacheBlockSize, m_CacheBlockCount, options, 0))
    {
        m_Files[fileIndex].openFailure = slot.file->GetOpenFailure();
        return nullptr;
    }
    // Moving the slot hands over the owning pointers without moving the images, so the addresses
    // given to InitializeRead stay valid.
    m_Files[fileIndex] = std::move(slot);
    // Registering the references can append slots; the file itself does not move.
    AssetFile* file = m_Files[fileIndex].file.get();
    RegisterExternalReferences(fileIndex);
    return file;
}

// The result is empty when the path is unknown, when the file is open and when no open has failed.
// Looking up without create keeps a mere question from adding a slot.
std::string PersistentManager::GetOpenFailure(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, false);
    return fileIndex != -1 && m_Files[fileIndex].file == nullptr ? m_Files[fileIndex].openFailure : std::string();
}

bool PersistentManager::IsFileOpen(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, false);
    return fileIndex != -1 && m_Files[fileIndex].file != nullptr;
}

// Puts a file built from the caller's blocks into the path's slot, replacing whatever was open
// there. The disk is not checked for the file; the path serves as its name and as the base of the
// streamed image's name.
bool PersistentManager::LoadFileFromMemory(const std::string& path, uint8_t* const* blocks, int32_t startOffset,
                                           size_t byteCount, const std::vector<uint8_t>* streamedResource)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, true);
    FileSlot slot;
    slot.file = PersistentTakeOwnership(TAVIX_NEW(AssetFile, kMemSerialization)());
    if (slot.file == nullptr)
        return false;
    ResourceImage* images[kResourceImageKindCount] = {};
    if (streamedResource != nullptr)
    {
        slot.images[kResourceImageStreamed] = PersistentTakeOwnership(TAVIX_NEW(ResourceImage, kMemSerialization)(
            AppendPathExtension(path, kResourceImageExtensions[kResourceImageStreamed]), streamedResource->data(),
            streamedResource->size()));
        images[kResourceImageStreamed] = slot.images[kResourceImageStreamed].get();
    }
    if (!slot.file->InitializeFromMemory(ResolvePath(path), blocks, byteCount, startOffset,
                                         PersistentFileOptions(path), images))
    {
        // A failure also closes a file that was open under this path. The reason can still be read
        // afterwards because the failed file lives in the local slot.
        m_Files[fileIndex] = FileSlot{};
        m_Files[fileIndex].openFailure = slot.file->GetOpenFailure();
        return false;
    }
    m_Files[fileIndex] = std::move(slot);
    RegisterExternalReferences(fileIndex);
    // The set has a mutex of its own, so IsLoadedFromMemory need not wait for a load that holds
    // the main one. Where both are needed, the main mutex is taken first, as in CloseFile; the
    // reverse order could deadlock.
    MutexLock pathsLock(m_MemoryPathsMutex);
    m_MemoryLoadedPaths.insert(path);
    return true;
}

void PersistentManager::CloseFile(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, false);
    if (fileIndex == -1 || m_Files[fileIndex].file == nullptr)
        return;
    CloseSlot(fileIndex);
    MutexLock pathsLock(m_MemoryPathsMutex);
    m_MemoryLoadedPaths.erase(path);
}

bool PersistentManager::IsLoadedFromMemory(const std::string& path)
{
    MutexLock lock(m_MemoryPathsMutex);
    return m_MemoryLoadedPaths.count(path) != 0;
}

// Closes the files read from disk, which GetAssetFile reopens on their next use. Files loaded from
// memory stay, since that method could not bring back their bytes. With three files open, one of
// them from memory, the log reports 2 unloaded and 1 still loaded.
void PersistentManager::UnloadSerializedFiles()
{
    MutexLock lock(m_MainMutex);
    int closedCount = 0;
    int keptCount = 0;
    for (size_t fileIndex = 0; fileIndex < m_Files.size(); ++fileIndex)
    {
        const AssetFile* file = m_Files[fileIndex].file.get();
        if (file == nullptr)
            continue;
        if (file->IsLoadedFromMemory())
            ++keptCount;
        else
        {
            CloseSlot(static_cast<int32_t>(fileIndex));
            ++closedCount;
        }
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                  closedCount, keptCount, 0);
}

// An empty target removes the remap. A path that already has a target keeps it, so changing one
// takes two calls: first with an empty target, then with the new one.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& target)
{
    MutexLock lock(m_MainMutex);
    bool exists = false;
    auto found = PersistentFindRemap(m_PathRemaps, path, exists);
    if (!target.empty())
    {
        if (!exists)
            m_PathRemaps.insert(found, std::make_pair(path, target));
    }
    else if (exists)
        m_PathRemaps.erase(found);
}

// Takes no lock, so the caller must keep the remap table from changing meanwhile. A remap's target
// is returned as it was given, without being made absolute.
std::string PersistentManager::ResolvePath(const std::string& path) const
{
    bool exists = false;
    auto found = PersistentFindRemap(m_PathRemaps, path, exists);
    if (exists)
        return found->second;
    return ToAbsolutePath(path);
}

void PersistentManager::AddReadableFolder(const std::string& folder)
{
    MutexLock lock(m_MainMutex);
    m_ReadableFolders.AddFolder(folder);
}

// Fills both tables of a file that has just been opened. Its external references are numbered from
// 1 in list order, since 0 stands for the file itself.
void PersistentManager::RegisterExternalReferences(int32_t fileIndex)
{
    const AssetFile& file = *m_Files[fileIndex].file;
    int32_t localFileID = 0;
    // The references live in a deque that only grows at its end, so the walk is stable.
    for (const FileIdentifier& identifier : file.GetExternalReferences())
    {
        // The number advances before the check below, so an ignored reference still uses up its
        // place. If the second of three is ignored, the others keep 1 and 3, the numbers the
        // file's objects refer to them by, and FileReferenceToInstanceID gives 0 for number 2.
        ++localFileID;
        // A path from the file's metadata may open only files below the folders the player reads; a remapped
        // path goes where the engine itself pointed it.
        const std::string& path = identifier.pathName;
        bool remapped = false;
        PersistentFindRemap(m_PathRemaps, path, remapped);
        if (!remapped && !m_ReadableFolders.Allows(path))
        {
            ErrorString(FormatString("The asset file \"%s\" refers to \"%s\", which lies outside the data, cache and "
                                     "bundle folders; the reference is ignored.",
                                     PathIDToPathName(fileIndex).c_str(), path.c_str())
                            .c_str());
            continue;
        }
        // This can append slots and move the table vectors, so the tables are indexed afresh below
        // rather than held by reference.
        const int32_t globalIndex = InsertFileIdentifier(identifier, true);
        m_GlobalToLocal[fileIndex].Set(globalIndex, localFileID);
        m_LocalToGlobal[fileIndex].Set(localFileID, globalIndex);
    }
    // Set after the walk so that it wins: a file that lists itself as an external reference is
    // still written as 0.
    m_GlobalToLocal[fileIndex].Set(fileIndex, 0);
    m_LocalToGlobal[fileIndex].Set(0, fileIndex);
}

// The slot is emptied but not removed, so the file's index, its path and the instance IDs mapped
// to it remain valid for a later reopening. The tables are cleared because opening fills them
// again.
void PersistentManager::CloseSlot(int32_t fileIndex)
{
    m_Files[fileIndex] = FileSlot{};
    m_GlobalToLocal[fileIndex].Clear();
    m_LocalToGlobal[fileIndex].Clear();
}

// A file number has meaning only relative to the active file. If file 5 is active and maps its
// number 2 to file 9, reference {2, 40} becomes object 40 of file 9, while {0, 40} is object 40 of
// file 5 and needs no table. A zero pathID, an unknown number or no active file gives 0.
InstanceID PersistentManager::FileReferenceToInstanceID(const FileReference& reference)
{
    if (reference.pathID == 0 || m_ActiveFiles.empty())
        return 0;
    const int32_t fileIndex = m_ActiveFiles.back();
    int32_t globalIndex = fileIndex;
    if (reference.fileID != 0 && !m_LocalToGlobal[fileIndex].Find(reference.fileID, globalIndex))
        return 0;
    return m_Remapper.FileAndLocalToInstanceID(globalIndex, reference.pathID);
}

// The reverse of FileReferenceToInstanceID, but it can change the active file: a target file not
// yet referenced is added to its external references. An ID the remapper does not know gives an
// empty reference.
FileReference PersistentManager::InstanceIDToFileReference(InstanceID instanceID)
{
    FileAndLocalID pair;
    if (instanceID == 0 || !m_Remapper.InstanceIDToFileAndLocal(instanceID, pair) || m_ActiveFiles.empty())
        return FileReference{};
    const int32_t fileIndex = m_ActiveFiles.back();
    AssetFile* file = m_Files[fileIndex].file.get();
    if (file == nullptr)
        return FileReference{};
    int32_t localFileID = 0;
    if (!m_GlobalToLocal[fileIndex].Find(pair.fileIndex, localFileID))
    {
        file->AddExternalReference(PathIDToFileIdentifier(pair.fileIndex));
        // Numbers start at 1, so the list's size after the addition is the new entry's number: a
        // fourth reference gets 4. Both tables must learn it, or the next reference to the same
        // file would add it again.
        localFileID = static_cast<int32_t>(file->GetExternalReferences().size());
        m_GlobalToLocal[fileIndex].Set(pair.fileIndex, localFileID);
        m_LocalToGlobal[fileIndex].Set(localFileID, pair.fileIndex);
    }
    return FileReference{localFileID, pair.localID};
}

// A loaded object that is not persistent is left alone. An ID with no loaded object still loses
// its mapping.
void PersistentManager::DetachObjectFromFile(InstanceID instanceID, int32_t mode)
{
    Object* object = FindLoadedObject(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    MutexLock lock(m_MainMutex);
    // This has to come before the removal below, because the marking finds the file and local ID
    // through the remapper.
    if (mode == 1)
        MarkObjectDestroyedInFile(instanceID);
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetPersistent(false);
}

void PersistentManager::MarkObjectDestroyedInFile(InstanceID instanceID)
{
    FileAndLocalID pair;
    if (!m_Remapper.InstanceIDToFileAndLocal(instanceID, pair))
        return;
    // The file may be opened from disk just for this; if that fails, nothing is marked.
    if (AssetFile* file = GetAssetFile(pair.fileIndex))
        file->MarkObjectDestroyed(pair.localID);
}

// Raises two floors: the remapper's, to 10000, and the object system's own for run-time IDs.
void PersistentManager::RaiseInstanceIDFloor()
{
    MutexLock lock(m_MainMutex);
    m_Remapper.RaiseFloor(kPersistentInstanceIDFloor);
    RaiseRunTimeInstanceIDFloor();
}
