// Tests of procedural materials and the substance system: the stored form byte by byte, reference resolution,
// linking counted by the kit, input changes, generations and their uploads, the request lists, cloning and the
// level-load wait. The worker sleeps until an Update wakes it; most tests run the request steps on this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "core/TextureFormat.h"
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TypeTree.h"
#include "scripting/TextAsset.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "tests/support/LogCapture.h"
#include "textures/GeneratedTextureCache.h"
#include "textures/ProceduralMaterial.h"
#include "textures/SubstanceSystem.h"
#include "textures/tests/AssetFolderSupport.h"
#include "textures/tests/StoredBytesBuilder.h"
#include "textures/tests/TextureTestSupport.h"
#include "textures/tests/ProceduralTestSupport.h"

namespace ts = tavix::substance;

namespace
{
constexpr uint32_t kFirstUID = 1;    // float4 input
constexpr uint32_t kSecondUID = 2;   // float4 input
constexpr uint32_t kImageUID = 3;    // image input
constexpr uint32_t kCheckerUID = 40; // checker of the first (even cells) and second inputs, 2 x 2 cells
constexpr uint32_t kSolidUID = 41;   // the second input, solid
constexpr uint32_t kPictureUID = 42; // the image input, fallback opaque white
constexpr int kSide = 8;

std::vector<uint8_t> TestPackage()
{
    ts::Package package;
    for (uint32_t uid : {kFirstUID, kSecondUID})
    {
        ts::PackageInput input;
        input.uid = uid;
        input.type = ts::kInputFloat4;
        package.inputs.push_back(input);
    }
    ts::PackageInput image;
    image.uid = kImageUID;
    image.type = ts::kInputImage;
    package.inputs.push_back(image);
    auto output = [](uint32_t uid, uint8_t generator) {
        ts::PackageOutput out;
        out.uid = uid;
        out.width = kSide;
        out.height = kSide;
        out.generator = generator;
        out.mipCount = 1;
        return out;
    };
    ts::PackageOutput checker = output(kCheckerUID, ts::kGeneratorChecker);
    checker.parameters[0].binding = kFirstUID;
    checker.parameters[1].binding = kSecondUID;
    checker.parameters[2].value[0] = 2.0f;
    package.outputs.push_back(checker);
    ts::PackageOutput solid = output(kSolidUID, ts::kGeneratorSolid);
    solid.parameters[0].binding = kSecondUID;
    package.outputs.push_back(solid);
    ts::PackageOutput picture = output(kPictureUID, ts::kGeneratorImage);
    picture.parameters[0].binding = kImageUID;
    for (float& v : picture.parameters[1].value)
        v = 1.0f;
    package.outputs.push_back(picture);
    return ts::WritePackage(package);
}

SubstanceInput ColourInput(const std::string& name, uint32_t uid, std::set<uint32_t> altered, float r, float g, float b)
{
    SubstanceInput input;
    input.name = name;
    input.type = 4;
    input.internalType = ts::kInputFloat4;
    input.internalIdentifier = uid;
    input.value.scalar[0] = r;
    input.value.scalar[1] = g;
    input.value.scalar[2] = b;
    input.value.scalar[3] = 1.0f;
    input.alteredTexturesUID = std::move(altered);
    return input;
}

// Bytes round(v x 255) of a colour.
std::vector<uint8_t> Bytes(float r, float g, float b, float a)
{
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

class ProceduralMaterialTest : public MaterialTextureTest
{
protected:
    void SetUp() override
    {
        MaterialTextureTest::SetUp();
        SubstanceSystem::Create();
        system = SubstanceSystem::Get();
        // The worker wakes but runs no request step: the tests run them on this thread, one at a time.
        gSubstanceRequestsPerCall = 0;
        package = TestPackage();
    }
    void TearDown() override
    {
        MaterialTextureTest::TearDown();  // the class clean-up destroys the system
        gSubstanceRequestsPerCall = 40;
        EXPECT_EQ(SubstanceSystem::Get(), nullptr);
    }

    SubstanceArchive* NewArchive()
    {
        auto* archive = static_cast<SubstanceArchive*>(
            Object::CreateFromClassID(ClassIDs::SubstanceArchive, 0, kMemBaseObject, kCreateObjectDefault));
        archive->SetPackageData(package.data(), static_cast<uint32_t>(package.size()));
        return archive;
    }
    static ProceduralTexture* NewOutput(uint32_t uid, int32_t type = 0)
    {
        auto* texture = static_cast<ProceduralTexture*>(
            Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetSubstanceTextureUID(uint64_t(uid) << 32);
        texture->SetFormat(1);  // RGBA32
        texture->Type = type;
        texture->AlphaSourceIsGrayscale = false;  // alpha from the output's own alpha
        texture->OnAfterLoadThreaded();
        return texture;
    }
    static ProceduralMaterial* NewBareMaterial()
    {
        return static_cast<ProceduralMaterial*>(
            Object::CreateFromClassID(ClassIDs::ProceduralMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // A material of the archive with an output per UID and the two colour inputs, resolved.
    ProceduralMaterial* NewMaterial(SubstanceArchive* archive, std::vector<uint32_t> outputs,
                                    const std::string& prototype = "proto", int32_t behavior = 2)
    {
        ProceduralMaterial* material = NewBareMaterial();
        material->SetName("pm");
        material->SetPrototypeName(prototype);
        material->SetLoadingBehavior(behavior);
        material->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        for (uint32_t uid : outputs)
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(NewOutput(uid)));
        material->GetInputs().push_back(ColourInput("first", kFirstUID, {kCheckerUID}, 0.2f, 0.8f, 0.4f));
        material->GetInputs().push_back(ColourInput("second", kSecondUID, {kCheckerUID, kSolidUID}, 1.0f, 0.2f, 0.6f));
        material->ResolveReferences(false);
        return material;
    }
    // A material whose one output is the picture of its image input, fed from the texture (none: null).
    ProceduralMaterial* NewImageMaterial(SubstanceArchive* archive, Texture2D* texture)
    {
        ProceduralMaterial* material = NewBareMaterial();
        material->SetLoadingBehavior(2);
        material->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(NewOutput(kPictureUID)));
        SubstanceInput image;
        image.name = "image";
        image.type = 8;
        image.internalType = ts::kInputImage;
        image.internalIdentifier = kImageUID;
        image.value.texture = PPtr<Texture2D>(texture);
        image.alteredTexturesUID = {kPictureUID};
        material->GetInputs().push_back(image);
        material->ResolveReferences(false);
        return material;
    }
    // Runs every queued request on this thread, then uploads what finished.
    void RunQueued()
    {
        while (system->QueuedCount() != 0)
            system->ProcessNextRequest();
        system->Update(false);
    }
    // The bytes of the texture's last upload; empty when it had none.
    std::vector<uint8_t> LastUpload(const ProceduralTexture& texture) const
    {
        for (auto it = recording->uploads.rbegin(); it != recording->uploads.rend(); ++it)
            if (it->texture == texture.GetTextureID())
                return it->bytes;
        return {};
    }
    size_t UploadCount(const ProceduralTexture& texture) const
    {
        size_t count = 0;
        for (const SeenUpload& upload : recording->uploads)
            count += upload.texture == texture.GetTextureID() ? 1 : 0;
        return count;
    }
    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }

    SubstanceSystem* system = nullptr;
    std::vector<uint8_t> package;
};

// Threads of this process whose name is the worker's, cut to the 15 bytes a thread name holds.
int WorkerThreads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "TavixSubstanceT" ? 1 : 0;
    }
    return count;
}

// The count once it reads expected, or after two seconds the count then. A joined thread's entry stays listed
// until the kernel has reaped it, a moment after the join returns; a new thread names itself once running.
int WorkerThreadsSettledAt(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = WorkerThreads();
    while (count != expected && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = WorkerThreads();
    }
    return count;
}

// The stored rows after the material part: every field as the format lays it out.
struct StoredMaterial
{
    uint32_t flags = 0;
    uint32_t inputFlags = 0;
    std::string prototypeName;
};

std::vector<uint8_t> StoredProceduralFields(const StoredMaterial& m)
{
    StoredBytesBuilder b;
    b.Word(5).Word(6);                 // m_Width, m_Height
    b.Byte(0).Align();                 // m_GenerateMipmaps false
    b.Word(1).Word(0).Word(0);         // m_Textures: one null reference (m_FileID, m_PathID)
    b.Word(m.flags).Word(4);           // m_Flags, m_LoadingBehavior
    b.Word(0).Word(0);                 // m_SubstancePackage
    b.Word(1);                         // m_Inputs: one
    b.Text("size").Text("Size").Text("Main").Word(7);  // name, label, group, type (enumeration)
    b.Float(2).Float(0).Float(0).Float(0).Word(0).Word(0);  // value: scalar[0..3], texture
    b.Word(4).Word(3).Word(0x55);      // internalType, internalIndex, internalIdentifier
    b.Word(1).Text("x");               // componentLabels
    b.Float(0).Float(10).Float(1);     // minimum, maximum, step
    b.Word(m.inputFlags);              // flags
    b.Word(2).Word(40).Word(41);       // alteredTexturesUID
    b.Word(2).Word(1).Text("one").Word(2).Text("two");  // enumValues
    b.Text(m.prototypeName);           // m_PrototypeName
    b.Word(42);                        // m_AnimationUpdateRate
    for (uint8_t i = 0; i < 16; ++i)   // m_Hash
        b.Byte(static_cast<uint8_t>(0xA0 + i));
    return b.bytes;
}
} // namespace

TEST_F(ProceduralMaterialTest, StoredFormIsByteExactAndClearsRunTimeMarks)
{
    // The material part is the plain material's own stored form.
    Material* plain = Material::NewMaterial(0, kMemBaseObject);
    plain->SetName("mat");
    const std::vector<uint8_t> materialPart = WriteObjectToBytes(*plain, 0);
    DeleteObjectNow(plain);

    // Stored with bits 0x1 and 0x10000 and an input marked 0x4 but not 0x8; no prototype name.
    std::vector<uint8_t> stored = materialPart;
    const std::vector<uint8_t> own = StoredProceduralFields({0x10011, 0x16, ""});
    stored.insert(stored.end(), own.begin(), own.end());
    ProceduralMaterial* material = NewBareMaterial();
    ASSERT_EQ(ReadObjectFromBytes(stored, *material, 16, 0), stored.size());
    EXPECT_EQ(material->GetFlags(), 0x10u);
    ASSERT_EQ(material->GetInputs().size(), 1u);
    const SubstanceInput& input = material->GetInputs()[0];
    EXPECT_EQ(input.flags, 0x1Au);  // 0x4 cleared, 0x8 set
    EXPECT_EQ(input.name, "size");
    EXPECT_EQ(input.internalIdentifier, 0x55u);
    EXPECT_EQ(input.alteredTexturesUID, (std::set<uint32_t>{40, 41}));
    ASSERT_EQ(input.enumValues.size(), 2u);
    EXPECT_EQ(input.enumValues[1].text, "two");
    EXPECT_EQ(material->GetPrototypeName(), "mat");
    EXPECT_EQ(material->GetLoadingBehavior(), 4);
    EXPECT_EQ(material->GetWidth(), 5);
    EXPECT_FALSE(material->GetGenerateMipmaps());
    EXPECT_EQ(material->GetHash().bytes[15], 0xAF);
    EXPECT_EQ(material->GetTextureReferences().size(), 1u);

    // Written back: the flags as they are (the change mark is cleared after the word), the input pushed at the
    // first generation, the name.
    std::vector<uint8_t> expected = materialPart;
    const std::vector<uint8_t> written = StoredProceduralFields({0x10010, 0x1A, "mat"});
    expected.insert(expected.end(), written.begin(), written.end());
    material->AddFlags(ProceduralMaterial::kFlagChangedSinceSave);
    const std::vector<uint8_t> out = WriteObjectToBytes(*material, 0);
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], expected[i]) << "byte " << i << " of " << out.size() << ", material part " << materialPart.size();
    EXPECT_EQ(material->GetFlags() & ProceduralMaterial::kFlagChangedSinceSave, 0u);
}

TEST_F(ProceduralMaterialTest, EmptyPrototypeNameBecomesTheNameInEveryPass)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        ProceduralMaterial* material = NewBareMaterial();
        material->SetName("named");
        if (pass == 0)
            WriteObjectToBytes(*material, 0);
        else if (pass == 1)
        {
            TypeTree tree;
            GenerateTypeTree(*material, tree, 0);
        }
        else
        {
            ReferenceRemapVisitor remap(0, false);
            material->SerializeRemap(remap);
        }
        EXPECT_EQ(material->GetPrototypeName(), "named");
        DeleteObjectNow(material);
    }
}

TEST_F(ProceduralMaterialTest, ResolutionMarksUnusableMaterials)
{
    SubstanceArchive* archive = NewArchive();
    const struct
    {
        const char* what;
        bool textures, archive, missingTexture;
        int32_t behavior;
        bool unusable;
    } cases[] = {
        {"no textures, a package", false, true, false, 2, true},
        {"no package", true, false, false, 2, true},
        {"no package at behaviour 3", true, false, false, 3, false},
        {"an output that does not resolve", true, true, true, 2, true},
        {"all there", true, true, false, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = NewBareMaterial();
        material->SetLoadingBehavior(c.behavior);
        if (c.archive)
            material->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        if (c.textures)
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(NewOutput(kCheckerUID)));
        if (c.missingTexture)
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(InstanceID(987654)));
        material->ResolveReferences(false);
        EXPECT_EQ((material->GetFlags() & ProceduralMaterial::kFlagUnusable) != 0, c.unusable);
    }
}

TEST_F(ProceduralMaterialTest, BehaviourThreeWithoutPackageStaysUsableAndNeverLinks)
{
    ProceduralMaterial* material = NewBareMaterial();
    material->SetLoadingBehavior(3);
    ProceduralTexture* texture = NewOutput(kCheckerUID);
    material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    material->OnAfterLoad(0);
    EXPECT_EQ(material->GetFlags() & ProceduralMaterial::kFlagUnusable, 0u);
    EXPECT_EQ(texture->GetOwnerID(), material->GetInstanceID());
    material->Rebuild();
    EXPECT_EQ(system->WaitingCount(), 0u);
    EXPECT_EQ(system->QueuedCount(), 0u);
    EXPECT_EQ(material->GetKitHandle(), nullptr);
}

TEST_F(ProceduralMaterialTest, AlphaSourcesTakeTheFirstTextureOfTheirType)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewBareMaterial();
    material->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
    ProceduralTexture* first = NewOutput(kCheckerUID, 5);
    ProceduralTexture* second = NewOutput(kSolidUID, 5);
    ProceduralTexture* withSource = NewOutput(kPictureUID, 1);
    withSource->AlphaSource = 5;
    withSource->m_AlphaSourceUID = 0x7;
    ProceduralTexture* noSource = NewOutput(kPictureUID, 2);
    noSource->AlphaSource = 9;
    noSource->m_AlphaSourceUID = 0x8;
    for (ProceduralTexture* texture : {withSource, first, second, noSource})
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    material->ResolveReferences(false);
    material->LinkAlphaSources();
    EXPECT_EQ(withSource->m_AlphaSourceUID, (uint64_t(kCheckerUID) << 32) | 0x7);
    EXPECT_EQ(noSource->m_AlphaSourceUID, 0x8u);
}

TEST_F(ProceduralMaterialTest, OneBatchPushesAPackageOncePerPrototypeAndSharesTheHandle)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* a = NewMaterial(archive, {kCheckerUID});
    ProceduralMaterial* b = NewMaterial(archive, {kSolidUID});
    ProceduralMaterial* other = NewMaterial(archive, {kSolidUID}, "another");
    const uint64_t pushed = ts::LinkerPushedPackageCount();
    const int64_t handles = ts::LiveHandleCount();
    PackSubstances({a, b, other});
    EXPECT_EQ(ts::LinkerPushedPackageCount() - pushed, 2u);  // "proto" once, "another" once
    EXPECT_EQ(ts::LiveHandleCount() - handles, 1);
    ASSERT_NE(a->GetKitHandle(), nullptr);
    EXPECT_EQ(a->GetKitHandle(), b->GetKitHandle());
    EXPECT_EQ(a->GetKitHandle(), other->GetKitHandle());
    EXPECT_EQ(a->GetLinkedSubstance()->referenceCount, 3);
    EXPECT_FALSE(archive->pushedMark);
    EXPECT_TRUE(archive->pushedNames.empty());
    // Inputs point at the handle's inputs of their linked identifiers.
    for (ProceduralMaterial* material : {a, b})
        for (const SubstanceInput& input : material->GetInputs())
        {
            ts::InputDesc desc;
            ASSERT_EQ(ts::HandleGetInputDesc(material->GetKitHandle(), input.internalIndex, &desc), 0);
            EXPECT_EQ(desc.uid, input.linkedIdentifier);
        }
    // The handle goes with the last material.
    a->ReleaseLinkedSubstance();
    b->ReleaseLinkedSubstance();
    EXPECT_EQ(ts::LiveHandleCount() - handles, 1);
    EXPECT_NE(other->GetKitHandle(), nullptr);
    other->ReleaseLinkedSubstance();
    EXPECT_EQ(ts::LiveHandleCount() - handles, 0);
    EXPECT_EQ(other->GetInputs()[0].flags & SubstanceInput::kMustPush, SubstanceInput::kMustPush);
}

TEST_F(ProceduralMaterialTest, AFailingShuffleMarksOnlyItsMaterial)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* good = NewMaterial(archive, {kCheckerUID});
    ProceduralMaterial* bad = NewMaterial(archive, {99});  // no such output in the package
    LogCapture log;
    PackSubstances({good, bad});
    EXPECT_EQ(bad->GetFlags() & ProceduralMaterial::kFlagUnusable, ProceduralMaterial::kFlagUnusable);
    EXPECT_EQ(bad->GetKitHandle(), nullptr);
    EXPECT_EQ(good->GetFlags() & ProceduralMaterial::kFlagUnusable, 0u);
    EXPECT_NE(good->GetKitHandle(), nullptr);
    EXPECT_EQ(log.Count("Failed to pack substance (ShuffleOutputs, "), 1);
}

TEST_F(ProceduralMaterialTest, ASingleCloneUsesTheLinkedDataItsArchiveKeepsForThePrototype)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* first = NewMaterial(archive, {kCheckerUID});
    first->AddFlags(ProceduralMaterial::kFlagPrototypeLinked);
    PackSubstances({first});
    ASSERT_NE(first->GetKitHandle(), nullptr);
    ASSERT_TRUE(archive->HasLinkedData("proto"));
    const uint8_t* kept = archive->GetLinkedData("proto");
    EXPECT_EQ(first->GetLinkedSubstance()->linkedData, kept);

    ProceduralMaterial* second = NewMaterial(archive, {kCheckerUID});
    second->AddFlags(ProceduralMaterial::kFlagPrototypeLinked);
    PackSubstances({second});
    ASSERT_NE(second->GetKitHandle(), nullptr);
    EXPECT_NE(second->GetKitHandle(), first->GetKitHandle());
    EXPECT_EQ(second->GetLinkedSubstance()->linkedData, kept);
    EXPECT_EQ(archive->GetLinkedDataCount(), 1u);
    // The archive's bytes outlive the materials that used them.
    first->ReleaseLinkedSubstance();
    second->ReleaseLinkedSubstance();
    EXPECT_EQ(archive->GetLinkedData("proto"), kept);
}

TEST_F(ProceduralMaterialTest, BakedOutputSizeWithoutAKitInputStillLinks)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    SubstanceInput size = ColourInput("$outputsize", 77, {}, 8, 8, 0);
    size.internalType = ts::kInputInteger2;
    material->GetInputs().push_back(size);
    material->AddFlags(ProceduralMaterial::kFlagBakedConstants);
    PackSubstances({material});
    EXPECT_EQ(material->GetFlags() & ProceduralMaterial::kFlagUnusable, 0u);
    EXPECT_NE(material->GetKitHandle(), nullptr);

    // Without the baked flag the missing kit input makes it unusable.
    ProceduralMaterial* unbaked = NewMaterial(archive, {kCheckerUID});
    unbaked->GetInputs().push_back(size);
    LogCapture log;
    PackSubstances({unbaked});
    EXPECT_EQ(unbaked->GetFlags() & ProceduralMaterial::kFlagUnusable, ProceduralMaterial::kFlagUnusable);
    EXPECT_EQ(log.Count("Failed to pack substances (HandleGetInputDesc)"), 1);
}

TEST_F(ProceduralMaterialTest, SetInputValueValidatesAndMarksChanges)
{
    ProceduralMaterial* material = NewBareMaterial();
    material->SetLoadingBehavior(4);
    SubstanceInput choice;
    choice.name = "choice";
    choice.type = 7;
    choice.internalType = ts::kInputInteger1;
    choice.enumValues = {{3, "three"}, {5, "five"}};
    choice.value.scalar[0] = 5;
    SubstanceInput count;
    count.name = "count";
    count.internalType = ts::kInputInteger1;
    count.minimum = 0;
    count.maximum = 10;
    count.flags = SubstanceInput::kClamp;
    SubstanceInput loose;
    loose.name = "loose";
    loose.internalType = ts::kInputFloat2;
    loose.minimum = 0;
    loose.maximum = 1;
    SubstanceInput odd;
    odd.name = "odd";
    odd.internalType = 7;  // no components: compared within the four floats
    SubstanceInput picture;
    picture.name = "picture";
    picture.type = 8;
    picture.internalType = ts::kInputImage;
    material->GetInputs() = {choice, count, loose, odd, picture};
    for (SubstanceInput& input : material->GetInputs())
        input.flags &= ~SubstanceInput::kMustPush;

    const struct
    {
        const char* name;
        float given[4];
        float stored[4];
        bool changed;
    } cases[] = {
        {"choice", {4, 0, 0, 0}, {3, 0, 0, 0}, true},       // not an item: the first item's value
        {"choice", {3, 0, 0, 0}, {3, 0, 0, 0}, false},
        {"choice", {5.5f, 0, 0, 0}, {5.5f, 0, 0, 0}, true},  // truncated to an item: kept as given, no clamping
        {"count", {12.7f, 0, 0, 0}, {10, 0, 0, 0}, true},
        {"count", {-0.7f, 0, 0, 0}, {0, 0, 0, 0}, true},    // the integer part of -0.2 is 0
        {"count", {0.2f, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"loose", {-5, 7, 9, 9}, {-5, 7, 0, 0}, true},      // no clamp flag; only its two components
        {"loose", {-5, 7, 1, 1}, {-5, 7, 0, 0}, false},
        {"odd", {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {"odd", {1, 2, 3, 4}, {1, 2, 3, 4}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.given[0]));
        SubstanceInput& input = *material->FindInput(c.name);
        input.flags &= ~SubstanceInput::kChanged;
        material->ClearFlags(ProceduralMaterial::kFlagChangedSinceSave);
        SubstanceInputValue value;
        memcpy(value.scalar, c.given, sizeof(value.scalar));
        material->SetInputValue(c.name, value);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(input.value.scalar[i], c.stored[i]) << i;
        EXPECT_EQ((input.flags & SubstanceInput::kChanged) != 0, c.changed);
        EXPECT_EQ((material->GetFlags() & ProceduralMaterial::kFlagChangedSinceSave) != 0, c.changed);
    }
    // A texture input counts as changed every time, the same texture or not.
    SubstanceInput& image = *material->FindInput("picture");
    for (InstanceID texture : {InstanceID(0), InstanceID(0), InstanceID(44)})
    {
        image.flags &= ~SubstanceInput::kChanged;
        SubstanceInputValue value;
        value.texture = texture;
        material->SetInputValue("picture", value);
        EXPECT_NE(image.flags & SubstanceInput::kChanged, 0u);
        EXPECT_EQ(image.value.texture.GetInstanceID(), texture);
    }
    // An unknown name does nothing.
    material->SetInputValue("nothing", SubstanceInputValue());
}

TEST_F(ProceduralMaterialTest, GenerationComputesWhatChangedAndUploadsIt)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID, kSolidUID});
    ProceduralTexture* checker = material->GetTextureObjects()[0];
    ProceduralTexture* solid = material->GetTextureObjects()[1];
    system->QueueGeneration(*material);  // not linked: waits for the link step
    EXPECT_EQ(system->WaitingCount(), 1u);
    system->ProcessNextRequest();        // links, queues and computes the first generation
    EXPECT_EQ(system->WaitingCount(), 0u);
    system->Update(false);
    ASSERT_EQ(checker->GetPixelWidth(), kSide);
    const std::set<uint32_t> outputsAsked = [&] {
        std::set<uint32_t> uids;
        for (const auto& [linkedUID, texture] : system->GetOutputMap())
            uids.insert(uint32_t(texture->GetSubstanceTextureUID() >> 32));
        return uids;
    }();
    EXPECT_EQ(outputsAsked, (std::set<uint32_t>{kCheckerUID, kSolidUID}));
    // The checker: the first input in cell (0, 0) and every cell whose column + row is even (cells of 4 pixels).
    const std::vector<uint8_t> first = Bytes(0.2f, 0.8f, 0.4f, 1), second = Bytes(1, 0.2f, 0.6f, 1);
    const std::vector<uint8_t> pixels = LastUpload(*checker);
    ASSERT_GE(pixels.size(), size_t(kSide * kSide * 4));  // level 0 first
    const struct
    {
        int x, y;
        bool isFirst;
    } cells[] = {{0, 0, true}, {3, 3, true}, {4, 0, false}, {0, 5, false}, {7, 7, true}, {6, 2, false}};
    for (const auto& cell : cells)
        EXPECT_EQ(Pixel(pixels, cell.x, cell.y), cell.isFirst ? first : second) << cell.x << "," << cell.y;
    EXPECT_EQ(Pixel(LastUpload(*solid), 5, 1), second);

    // Nothing changed and everything generated: nothing is pushed or computed.
    const uint64_t computed = ts::HandleComputedCount(material->GetKitHandle());
    GeneratedOutputs unused;
    EXPECT_FALSE(material->StartGeneration(unused));
    EXPECT_EQ(ts::HandleComputedCount(material->GetKitHandle()), computed);

    // A change of the first input reaches the checker only.
    const size_t solidUploads = UploadCount(*solid);
    const size_t checkerUploads = UploadCount(*checker);
    system->QueueInputChange(*material, "first", SubstanceInputValue{{0, 0, 1, 1}, 0});
    system->QueueGeneration(*material);
    RunQueued();
    EXPECT_EQ(UploadCount(*checker), checkerUploads + 1);
    EXPECT_EQ(UploadCount(*solid), solidUploads);
    EXPECT_EQ(Pixel(LastUpload(*checker), 0, 0), Bytes(0, 0, 1, 1));
    EXPECT_EQ(Pixel(LastUpload(*checker), 4, 0), second);

    // Generating everything asks for both outputs and starts, with nothing changed.
    material->AddFlags(ProceduralMaterial::kFlagGenerateAll);
    EXPECT_TRUE(material->StartGeneration(unused));
    std::set<uint32_t> asked;
    for (const auto& [linkedUID, texture] : system->GetOutputMap())
        asked.insert(uint32_t(texture->GetSubstanceTextureUID() >> 32));
    EXPECT_EQ(asked, (std::set<uint32_t>{kCheckerUID, kSolidUID}));
}

// Without an alpha source a generated texture's alpha comes from its own output, and by default (grayscale) from that
// output's red channel: the checker's opaque colours come out with their red as alpha.
TEST_F(ProceduralMaterialTest, GeneratedAlphaIsTheOwnRedChannelByDefault)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    ProceduralTexture* checker = material->GetTextureObjects()[0];
    // The default of a texture made afresh, which the fixture's outputs override.
    Object* fresh = Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault);
    checker->AlphaSourceIsGrayscale = static_cast<ProceduralTexture*>(fresh)->AlphaSourceIsGrayscale;
    ASSERT_EQ(static_cast<ProceduralTexture*>(fresh)->AlphaSource, 0);
    UnloadObjectNow(fresh);
    ASSERT_EQ(checker->AlphaSource, 0);
    system->QueueGeneration(*material);
    system->ProcessNextRequest();  // links, queues and computes the first generation
    system->Update(false);
    const std::vector<uint8_t> pixels = LastUpload(*checker);
    ASSERT_GE(pixels.size(), size_t(kSide * kSide * 4));
    EXPECT_EQ(Pixel(pixels, 0, 0), Bytes(0.2f, 0.8f, 0.4f, 0.2f));
    EXPECT_EQ(Pixel(pixels, 4, 0), Bytes(1, 0.2f, 0.6f, 1));
}

TEST_F(ProceduralMaterialTest, ImageInputsFeedTheTexturePixels)
{
    SubstanceArchive* archive = NewArchive();
    // A readable 1 x 2 texture: row 0 (the bottom) red, row 1 green; one without pixels.
    Texture2D* readable = NewTexture2D();
    ASSERT_TRUE(readable->Reinitialize(1, 2, kTexFormatRGBA32, 0, 1, 0));
    const uint8_t rows[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    memcpy(readable->GetRawImageData(), rows, sizeof(rows));
    Texture2D* unreadable = NewTexture2D();

    const struct
    {
        const char* what;
        Texture2D* texture;
        std::vector<uint8_t> top, bottom;  // output rows 0 and 7
        bool errors;
    } cases[] = {
        {"no texture", nullptr, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        // The image reaches the kit top row first.
        {"readable", readable, {0, 255, 0, 255}, {255, 0, 0, 255}, false},
        {"unreadable", unreadable, {255, 0, 0, 255}, {255, 0, 0, 255}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = NewImageMaterial(archive, c.texture);
        ASSERT_EQ(material->GetTextureInputs().size(), 1u);
        LogCapture log;
        system->QueueGeneration(*material);
        system->ProcessNextRequest();
        system->Update(false);
        const std::vector<uint8_t> pixels = LastUpload(*material->GetTextureObjects()[0]);
        ASSERT_GE(pixels.size(), size_t(kSide * kSide * 4));  // level 0 first
        EXPECT_EQ(Pixel(pixels, 3, 0), c.top);
        EXPECT_EQ(Pixel(pixels, 3, 7), c.bottom);
        // Each request of the kit for the image (one per generated level) reports it.
        const int incorrect = log.Count("Incorrect ProceduralMaterial input");
        EXPECT_EQ(incorrect > 0, c.errors);
        EXPECT_EQ(log.Count("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"),
                  incorrect);
        // The batch's last material lets its images go after its computation.
        EXPECT_EQ(material->GetTextureInputs()[0].image, nullptr);
    }
}

TEST_F(ProceduralMaterialTest, BudgetRisesOneLevelUpToUnlimited)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    PackSubstances({material});
    ASSERT_NE(material->GetKitHandle(), nullptr);
    const struct
    {
        int32_t level, after;
    } cases[] = {{0, 1}, {2, 3}, {3, 3}};
    for (const auto& c : cases)
    {
        material->SetBudgetLevel(c.level);
        system->RaiseBudgetOf(*material);
        EXPECT_EQ(material->GetBudgetLevel(), c.after) << c.level;
    }
    const struct
    {
        int32_t level;
        uint64_t bytes;
    } budgets[] = {{0, 67108864ull}, {1, 134217728ull}, {2, 268435456ull}, {3, 0}, {4, 1}, {9, 1}};
    for (const auto& b : budgets)
        EXPECT_EQ(MemoryBudgetForLevel(b.level), b.bytes) << b.level;
}

TEST_F(ProceduralMaterialTest, QueuesMergeRequestsAndKeepPendingChanges)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    PackSubstances({material});
    system->QueueGeneration(*material);
    system->QueueGeneration(*material);
    EXPECT_EQ(system->QueuedCount(), 1u);
    RunQueued();

    // A change without a generation waits; frames go by; the next generation takes it.
    system->QueueInputChange(*material, "second", SubstanceInputValue{{0, 1, 0, 1}, 0});
    system->QueueInputChange(*material, "second", SubstanceInputValue{{1, 1, 0, 1}, 0});
    EXPECT_EQ(system->PendingCount(), 1u);
    system->Update(false);
    system->Update(false);
    EXPECT_EQ(system->PendingCount(), 1u);
    EXPECT_EQ(material->FindInput("second")->value.scalar[0], 1.0f);  // not applied yet: the stored colour
    EXPECT_EQ(material->FindInput("second")->value.scalar[1], 0.2f);
    system->QueueGeneration(*material);
    EXPECT_EQ(system->PendingCount(), 0u);
    RunQueued();
    EXPECT_EQ(Pixel(LastUpload(*material->GetTextureObjects()[0]), 4, 0), Bytes(1, 1, 0, 1));
}

TEST_F(ProceduralMaterialTest, ForgettingAMaterialDropsItsRequests)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    ProceduralMaterial* other = NewMaterial(archive, {kSolidUID});
    PackSubstances({material, other});
    system->QueueGeneration(*material);
    system->ProcessNextRequest();  // finished, not uploaded
    system->QueueInputChange(*material, "first", SubstanceInputValue{{1, 1, 1, 1}, 0});
    system->QueueGeneration(*other);
    ASSERT_EQ(system->FinishedCount(), 1u);
    ASSERT_EQ(system->PendingCount(), 1u);
    // Destroying an output texture forgets its whole owner.
    DeleteObjectNow(material->GetTextureObjects()[0]);
    EXPECT_EQ(system->FinishedCount(), 0u);
    EXPECT_EQ(system->PendingCount(), 0u);
    EXPECT_EQ(system->QueuedCount(), 1u);  // the other material's
    EXPECT_NE(material->GetFlags() & ProceduralMaterial::kFlagForgotten, 0u);
    // A forgotten material takes no more requests.
    system->QueueGeneration(*material);
    EXPECT_EQ(system->QueuedCount(), 1u);
}

TEST_F(ProceduralMaterialTest, ForgettingWaitsForTheWorkerToFinishAComputation)
{
    gSubstanceRequestsPerCall = 40;  // the worker computes
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID, kSolidUID});
    const InstanceID materialID = material->GetInstanceID();
    // The worker computes while the main thread destroys the material.
    system->QueueGeneration(*material);
    system->Update(false);
    DeleteObjectNow(material);
    EXPECT_EQ(FindLoadedObject(materialID), nullptr);
    // Nothing of it is left to upload; waking the worker again finds no work.
    system->Update(false);
    EXPECT_EQ(system->FinishedCount(), 0u);
    EXPECT_EQ(system->WaitingCount(), 0u);
    EXPECT_EQ(system->QueuedCount(), 0u);
}

TEST_F(ProceduralMaterialTest, CloneSharesTexturesUntilItsFirstRebuild)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* source = NewMaterial(archive, {kCheckerUID});
    source->AddFlags(ProceduralMaterial::kFlagBakedConstants | 0x4);
    source->SetWidth(7);
    Material* copy = Material::GetInstantiatedMaterial(source, archive);
    auto* clone = dynamic_cast<ProceduralMaterial*>(copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "pm (Instance)");
    EXPECT_EQ(clone->GetFlags(), 0x4u | ProceduralMaterial::kFlagSharedTextures | ProceduralMaterial::kFlagPrototypeLinked);
    EXPECT_EQ(clone->GetPrototypeName(), "proto");
    EXPECT_EQ(clone->GetWidth(), 7);
    EXPECT_TRUE(clone->GetGenerateMipmaps());
    EXPECT_EQ(clone->GetKitHandle(), nullptr);
    ASSERT_EQ(clone->GetTextureObjects().size(), 1u);
    ProceduralTexture* shared = source->GetTextureObjects()[0];
    EXPECT_EQ(clone->GetTextureObjects()[0], shared);
    EXPECT_EQ(clone->GetInputs().size(), 2u);

    clone->Rebuild();
    ProceduralTexture* own = clone->GetTextureObjects()[0];
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetOwnerID(), clone->GetInstanceID());
    EXPECT_EQ(own->GetSubstanceTextureUID(), shared->GetSubstanceTextureUID());
    EXPECT_EQ(clone->GetFlags() & ProceduralMaterial::kFlagSharedTextures, 0u);
    EXPECT_EQ(system->WaitingCount(), 1u);
    // It links alone, from the archive's linked data for the prototype, and generates into its own texture.
    system->ProcessNextRequest();
    system->Update(false);
    EXPECT_TRUE(archive->HasLinkedData("proto"));
    EXPECT_EQ(own->GetPixelWidth(), kSide);
    EXPECT_EQ(shared->GetPixelWidth(), 0);
}

TEST_F(ProceduralMaterialTest, LevelLoadWaitsForItsOwnBatchAndReportsProgress)
{
    gSubstanceRequestsPerCall = 40;  // the worker computes
    SubstanceArchive* archive = NewArchive();
    // A material of an earlier batch that never links does not hold the load.
    ProceduralMaterial* earlier = NewMaterial(archive, {kCheckerUID});
    system->QueueLink(*earlier);
    system->IncrementBatch();
    EXPECT_TRUE(system->IsBatchDone());
    std::vector<ProceduralMaterial*> loaded;
    for (int i = 0; i < 4; ++i)
        loaded.push_back(NewMaterial(archive, {kCheckerUID}));
    DeleteObjectNow(earlier);
    for (ProceduralMaterial* material : loaded)
        system->QueueLink(*material);
    EXPECT_FALSE(system->IsBatchDone());
    float reported = -1.0f;
    SubstanceProgress progress;
    progress.output = &reported;
    progress.scale = 0.9f;
    system->WaitForIdle(&progress);
    EXPECT_TRUE(system->IsBatchDone());
    EXPECT_EQ(progress.total, 4.0f);
    EXPECT_EQ(progress.done, 4.0f);
    EXPECT_FLOAT_EQ(reported, 0.9f);
    for (ProceduralMaterial* material : loaded)
        EXPECT_EQ(material->GetTextureObjects()[0]->GetPixelWidth(), kSide);
}

TEST_F(ProceduralMaterialTest, LoaderQueuesMainChangesAndWorkerComputesTogether)
{
    gSubstanceRequestsPerCall = 40;  // the worker computes
    SubstanceArchive* archive = NewArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 6; ++i)
        materials.push_back(NewMaterial(archive, {kCheckerUID, kSolidUID}));
    std::thread loader([&] {
        for (ProceduralMaterial* material : materials)
            system->QueueLink(*material);
    });
    for (int frame = 0; frame < 50; ++frame)
    {
        for (ProceduralMaterial* material : materials)
            system->QueueInputChange(*material, "first", SubstanceInputValue{{float(frame % 2), 0, 0, 1}, 0});
        system->Update(false);
    }
    loader.join();
    for (ProceduralMaterial* material : materials)
        system->QueueGeneration(*material);
    system->WaitForIdle(nullptr);
    for (ProceduralMaterial* material : materials)
    {
        // The last change (frame 49: red 1) reached the computation.
        EXPECT_EQ(Pixel(LastUpload(*material->GetTextureObjects()[0]), 0, 0), Bytes(1, 0, 0, 1));
        EXPECT_EQ(Pixel(LastUpload(*material->GetTextureObjects()[1]), 0, 0), Bytes(1, 0.2f, 0.6f, 1));
    }
}

TEST_F(ProceduralMaterialTest, TheWorkerRunsFromCreationToDestruction)
{
    EXPECT_TRUE(system->IsWorkerRunning());
    EXPECT_EQ(WorkerThreadsSettledAt(1), 1);
    SubstanceSystem::Destroy();
    EXPECT_EQ(SubstanceSystem::Get(), nullptr);
    EXPECT_EQ(WorkerThreadsSettledAt(0), 0);
    SubstanceSystem::Create();
    system = SubstanceSystem::Get();
    EXPECT_EQ(WorkerThreadsSettledAt(1), 1);
}

TEST_F(ProceduralMaterialTest, AtMostOneWakeUpIsOutstanding)
{
    gSubstanceRequestsPerCall = 40;
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID});
    system->QueueLink(*material);
    const uint64_t before = system->GetWakeUpCount();
    {
        // The woken worker waits for the link lock, so its wake-up stays outstanding across the frames.
        MutexLock link(system->GetLinkLock());
        for (int frame = 0; frame < 5; ++frame)
            system->Update(false);
        EXPECT_EQ(system->GetWakeUpCount() - before, 1u);
    }
    system->WaitForIdle(nullptr);
    EXPECT_EQ(material->GetTextureObjects()[0]->GetPixelWidth(), kSide);
}

TEST_F(ProceduralMaterialTest, ForgettingUnderTheObjectTableLockWaitsOutAComputationThatNeedsIt)
{
    gSubstanceRequestsPerCall = 40;
    SubstanceArchive* archive = NewArchive();
    Texture2D* picture = NewTexture2D();
    ASSERT_TRUE(picture->Reinitialize(1, 1, kTexFormatRGBA32, 0, 1, 0));
    ProceduralMaterial* material = NewImageMaterial(archive, picture);
    system->QueueGeneration(*material);

    // As a destroying thread does: the object table is held while the material is forgotten. The worker's
    // computation asks for the image, which needs the table; it gives up instead of waiting for it.
    LockObjectTable();
    system->Update(false);
    while (system->GetCurrentMaterial() != material)
        std::this_thread::yield();
    system->ForgetMaterial(*material);
    EXPECT_EQ(system->GetCurrentMaterial(), nullptr);
    EXPECT_EQ(system->FinishedCount(), 0u);
    EXPECT_NE(material->GetFlags() & ProceduralMaterial::kFlagForgotten, 0u);
    UnlockObjectTable();
}

TEST_F(ProceduralMaterialTest, AMaterialOutlivingItsArchiveNeverReadsIt)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* waiting = NewMaterial(archive, {kCheckerUID});
    ProceduralMaterial* idle = NewMaterial(archive, {kSolidUID});
    system->QueueLink(*waiting);
    DeleteObjectNow(archive);
    EXPECT_EQ(system->WaitingCount(), 0u);
    for (ProceduralMaterial* material : {waiting, idle})
    {
        EXPECT_EQ(material->GetPackage(), nullptr);
        EXPECT_NE(material->GetFlags() & ProceduralMaterial::kFlagUnusable, 0u);
        material->Rebuild();
    }
    EXPECT_EQ(system->WaitingCount(), 0u);
    EXPECT_EQ(system->QueuedCount(), 0u);
}

namespace
{
double gTestClock = 0.0;
double TestClock()
{
    return gTestClock;
}

// The animation clock installed for one test, taken away after it.
struct ScopedAnimationClock
{
    ScopedAnimationClock() { SubstanceSystem::SetAnimationClock(&TestClock); }
    ~ScopedAnimationClock() { SubstanceSystem::SetAnimationClock(nullptr); }
};
} // namespace

TEST_F(ProceduralMaterialTest, AnimatedMaterialsReceiveTimeOutsideTheUpdateWindow)
{
    ScopedAnimationClock clock;
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kSolidUID});
    // "$time" drives the solid output's colour: (t, 0, 0, 0).
    material->GetInputs()[1].name = "$time";
    material->SetAnimationUpdateRate(250);  // at most every 0.25 s
    material->AddFlags(ProceduralMaterial::kFlagAnimated);
    PackSubstances({material});
    system->QueueGeneration(*material);
    RunQueued();
    system->TrackAnimated(*material);
    system->TrackAnimated(*material);
    EXPECT_EQ(system->AnimatedCount(), 1u);

    // Starting from 0: sent when above last + 0.25 or below last (times exact in binary, so the window's ends
    // are the ends).
    const struct
    {
        double time;
        bool sent;
    } frames[] = {{0.125, false}, {0.25, false}, {0.375, true}, {0.625, false}, {0.6875, true},
                  {0.5, true},    {0.75, false}, {0.8125, true}};
    float last = 0.0f;
    std::vector<uint8_t> shown = Bytes(1, 0.2f, 0.6f, 1);  // the stored value until a time is sent
    for (const auto& frame : frames)
    {
        gTestClock = frame.time;
        system->Update(false);
        EXPECT_EQ(system->QueuedCount(), frame.sent ? 1u : 0u) << frame.time;
        if (frame.sent)
        {
            last = static_cast<float>(frame.time);
            shown = Bytes(last, 0, 0, 0);
        }
        EXPECT_EQ(material->GetLastAnimationTime(), last) << frame.time;
        RunQueued();
        EXPECT_EQ(Pixel(LastUpload(*material->GetTextureObjects()[0]), 3, 5), shown) << frame.time;
    }

    // A rate below 1 turns the animation off.
    material->SetAnimationUpdateRate(0);
    gTestClock = 0.9;
    system->Update(false);
    EXPECT_EQ(system->QueuedCount(), 0u);
    EXPECT_EQ(material->GetLastAnimationTime(), last);
}

// In lockstep (a repeatable run) each frame first waits for the worker to compute what the frames before it asked
// for, and shows exactly that: a frame's own generation shows in the next frame, never earlier or later.
TEST_F(ProceduralMaterialTest, InLockstepAFrameShowsTheGenerationOfTheFrameBeforeIt)
{
    ScopedAnimationClock clock;
    struct ScopedLockstep
    {
        ScopedLockstep() { SubstanceSystem::SetFrameLockstep([] { return true; }); }
        ~ScopedLockstep() { SubstanceSystem::SetFrameLockstep(nullptr); }
    } lockstep;
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kSolidUID});
    material->GetInputs()[1].name = "$time";
    material->SetAnimationUpdateRate(1);  // every frame's time is sent
    material->AddFlags(ProceduralMaterial::kFlagAnimated);
    PackSubstances({material});
    system->QueueGeneration(*material);
    RunQueued();
    system->TrackAnimated(*material);
    ProceduralTexture* solid = material->GetTextureObjects()[0];
    const std::vector<uint8_t> before = Pixel(LastUpload(*solid), 3, 5);

    // The real worker computes now, at its own pace.
    gSubstanceRequestsPerCall = 40;
    const double times[] = {0.125, 0.25, 0.375, 0.5, 0.625, 0.75};
    for (size_t frame = 0; frame < std::size(times); ++frame)
    {
        gTestClock = times[frame];
        system->Update(false);
        const std::vector<uint8_t> expected =
            frame == 0 ? before : Bytes(static_cast<float>(times[frame - 1]), 0, 0, 0);
        EXPECT_EQ(Pixel(LastUpload(*solid), 3, 5), expected) << "frame at " << times[frame];
    }
    system->WaitForIdle(nullptr);
}

TEST_F(ProceduralMaterialTest, OnlyFlaggedMaterialsAnimateAndNeverWhileWaitingOrDiscarding)
{
    ScopedAnimationClock clock;
    gSubstanceRequestsPerCall = 40;  // the level wait below needs the worker; it sleeps until the first wake-up
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* still = NewMaterial(archive, {kSolidUID});
    still->GetInputs()[1].name = "$time";
    still->OnAfterLoad(0);
    ProceduralMaterial* animated = NewMaterial(archive, {kSolidUID});
    animated->GetInputs()[1].name = "$time";
    animated->AddFlags(ProceduralMaterial::kFlagAnimated);
    animated->OnAfterLoad(0);  // joins the animated list as its last loading step
    EXPECT_EQ(system->AnimatedCount(), 1u);

    gTestClock = 5.0;
    // The level wait steps the system itself: no animation while it runs.
    EXPECT_FALSE(system->IsBatchDone());
    system->WaitForIdle(nullptr);
    EXPECT_EQ(animated->GetLastAnimationTime(), 0.0f);
    system->Update(true);
    EXPECT_EQ(animated->GetLastAnimationTime(), 0.0f);
    system->Update(false);
    EXPECT_EQ(animated->GetLastAnimationTime(), 5.0f);
    EXPECT_EQ(still->GetLastAnimationTime(), 0.0f);

    // A copy of an animated material animates too; of a still one, not.
    auto* animatedCopy = dynamic_cast<ProceduralMaterial*>(Material::GetInstantiatedMaterial(animated, archive));
    ASSERT_NE(animatedCopy, nullptr);
    EXPECT_NE(Material::GetInstantiatedMaterial(still, archive), nullptr);
    EXPECT_EQ(system->AnimatedCount(), 2u);
    DeleteObjectNow(animatedCopy);
    EXPECT_EQ(system->AnimatedCount(), 1u);

    // A destroyed material leaves the list.
    DeleteObjectNow(animated);
    EXPECT_EQ(system->AnimatedCount(), 0u);
    gTestClock = 6.0;
    system->Update(false);
}

namespace
{
// The download cache as the cache sees it: folders under a private directory, "__info" as a path per line, a
// switch that refuses room, and the calls counted.
struct TestCacheState
{
    std::string root;
    bool refuseRoom = false;
    int folderCalls = 0;
    std::vector<uint64_t> roomAsked;
    std::vector<std::string> unbacked;
};
TestCacheState* gCacheState = nullptr;

std::string TestCacheFolder(const std::string& name)
{
    ++gCacheState->folderCalls;
    const std::string path = gCacheState->root + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}
bool TestCacheMakeRoom(uint64_t bytes)
{
    gCacheState->roomAsked.push_back(bytes);
    return !gCacheState->refuseRoom;
}
bool TestCacheReadInfo(const std::string& folder, std::vector<std::string>& outPaths)
{
    outPaths.clear();
    std::ifstream in(folder + "/__info");
    for (std::string line; std::getline(in, line);)
        outPaths.push_back(line);
    return !outPaths.empty();
}
void TestCacheWriteInfo(const std::string& folder, const std::vector<std::string>& paths, int64_t)
{
    std::ofstream out(folder + "/__info", std::ios::trunc);
    for (const std::string& path : paths)
        out << path << "\n";
}
void TestCacheTouch(const std::string&, int64_t)
{
}
void TestCacheNoBackup(const char* path)
{
    gCacheState->unbacked.push_back(path);
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class GeneratedCacheTest : public ProceduralMaterialTest
{
protected:
    void SetUp() override
    {
        ProceduralMaterialTest::SetUp();
        char pattern[] = "/tmp/tavix-gencache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        state.root = pattern;
        gCacheState = &state;
        GeneratedTextureCacheHooks hooks;
        hooks.folderPath = &TestCacheFolder;
        hooks.makeRoom = &TestCacheMakeRoom;
        hooks.readFolderInfo = &TestCacheReadInfo;
        hooks.writeFolderInfo = &TestCacheWriteInfo;
        hooks.touchFolder = &TestCacheTouch;
        hooks.setNoBackup = &TestCacheNoBackup;
        SetGeneratedTextureCacheHooks(hooks);
    }
    void TearDown() override
    {
        SetGeneratedTextureCacheHooks({});
        gCacheState = nullptr;
        std::filesystem::remove_all(state.root);
        ProceduralMaterialTest::TearDown();
    }
    // A material at that loading behaviour with the checker and solid outputs and a fixed hash, generated once on
    // this thread; the outputs its own kit handle computed.
    ProceduralMaterial* Generate(SubstanceArchive* archive, int32_t behavior, uint64_t* computed,
                                 uint32_t extraFlags = 0)
    {
        ProceduralMaterial* material = NewMaterial(archive, {kCheckerUID, kSolidUID}, "proto", behavior);
        for (uint8_t i = 0; i < 16; ++i)
            material->GetHash().bytes[i] = uint8_t(i * 17);
        PackSubstances({material});
        material->AddFlags(extraFlags);
        system->QueueGeneration(*material);
        RunQueued();
        *computed = ts::HandleComputedCount(material->GetKitHandle());
        return material;
    }
    // Hash bytes 0, 17, ..., 255 in decimal.
    std::string Folder() const { return state.root + "/0173451688510211913615317018720422123825" "5"; }
    std::string FileOf(uint32_t uid) const { return Folder() + "/" + std::to_string(uid) + ".cache"; }
    std::vector<std::string> Info() const
    {
        std::vector<std::string> paths;
        TestCacheReadInfo(Folder(), paths);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TestCacheState state;
};
} // namespace

TEST_F(GeneratedCacheTest, FolderIsTheHashInDecimalAndAnEmptyPathSkipsTheCache)
{
    ProceduralMaterial* material = NewBareMaterial();
    const uint8_t head[] = {1, 2, 255};
    memcpy(material->GetHash().bytes, head, 3);
    EXPECT_EQ(material->GetCacheFolderName(), "12255" + std::string(13, '0'));

    // No folder: nothing read, nothing written, the outputs computed.
    GeneratedTextureCacheHooks hooks = GetGeneratedTextureCacheHooks();
    hooks.folderPath = [](const std::string&) { return std::string(); };
    SetGeneratedTextureCacheHooks(hooks);
    uint64_t computed = 0;
    ProceduralMaterial* generated = Generate(NewArchive(), 4, &computed);
    EXPECT_EQ(computed, 2u);
    EXPECT_TRUE(state.roomAsked.empty());
    EXPECT_EQ(generated->GetFlags() & ProceduralMaterial::kFlagCacheWritten, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(state.root));
}

TEST_F(GeneratedCacheTest, SecondRunReadsEveryOutputAndComputesNothing)
{
    SubstanceArchive* archive = NewArchive();
    uint64_t computed = 0;
    ProceduralMaterial* first = Generate(archive, 4, &computed);
    EXPECT_EQ(computed, 2u);
    EXPECT_NE(first->GetFlags() & ProceduralMaterial::kFlagCacheWritten, 0u);
    // 8 x 8 RGBA32 with mipmaps (the material's default): levels of 256, 64, 16 and 4 bytes after the head.
    const uint64_t fileSize = 20 + 256 + 64 + 16 + 4;
    EXPECT_EQ(state.roomAsked, (std::vector<uint64_t>{fileSize, fileSize}));
    EXPECT_EQ(Info(), (std::vector<std::string>{FileOf(kCheckerUID), FileOf(kSolidUID)}));
    EXPECT_EQ(std::set<std::string>(state.unbacked.begin(), state.unbacked.end()),
              (std::set<std::string>{FileOf(kCheckerUID), FileOf(kSolidUID)}));
    const std::vector<uint8_t> checkerFile = FileBytes(FileOf(kCheckerUID));
    ASSERT_EQ(checkerFile.size(), fileSize);
    const std::vector<uint8_t> firstPixels = LastUpload(*first->GetTextureObjects()[0]);
    EXPECT_TRUE(std::equal(firstPixels.begin(), firstPixels.end(), checkerFile.begin() + 20));

    state.roomAsked.clear();
    ProceduralMaterial* second = Generate(archive, 4, &computed);
    EXPECT_EQ(computed, 0u);
    EXPECT_TRUE(state.roomAsked.empty());
    EXPECT_EQ(FileBytes(FileOf(kCheckerUID)), checkerFile);
    EXPECT_EQ(LastUpload(*second->GetTextureObjects()[0]), firstPixels);
    EXPECT_EQ(Pixel(LastUpload(*second->GetTextureObjects()[1]), 2, 6), Bytes(1, 0.2f, 0.6f, 1));
    // Every output came from the cache: nothing is left for the kit to push.
    for (const SubstanceInput& input : second->GetInputs())
        EXPECT_EQ(input.flags & SubstanceInput::kMustPush, 0u) << input.name;
}

TEST_F(GeneratedCacheTest, BehaviourOneAndChangedInputsLeaveTheCacheAlone)
{
    SubstanceArchive* archive = NewArchive();
    uint64_t computed = 0;
    Generate(archive, 1, &computed);
    EXPECT_EQ(computed, 2u);
    EXPECT_EQ(state.folderCalls, 0);

    Generate(archive, 4, &computed);
    const std::vector<uint8_t> solidFile = FileBytes(FileOf(kSolidUID));
    state.folderCalls = 0;
    // An input changed since the material was stored: the cache is neither read nor written.
    Generate(archive, 4, &computed, ProceduralMaterial::kFlagChangedSinceSave);
    EXPECT_EQ(computed, 2u);
    EXPECT_EQ(state.folderCalls, 0);
    EXPECT_EQ(FileBytes(FileOf(kSolidUID)), solidFile);
}

TEST_F(GeneratedCacheTest, ABrokenFileRecomputesOnlyItsOutput)
{
    SubstanceArchive* archive = NewArchive();
    uint64_t computed = 0;
    Generate(archive, 5, &computed);
    const std::vector<uint8_t> good = FileBytes(FileOf(kCheckerUID));
    ASSERT_EQ(good.size(), size_t(20 + 256 + 64 + 16 + 4));  // the full chain of 8 x 8 RGBA32
    auto withWord = [&good](size_t at, uint32_t word) {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + at, &word, 4);
        return bytes;
    };
    std::vector<uint8_t> wider = withWord(8, kSide * 2 | (kSide << 16));  // 16 x 8: L no longer fits
    std::vector<uint8_t> longer = withWord(16, 256 + 64 + 16 + 4 + 4);
    longer.insert(longer.end(), 4, 0);                                     // L matches the size, not the shape
    std::vector<uint8_t> tooManyMips = good;
    tooManyMips[14] = 5;                                                   // an 8 x 8 chain has 4 levels
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool present;
    } broken[] = {
        {"missing", {}, false},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1), true},
        {"short head", std::vector<uint8_t>(good.begin(), good.begin() + 10), true},
        {"empty", {}, true},
        {"size disagrees with width", wider, true},
        {"count disagrees with shape", longer, true},
        {"mips beyond the chain", tooManyMips, true},
    };
    for (const auto& c : broken)
    {
        if (c.present)
            WriteFileBytes(FileOf(kCheckerUID), c.bytes);
        else
            std::filesystem::remove(FileOf(kCheckerUID));
        // Room refused: the recomputed output is not written, so the list shows the read dropped it.
        state.refuseRoom = true;
        ProceduralMaterial* material = Generate(archive, 5, &computed);
        EXPECT_EQ(computed, 1u) << c.what;
        EXPECT_EQ(Info(), (std::vector<std::string>{FileOf(kSolidUID)})) << c.what;
        EXPECT_FALSE(std::filesystem::exists(FileOf(kCheckerUID))) << c.what;
        EXPECT_EQ(LastUpload(*material->GetTextureObjects()[0]),
                  std::vector<uint8_t>(good.begin() + 20, good.end())) << c.what;
        // With room, the next write adds it back.
        state.refuseRoom = false;
        Generate(archive, 5, &computed);
        EXPECT_EQ(computed, 1u) << c.what;
        EXPECT_EQ(Info(), (std::vector<std::string>{FileOf(kCheckerUID), FileOf(kSolidUID)})) << c.what;
        EXPECT_EQ(FileBytes(FileOf(kCheckerUID)), good) << c.what;
    }

    // Both gone: the folder goes with its list, and everything is computed.
    std::filesystem::remove(FileOf(kCheckerUID));
    std::filesystem::remove(FileOf(kSolidUID));
    state.refuseRoom = true;
    Generate(archive, 5, &computed);
    EXPECT_EQ(computed, 2u);
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(GeneratedCacheTest, FileLayoutAndExistingUploadedFilesStay)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewMaterial(archive, {kSolidUID}, "proto", 4);
    const ProceduralTexture& texture = *material->GetTextureObjects()[0];
    std::filesystem::create_directories(Folder());
    // 2 x 1 RGBA32 with a zero mip count: the full chain of 2 levels, 8 + 4 bytes.
    uint8_t pixels[12];
    for (uint8_t i = 0; i < 12; ++i)
        pixels[i] = uint8_t(0xB0 + i);
    ts::TextureResult result;
    result.buffer = pixels;
    result.width = 2;
    result.height = 1;
    result.format = 0;
    result.mipCount = 0;
    result.reserved[0] = 0xAB;
    result.reserved[1] = 0xCD;
    std::string path;
    ASSERT_TRUE(material->WriteCachedOutput(path, Folder(), texture, result));
    EXPECT_EQ(path, FileOf(kSolidUID));
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0,  // pointer field, zeros
                                     2, 0, 1, 0,              // width, height
                                     0, 0xAB, 0, 0xCD,        // format, kit byte, mips, kit byte
                                     12, 0, 0, 0};            // L
    expected.insert(expected.end(), pixels, pixels + 12);
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_EQ(state.roomAsked, (std::vector<uint64_t>{32}));

    GeneratedOutputs read;
    std::string readPath;
    ASSERT_TRUE(material->ReadCachedOutput(readPath, read, Folder(), texture));
    ASSERT_EQ(read.count(texture.GetInstanceID()), 1u);
    ts::TextureResult& back = read[texture.GetInstanceID()];
    EXPECT_EQ(std::vector<uint8_t>(back.buffer, back.buffer + 12), std::vector<uint8_t>(pixels, pixels + 12));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.height, 1);
    EXPECT_EQ(back.mipCount, 0);
    EXPECT_EQ(back.reserved[0], 0xAB);
    EXPECT_EQ(back.reserved[1], 0xCD);
    SubstanceSystem::OnFree(back.buffer);

    // Refused room: nothing written.
    state.refuseRoom = true;
    ProceduralMaterial* other = NewMaterial(archive, {kCheckerUID}, "proto", 4);
    std::string refusedPath;
    EXPECT_FALSE(other->WriteCachedOutput(refusedPath, Folder(), *other->GetTextureObjects()[0], result));
    EXPECT_FALSE(std::filesystem::exists(refusedPath));

    // A file whose texture shows generated data stays as it is, and counts as written.
    PackSubstances({material});
    system->QueueGeneration(*material);
    RunQueued();
    ASSERT_EQ(texture.GetUploadState(), ProceduralTexture::kUploadGenerated);
    WriteFileBytes(path, {1, 2, 3});
    state.roomAsked.clear();
    EXPECT_TRUE(material->WriteCachedOutput(path, Folder(), texture, result));
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(state.roomAsked.empty());
}

TEST_F(ProceduralMaterialTest, QualityLimitAndDeviceRefreshRegenerateProceduralTextures)
{
    gSubstanceRequestsPerCall = 40;  // the reload waits for the worker
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* generated = NewMaterial(archive, {kCheckerUID, kSolidUID});
    PackSubstances({generated});
    system->QueueGeneration(*generated);
    RunQueued();
    // A behaviour-3 material shows the pixels baked into its texture, read from its asset file, and never generates.
    ScopedAssetFolder assets;
    ASSERT_FALSE(assets.path.empty());
    const std::string folder = assets.path;
    std::vector<uint8_t> bakedPixels(kSide * kSide * 4);
    for (size_t i = 0; i < bakedPixels.size(); ++i)
        bakedPixels[i] = uint8_t(i * 7 + 3);
    {
        ProceduralTexture* written = NewOutput(kSolidUID);
        ASSERT_TRUE(written->SetBakedData(bakedPixels.data(), uint32_t(bakedPixels.size()),
                                          {kSide, kSide, 1, kTexFormatRGBA32}));
        AssetFileWriter writer;
        writer.AddObject(*written, 1);
        ASSERT_TRUE(writer.WriteToFile(folder + "/baked.assets"));
        UnloadObjectNow(written);
    }
    PersistentManager& manager = *PersistentManager::GetGlobal();
    auto* bakedTexture =
        dynamic_cast<ProceduralTexture*>(manager.LoadObject(manager.InstanceIDFromPathAndLocalID("baked.assets", 1)));
    ASSERT_NE(bakedTexture, nullptr);
    ASSERT_EQ(bakedTexture->GetUploadState(), ProceduralTexture::kUploadBaked);
    ProceduralMaterial* baked = NewBareMaterial();
    baked->SetLoadingBehavior(3);
    baked->GetTextureReferences().push_back(PPtr<ProceduralTexture>(bakedTexture));
    baked->ResolveReferences(false);
    ASSERT_EQ(baked->GetTextureObjects().size(), 1u);

    const ProceduralTexture* checker = generated->GetTextureObjects()[0];
    const ProceduralTexture* solid = generated->GetTextureObjects()[1];
    const std::vector<uint8_t> checkerPixels = LastUpload(*checker);
    const std::vector<uint8_t> solidPixels = LastUpload(*solid);
    auto drainUploads = [this] {
        while (!system->IsIdle())
            system->Update(false);
    };
    const struct
    {
        const char* what;
        void (*reload)();
        int32_t skippedLevels;  // the quality limit the regenerated upload follows
    } reloads[] = {
        {"lower quality limit", [] { Texture::SetTextureQualityLimit(1, true); }, 1},
        {"device refresh", [] { Texture::RefreshAllOnDevice(true, true, false); }, 1},
    };
    for (const auto& reload : reloads)
    {
        const size_t checkerUploads = UploadCount(*checker);
        const size_t solidUploads = UploadCount(*solid);
        const size_t bakedUploads = UploadCount(*bakedTexture);
        reload.reload();
        drainUploads();
        EXPECT_EQ(UploadCount(*checker), checkerUploads + 1) << reload.what;
        EXPECT_EQ(UploadCount(*solid), solidUploads + 1) << reload.what;
        EXPECT_EQ(LastUpload(*checker), checkerPixels) << reload.what;
        EXPECT_EQ(LastUpload(*solid), solidPixels) << reload.what;
        const auto lastChecker = std::find_if(recording->uploads.rbegin(), recording->uploads.rend(),
                                              [checker](const SeenUpload& u) { return u.texture == checker->GetTextureID(); });
        ASSERT_NE(lastChecker, recording->uploads.rend());
        EXPECT_EQ(lastChecker->image.skipMipCount, reload.skippedLevels) << reload.what;
        EXPECT_EQ(checker->GetPixelWidth(), kSide) << reload.what;
        EXPECT_EQ(checker->GetUploadState(), ProceduralTexture::kUploadGenerated) << reload.what;
        // The baked texture uploads its stored pixels again.
        EXPECT_EQ(UploadCount(*bakedTexture), bakedUploads + 1) << reload.what;
        EXPECT_EQ(LastUpload(*bakedTexture), bakedPixels) << reload.what;
        EXPECT_EQ(bakedTexture->GetUploadState(), ProceduralTexture::kUploadBaked) << reload.what;
    }
    Texture::SetTextureQualityLimit(0, false);
}
