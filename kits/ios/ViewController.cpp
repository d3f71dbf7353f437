// ViewController: owns a view and answers for it: supported orientations, rotation, appearance and status bar.
#include "kits/ios/ViewController.h"

#include "kits/ios/Device.h"
#include "kits/ios/Screen.h"
#include "kits/ios/View.h"
#include "kits/ios/Window.h"

namespace ioskit
{
ViewController::~ViewController()
{
    if (m_View != nullptr && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
}

std::shared_ptr<View> ViewController::GetView()
{
    if (m_View == nullptr)
        SetView(LoadView());
    return m_View;
}

void ViewController::SetView(std::shared_ptr<View> view)
{
    if (m_View != nullptr && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
    m_View = std::move(view);
    if (m_View != nullptr)
        m_View->m_ViewController = this;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main().Bounds());
}

uint32_t ViewController::SupportedInterfaceOrientations() const
{
    return Device::Current().UserInterfaceIdiom() == DeviceIdiom::Pad ? kInterfaceOrientationMaskAll
                                                                      : kInterfaceOrientationMaskAllButUpsideDown;
}

InterfaceOrientation ViewController::GetInterfaceOrientation() const
{
    return m_RootOfWindow != nullptr ? m_RootOfWindow->GetInterfaceOrientation() : InterfaceOrientation::Portrait;
}

void ViewController::AttemptRotationToDeviceOrientation()
{
    Window::RotateKeyWindowToDeviceOrientation();
}
}
