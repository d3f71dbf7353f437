// Tests of MetalFramework: absent by default, present by setting, with its bundle, classes, symbol and device.
#include "kits/metal/MetalFramework.h"

#include "kits/metal/Device.h"

#include <gtest/gtest.h>

namespace mtlkit
{
namespace
{

// Runs the framework switch end to end: a test installs settings with ConfigureMetalKit, fetches a
// bundle by path, loads it, and then asks it for classes and the process for the device symbol.
// The settings, the loaded state of the bundles and the default device are shared by the whole
// process, so TearDown puts default settings back and no test leaves a present framework to the
// next. The order matters within a test as well, since new settings drop both the device and the
// loaded state.
class MetalFrameworkTest : public ::testing::Test
{
protected:
    void TearDown() override { ConfigureMetalKit(MetalKitSettings{}); }
};

TEST_F(MetalFrameworkTest, AbsentByDefault)
{
    ConfigureMetalKit(MetalKitSettings{});
    EXPECT_FALSE(GetMetalKitSettings().frameworkPresent);
    std::shared_ptr<FrameworkBundle> metal = FrameworkBundle::bundleWithPath("/System/Library/Frameworks/Metal.framework");
    // An absent framework still has a bundle object. Its absence shows when load() returns false,
    // so callers have to test that result and not just the pointer.
    ASSERT_NE(metal, nullptr);
    EXPECT_FALSE(metal->load());
    EXPECT_FALSE(metal->isLoaded());
    EXPECT_EQ(metal->classNamed("MTLTextureDescriptor"), nullptr);
    EXPECT_EQ(FindProcessSymbol("MTLCreateSystemDefaultDevice"), nullptr);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);

    std::shared_ptr<FrameworkBundle> quartzCore = FrameworkBundle::bundleWithPath("/System/Library/Frameworks/QuartzCore.framework");
    ASSERT_NE(quartzCore, nullptr);
    // QuartzCore loads even while Metal is absent; what is missing is its CAMetalLayer class, so a
    // loaded bundle alone does not prove that layers exist.
    EXPECT_TRUE(quartzCore->load());
    EXPECT_EQ(quartzCore->classNamed("CAMetalLayer"), nullptr);
}

TEST_F(MetalFrameworkTest, PresentWhenSetForTests)
{
    MetalKitSettings settings;
    settings.frameworkPresent = true;
    settings.deviceName = "Test GPU";
    ConfigureMetalKit(settings);

    std::shared_ptr<FrameworkBundle> metal = FrameworkBundle::bundleWithPath(kMetalFrameworkPath);
    EXPECT_EQ(metal, FrameworkBundle::bundleWithPath(kMetalFrameworkPath)) << "one bundle object per path";
    // This lookup has to stay ahead of load(), because loading the bundle is what makes the symbol
    // visible.
    EXPECT_EQ(FindProcessSymbol("MTLCreateSystemDefaultDevice"), nullptr) << "the symbol comes with the loaded bundle";
    ASSERT_TRUE(metal->load());
    for (const char* name : {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                             "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                             "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
                             "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
                             "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
                             "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"})
    {
        SCOPED_TRACE(name);
        const MetalClass* found = metal->classNamed(name);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, name);
    }
    EXPECT_EQ(metal->classNamed("MTLHeapDescriptor"), nullptr);

    auto create = reinterpret_cast<MTLCreateSystemDefaultDeviceFunction>(FindProcessSymbol("MTLCreateSystemDefaultDevice"));
    // A fatal check, since the next line calls through this pointer.
    ASSERT_NE(create, nullptr);
    std::shared_ptr<MTLDevice> device = create();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), "Test GPU");
    // The looked-up function and the direct call hand out the same object, as shared_ptr equality
    // compares addresses.
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), device);

    std::shared_ptr<FrameworkBundle> quartzCore = FrameworkBundle::bundleWithPath(kQuartzCoreFrameworkPath);
    ASSERT_TRUE(quartzCore->load());
    EXPECT_NE(quartzCore->classNamed("CAMetalLayer"), nullptr);

    // A bundle that yields no device is unloaded again, and its symbol goes with it.
    metal->unload();
    EXPECT_FALSE(metal->isLoaded());
    EXPECT_EQ(FindProcessSymbol("MTLCreateSystemDefaultDevice"), nullptr);
    // An unknown path gives a null bundle, unlike the known but absent Metal path, which gives a
    // bundle that will not load.
    EXPECT_EQ(FrameworkBundle::bundleWithPath("/System/Library/Frameworks/OpenAL.framework"), nullptr);
}

TEST_F(MetalFrameworkTest, NewSettingsForgetTheDevice)
{
    MetalKitSettings settings;
    settings.frameworkPresent = true;
    ConfigureMetalKit(settings);
    std::shared_ptr<MTLDevice> first = MTLCreateSystemDefaultDevice();
    // The values are identical to those already set, yet the device is still replaced. Holding
    // first keeps the old object alive, so a new device cannot reuse its address and make the
    // comparison below misleading.
    ConfigureMetalKit(settings);
    EXPECT_NE(MTLCreateSystemDefaultDevice(), first);
    EXPECT_FALSE(FrameworkBundle::bundleWithPath(kMetalFrameworkPath)->isLoaded());
}

} // namespace
} // namespace mtlkit
