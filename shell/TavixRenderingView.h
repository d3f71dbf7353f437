// TavixRenderingView: a view whose layer is the kind the rendering API draws into: an OpenGL ES layer or a
// Metal layer, chosen once for all views.
#pragma once

#include "kits/ios/View.h"

#include <cstdint>
#include <memory>

namespace eagl
{
class EAGLDrawable;
}
namespace mtlkit
{
class CAMetalLayer;
}

enum class RenderingLayerClass
{
    None,
    EAGLLayer,  // CAEAGLLayer
    MetalLayer, // "CAMetalLayer"
};

class TavixRenderingView : public ioskit::View
{
public:
    // Installs the layer class for the API: 2 and 3 an OpenGL ES layer, 4 the Metal layer, anything else none.
    // Called once, before any view is made.
    static void InitializeForAPI(int32_t api);
    // The Metal layer class is looked up in QuartzCore by name on every call, so it is there only with Metal.
    static RenderingLayerClass layerClass();

    explicit TavixRenderingView(const ioskit::Rect& frame);
    ~TavixRenderingView() override;

    // The layer, its bounds and scale following the view's; null when the view has another kind.
    eagl::EAGLDrawable* EAGLLayer();
    mtlkit::CAMetalLayer* MetalLayer();
    const std::shared_ptr<mtlkit::CAMetalLayer>& SharedMetalLayer() { return m_MetalLayer; }
    // The layer's bounds size in points.
    ioskit::Size LayerBoundsSize() const { return Bounds().size; }

private:
    std::unique_ptr<eagl::EAGLDrawable> m_EAGLLayer;
    std::shared_ptr<mtlkit::CAMetalLayer> m_MetalLayer;
};
