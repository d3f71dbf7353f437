// PersistentManager: the table of asset files by path, the instance-ID mapping, and the loading of their objects.
//
// Sections:
//   file table and ID mapping        PersistentManager.cpp
//   loading objects and integration  PersistentManagerLoading.cpp
//
// Locks, always taken in this order: main mutex, then integration mutex, then the object table's lock; the
// memory-paths mutex is taken alone or inside the main mutex. All three are recursive.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Mutex.h"
#include "object/ObjectDefs.h"
#include "persistence/IntegrationQueue.h"
#include "persistence/AssetPathConfinement.h"
#include "serialize/InstanceIDRemapper.h"
#include "serialize/ResourceImage.h"

class AssetFile;
struct AssetObjectEntry;
class Object;
class PostLoadQueue;
struct FileIdentifier;
struct FileReference;
struct LoadProgress;

// Frees a file or side-file image with the label it was made under.
struct PersistentFileDeleter
{
    void operator()(AssetFile* file) const;
    void operator()(ResourceImage* image) const;
};

// A map int32 to int32 kept as a sorted array of pairs, searched by bisection.
class FileIDTable
{
public:
    // False when the key is absent.
    bool Find(int32_t key, int32_t& outValue) const;
    // Overwrites an existing entry.
    void Set(int32_t key, int32_t value);
    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }

private:
    std::vector<std::pair<int32_t, int32_t>> m_Entries;
};

// Paths the engine recognises as its built-in resource files, ASCII letter case folded; their objects are read
// with all four hide flags.
bool IsBuiltinResourceFile(const std::string& path);

// The per-frame integration budget of a preload priority: 2, 4, 10 ms for 0 to 2, 50 ms for 4, else 4 ms.
double GetIntegrationTimeBudgetSeconds(int32_t priority);

class PersistentManager
{
public:
    static PersistentManager* GetGlobal();

    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The file index of the path, or -1 when it is not registered and create is false. The caller holds the
    // main mutex.
    virtual int32_t InsertFileIdentifier(const FileIdentifier& identifier, bool create) = 0;
    virtual int32_t InsertPathName(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathName(int32_t fileIndex) const = 0;
    virtual FileIdentifier PathIDToFileIdentifier(int32_t fileIndex) const = 0;

    void Lock() { m_MainMutex.Lock(); }
    void Unlock() { m_MainMutex.Unlock(); }

    // ---- Files ----
    // Registers the path and allocates the ID when new; does not open the file.
    InstanceID InstanceIDFromPathAndLocalID(const std::string& path, int32_t localID);
    // The caller holds the main mutex. Null when the file cannot be opened.
    AssetFile* FindLoadedAssetFile(const std::string& path);
    AssetFile* GetAssetFile(int32_t fileIndex);
    bool IsFileOpen(const std::string& path);
    // Why the last attempt to open the path's file failed ("the file is empty"); empty when it is open or was
    // never tried.
    std::string GetOpenFailure(const std::string& path);
    // The blocks (102400 bytes each) stay the caller's and must outlive the open file. `streamedResource`, when
    // given, is the file's resource file (its "<path>.resS"), copied in and kept with the file.
    bool LoadFileFromMemory(const std::string& path, uint8_t* const* blocks, int32_t startOffset, size_t byteCount,
                            const std::vector<uint8_t>* streamedResource = nullptr);
    void CloseFile(const std::string& path);
    // Exact comparison: letter case matters here.
    bool IsLoadedFromMemory(const std::string& path);
    void UnloadSerializedFiles();
    void SetPathRemap(const std::string& path, const std::string& target);
    // The caller holds the main mutex, or no file is being read yet.
    std::string ResolvePath(const std::string& path) const;
    // Start-up adds the bundle and cache folders; external references outside them and the data folder are
    // refused.
    void AddReadableFolder(const std::string& folder);

    // ---- ID mapping ----
    // The caller holds the main mutex.
    InstanceID FileReferenceToInstanceID(const FileReference& reference);
    FileReference InstanceIDToFileReference(InstanceID instanceID);
    // mode 1: the object is deleted for good and marked destroyed in its file; mode 0: only forgotten.
    void DetachObjectFromFile(InstanceID instanceID, int32_t mode);
    void RaiseInstanceIDFloor();
    // The caller holds the main mutex.
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }

    // ---- Main thread ----
    Object* LoadObject(InstanceID instanceID);
    bool ReloadFromDisk(Object& object);
    bool IsObjectAvailable(InstanceID instanceID);
    void IntegrateWithTimeBudget(float seconds);
    void IntegrateAllQueued();
    bool HasPendingIntegration();
    void RunPostLoadQueue(PostLoadQueue& queue);

    // ---- Loading thread ----
    Object* ReadObjectOnLoadingThread(InstanceID instanceID);
    void ReadObjectsOnLoadingThread(const InstanceID* instanceIDs, int32_t count, LoadProgress* progress);
    // count -1 reads every loadable object of the file (the arrays are then not used). True when the file
    // could not be opened.
    bool ReadFileOnLoadingThread(const std::string& path, const int32_t* localIDs, InstanceID* outInstanceIDs,
                                 int32_t count, bool preallocate, LoadProgress* progress);
    void AllowIntegrationAndWait();
    void MoveQueueToPostLoadQueue(PostLoadQueue& queue);

    // ---- Queue helpers ----
    // The object of a completed record, or of a record the calling thread is reading.
    Object* FindQueuedObject(InstanceID instanceID);
    bool IsBeingLoaded(InstanceID instanceID);
    // Sets to 0 every ID that is queued or already in the instance-ID map.
    void DropQueuedOrLoadedIDs(InstanceID* instanceIDs, int32_t count);
    Object* IntegrateQueuedObject(InstanceID instanceID);
    bool IsIntegrationAllowed() const { return m_IntegrationAllowed.load(std::memory_order_acquire); }

protected:
    explicit PersistentManager(int32_t cacheBlockCount);
    // Appends an empty file slot and two empty file-ID tables for a new file index.
    void AddFileSlot();

private:
    // The open file of one index with its side files; the images are handed to the file, which borrows them.
    struct FileSlot
    {
        std::unique_ptr<AssetFile, PersistentFileDeleter> file;
        std::unique_ptr<ResourceImage, PersistentFileDeleter> images[kResourceImageKindCount];
        std::string openFailure;  // the reason of the last refused open
    };
    enum class QueuedState
    {
        kNotQueued,
        kIntegrated,
        kIncomplete,
    };

    void RegisterExternalReferences(int32_t fileIndex);
    void CloseSlot(int32_t fileIndex);
    void MarkObjectDestroyedInFile(InstanceID instanceID);
    // Under the main mutex: the file of the mapped ID, opened on demand; null when there is none.
    AssetFile* MappedFile(InstanceID instanceID, FileAndLocalID& outPair);

    IntegrationQueue::Sequence CreateQueueRecord(InstanceID instanceID);
    // Records for the next IDs of a bulk read under one hold of the integration mutex, each not yet read
    // (outQueued false for 0, an ID queued or being read already, or a repeat). A nested read on the reading
    // thread reads such a record when it asks for its object first (ReadObjectOnLoadingThread).
    void CreateQueueRecordsIfNotLoading(const InstanceID* instanceIDs, int32_t count,
                                        IntegrationQueue::Sequence* outSequences, bool* outQueued);
    // Runs the threaded after-load step of the record's object and marks the record completed; the object.
    Object* CompleteQueueRecord(IntegrationQueue::Sequence sequence);
    // One object of a bulk read into its new queue record, one progress step; the file is on the stack.
    Object* ReadIntoQueueRecord(AssetFile& file, const AssetObjectEntry& entry, InstanceID instanceID,
                                bool persistent, LoadProgress* progress);
    void ClearLoadingSet();
    QueuedState TakeQueuedObject(InstanceID instanceID, Object*& outObject);
    // Called with the integration mutex held and the record out of the queue; releases the mutex.
    void FinishIntegration(Object* object);

    std::vector<FileSlot> m_Files;
    std::vector<FileIDTable> m_GlobalToLocal;  // per file index: other file's index to the local file ID
    std::vector<FileIDTable> m_LocalToGlobal;  // per file index: local file ID to file index
    InstanceIDRemapper m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;  // sorted by path, letter case folded
    int32_t m_CacheBlockCount = 2;
    std::deque<int32_t> m_ActiveFiles;         // files being read; the top converts stored references
    std::set<std::string> m_MemoryLoadedPaths;
    AssetPathConfinement m_ReadableFolders;

    Mutex m_MainMutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryPathsMutex;

    std::atomic<bool> m_IntegrationAllowed{false};
    IntegrationQueue m_IntegrationQueue;                              // in order of reading, indexed by ID
    std::set<InstanceID> m_LoadingSet;                                // single reads since the last bulk read
};
