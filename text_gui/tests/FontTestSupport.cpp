// FontTestSupport: the class set-up of the font tests.
#include "text_gui/tests/FontTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "render/tests/RenderClassesTestSupport.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "textures/TextureClasses.h"

// Starts and stops the engine's classes around a font test and feeds the font engine made-up
// device settings. The hooks read these two static lists, because their lambdas capture nothing.
// SetDeviceFonts fills the lists, installs the hooks and then drops the font index.
std::vector<std::string> FontTest::gFolders;
std::vector<std::string> FontTest::gFallbackNames;

namespace
{
// Textures and fonts, with the font engine's class hooks, beside the render classes.
void FontTestClasses()
{
    HandOverTextureClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::Font, {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
}
} // namespace

void FontTest::SetUp()
{
    StartRenderClassesWithMaterials(&FontTestClasses);
    // With empty lists a test finds no font folder until it names one.
    SetDeviceFonts({});
}

void FontTest::TearDown()
{
    SetFontEngineTrace(nullptr);
    StopRenderClassesWithMaterials();
    SetFontPlatformHooks({});
}

Font& FontTest::MakeFont(InstanceID instanceID)
{
    return Make<Font>(ClassIDs::Font, instanceID);
}

void FontTest::SetDeviceFonts(std::vector<std::string> folders, std::vector<std::string> fallbackNames)
{
    gFolders = std::move(folders);
    gFallbackNames = std::move(fallbackNames);
    FontPlatformHooks hooks;
    hooks.fontFolders = [] { return gFolders; };
    hooks.fallbackFontNames = [] { return gFallbackNames; };
    SetFontPlatformHooks(hooks);
    // Dropped after the hooks are in place, so that the next index is built from the new folders.
    ForgetSystemFontIndex();
}

std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::string MakeTemporaryFolder(const char* name)
{
    // mkdtemp overwrites the six X's in place, so it needs a writable string; on failure it
    // returns null and the result is empty.
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}
