// TavixRenderingView: a view whose layer is the kind the rendering API draws into.
#include "shell/TavixRenderingView.h"

#include "kits/eagl/EAGLDrawable.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/MetalLayer.h"
#include "shell/TavixDisplaySurface.h"

namespace
{
// Chooses the kind of layer a view draws into from one process-wide API value and creates that
// layer together with the view. InitializeForAPI has to run first, because the constructor asks
// layerClass() once and the view keeps the result; a later change reaches only views made after
// it. A view holds at most one of the two layers, and the accessor of the other kind returns null.
int32_t s_RenderingViewLayerAPI = 0; // the API InitializeForAPI installed; 0: no layer class
}

void TavixRenderingView::InitializeForAPI(int32_t api)
{
    s_RenderingViewLayerAPI = api;
}

RenderingLayerClass TavixRenderingView::layerClass()
{
    if (s_RenderingViewLayerAPI == apiOpenGLES2 || s_RenderingViewLayerAPI == apiOpenGLES3)
        return RenderingLayerClass::EAGLLayer;
    if (s_RenderingViewLayerAPI == apiMetal)
    {
        std::shared_ptr<mtlkit::FrameworkBundle> quartzCore = mtlkit::FrameworkBundle::bundleWithPath(mtlkit::kQuartzCoreFrameworkPath);
        // Bundle, load and class lookup must succeed in this order; a failure at one of them falls
        // through to None, and the view then has no layer.
        if (quartzCore != nullptr && quartzCore->load() && quartzCore->classNamed("CAMetalLayer") != nullptr)
            return RenderingLayerClass::MetalLayer;
    }
    return RenderingLayerClass::None;
}

TavixRenderingView::TavixRenderingView(const ioskit::Rect& frame) : ioskit::View(frame)
{
    switch (layerClass())
    {
    case RenderingLayerClass::EAGLLayer:
        m_EAGLLayer = std::make_unique<eagl::EAGLDrawable>();
        break;
    case RenderingLayerClass::MetalLayer:
        m_MetalLayer = mtlkit::CAMetalLayer::layer();
        break;
    case RenderingLayerClass::None:
        break;
    }
}

TavixRenderingView::~TavixRenderingView() = default;

eagl::EAGLDrawable* TavixRenderingView::EAGLLayer()
{
    if (m_EAGLLayer != nullptr)
    {
        // Size and scale are copied here on access, not on layout, so a drawable pointer kept from
        // earlier shows the values of the last call.
        m_EAGLLayer->widthPoints = static_cast<float>(Bounds().size.width);
        m_EAGLLayer->heightPoints = static_cast<float>(Bounds().size.height);
        m_EAGLLayer->contentsScale = static_cast<float>(ContentScaleFactor());
    }
    return m_EAGLLayer.get();
}

mtlkit::CAMetalLayer* TavixRenderingView::MetalLayer()
{
    return m_MetalLayer.get();
}
