// ImageView: a view that shows one image; made with an image, it takes the image's size.
#pragma once

#include "kits/ios/Image.h"
#include "kits/ios/View.h"

#include <memory>

namespace ioskit
{
class ImageView : public View
{
public:
    using View::View;
    explicit ImageView(std::shared_ptr<Image> image)
        : View(Rect{Point{}, image != nullptr ? image->GetSize() : Size{}}), m_Image(std::move(image))
    {
    }

    const std::shared_ptr<Image>& GetImage() const { return m_Image; }
    void SetImage(std::shared_ptr<Image> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<Image> m_Image;
};
}
