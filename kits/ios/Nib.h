// Nib: interface files in the bundle: "<name>.nib", a property list describing views, loaded into view trees.
//
//   <array>                                   the top-level objects, in order
//     <dict>
//       <key>class</key><string>UIView</string>          "UIView" or "UIImageView"
//       <key>frame</key><array>x y width height</array>  four numbers, points
//       <key>autoresizingMask</key><integer>18</integer>  optional
//       <key>hidden</key><true/>                          optional
//       <key>image</key><string>Logo</string>             UIImageView: "Logo.png" of the bundle, optional
//       <key>subviews</key><array>...</array>             optional, same form
//     </dict>
//   </array>
// Files are outside input: the list reader bounds size and depth, and the view count is bounded here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ioskit
{
class View;

constexpr size_t kMaxNibViews = 4096;

// The top-level views of the bundle's nib of that name; empty when it is missing or malformed (a malformed
// one is reported to the platform log).
std::vector<std::shared_ptr<View>> LoadNibNamed(const std::string& name);
// The top-level views of a nib's bytes; false with a short reason when they are no nib we accept.
bool ParseNib(std::string_view bytes, std::vector<std::shared_ptr<View>>& outViews, std::string* outError = nullptr);
}
