// Nib: interface files in the bundle: "<name>.nib", a property list describing views, loaded into view trees.
#include "kits/ios/Nib.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/ImageView.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/PropertyList.h"
#include "kits/ios/SystemKeyboard.h"

namespace ioskit
{
namespace
{
// Turns property list bytes into view trees, all or nothing. The loader finds and reads the bundle
// file, the parser walks the top-level array, and the reader struct builds each view recursively
// with its subviews. One reader serves a whole parse, so its view count and error span every tree
// in it. A null view means failure and unwinds the recursion up to the parser, which then discards
// the views already built.
struct NibReader
{
    size_t viewCount = 0;
    std::string error;

    std::shared_ptr<View> ReadView(const Value& description)
    {
        if (!description.IsDictionary())
            return Fail("an object is no dictionary");
        // Counted across all depths and before the view is built: view 4096 is accepted and the
        // next one fails the parse.
        if (++viewCount > kMaxNibViews)
            return Fail("too many views");
        const Value* className = description.Find("class");
        // A missing class gives an empty kind, which ends in the unknown class failure below.
        const std::string& kind = className != nullptr ? className->StringValue() : std::string();
        Rect frame;
        if (!RectFromValue(description.Find("frame"), frame))
            return Fail("a view has no frame of four numbers");

        std::shared_ptr<View> view;
        if (kind == "UIView")
        {
            view = std::make_shared<View>(frame);
        }
        else if (kind == "UIImageView")
        {
            auto imageView = std::make_shared<ImageView>(frame);
            // An absent or non-string image is no error; the view is just left without one.
            if (const Value* image = description.Find("image"); image != nullptr && image->IsString())
                imageView->SetImage(Image::ContentsOfFile(Bundle::Main().PathForResource(image->StringValue(), "png")));
            view = imageView;
        }
        else
        {
            return Fail("unknown view class");
        }
        // Only the low six bits are kept, so 82 (64 + 18) is stored as 18.
        if (const Value* mask = description.Find("autoresizingMask"); mask != nullptr && mask->IsNumber())
            view->SetAutoresizingMask(static_cast<uint32_t>(mask->LongLongValue()) & 63u);
        if (const Value* hidden = description.Find("hidden"); hidden != nullptr)
            view->SetHidden(hidden->BoolValue());
        if (const Value* subviews = description.Find("subviews"); subviews != nullptr)
        {
            if (!subviews->IsArray())
                return Fail("subviews is no array");
            for (const Value& child : subviews->ArrayValue())
            {
                std::shared_ptr<View> subview = ReadView(child);
                // The failing child has already recorded its reason, so none is added here.
                if (subview == nullptr)
                    return nullptr;
                view->AddSubview(subview);
            }
        }
        return view;
    }

    std::shared_ptr<View> Fail(const char* reason)
    {
        if (error.empty())
            error = reason;
        return nullptr;
    }
};
}

bool ParseNib(std::string_view bytes, std::vector<std::shared_ptr<View>>& outViews, std::string* outError)
{
    outViews.clear();
    Value root;
    std::string error;
    NibReader reader;
    if (!ParsePropertyList(bytes, root, &error))
        reader.error = error;
    else if (!root.IsArray())
        reader.error = "the top level is no array";
    else
    {
        for (const Value& description : root.ArrayValue())
        {
            std::shared_ptr<View> view = reader.ReadView(description);
            if (view == nullptr)
                break;
            outViews.push_back(std::move(view));
        }
    }
    // Success is judged by the reason text alone, so each failure path has to leave a non-empty
    // one. An empty top-level array succeeds with no views.
    if (reader.error.empty())
        return true;
    outViews.clear();
    if (outError != nullptr)
        *outError = reader.error;
    return false;
}

std::vector<std::shared_ptr<View>> LoadNibNamed(const std::string& name)
{
    const std::string path = Bundle::Main().PathForResource(name, "nib");
    if (path.empty())
        return {};
    std::string bytes;
    std::string error;
    std::vector<std::shared_ptr<View>> views;
    // A failed read skips the parse and leaves error empty, which is what selects "unreadable" in
    // the log line.
    if (!ReadWholeFile(path, bytes, kMaxPropertyListBytes) || !ParseNib(bytes, views, &error))
    {
        PlatformLog("Could not load the nib \"%s\": %s", name.c_str(), error.empty() ? "unreadable" : error.c_str());
        return {};
    }
    return views;
}
}
