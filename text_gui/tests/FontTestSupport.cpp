// FontTestSupport: the class set-up of the font tests.
#include "text_gui/tests/FontTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "render/RenderClasses.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "textures/TextureClasses.h"

std::vector<std::string> FontTest::gFolders;
std::vector<std::string> FontTest::gFallbackNames;

void FontTest::SetUp()
{
    InitializeObjectSystem();
    RecordMainThread();
    HandOverRenderClassCallbacks();
    HandOverTextureClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Font, {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
    SetDeviceFonts({});
}

void FontTest::TearDown()
{
    SetFontEngineTrace(nullptr);
    std::vector<Object*> live;
    FindObjectsOfClass(ClassIDs::Object, &live, true);
    std::vector<InstanceID> ids;
    for (Object* object : live)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        DeleteObjectNow(FindLoadedObject(id));
    CleanupClasses();
    DestroyMessageHandlerTable();
    CleanupObjectSystem();
    SetFontPlatformHooks({});
}

Font& FontTest::MakeFont()
{
    return Make<Font>(ClassIDs::Font);
}

void FontTest::SetDeviceFonts(std::vector<std::string> folders, std::vector<std::string> fallbackNames)
{
    gFolders = std::move(folders);
    gFallbackNames = std::move(fallbackNames);
    FontPlatformHooks hooks;
    hooks.fontFolders = [] { return gFolders; };
    hooks.fallbackFontNames = [] { return gFallbackNames; };
    SetFontPlatformHooks(hooks);
    ForgetSystemFontIndex();
}

std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::string MakeTemporaryFolder(const char* name)
{
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}
