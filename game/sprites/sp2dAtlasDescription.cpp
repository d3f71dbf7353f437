// sp2dAtlasDescription: an atlas description text read into sprite lists.
#include "game/sprites/sp2dAtlasDescription.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/StringReader.h"

namespace game {

namespace {

// The integer after a one-letter key and its separator.
int32_t ValueAfterKey(ravlex::String* line)
{
    // Drops two characters whatever they are, so "w=512" gives 512. A line with the key alone is
    // too short for the cut and raises, as does text that is not an integer.
    return ravlex::Int32Parse(ravlex::StringSubstring(line, 2));
}

// "n=hero" gives "hero", and "n=" gives an empty name.
ravlex::String* TextAfterKey(ravlex::String* line)
{
    return ravlex::StringSubstring(line, 2);
}

// Fields 1 to 4 of a line split at white space.
TavixEngine::Rect RectOfFields(ravlex::String* line)
{
    // A null separator list means white space. Field 0 is the key, so "s 10 20 64 32" gives
    // position (10, 20) and size 64 x 32. Two spaces in a row make an empty field, which fails to
    // parse, and a line with too few fields raises an index error.
    ravlex::ArrayOf<ravlex::String*>* fields = ravlex::StringSplit(line, static_cast<ravlex::ArrayOf<char16_t>*>(nullptr));
    TavixEngine::Rect rect;
    rect.m_XMin = static_cast<float>(ravlex::Int32Parse((*fields)[1]));
    rect.m_YMin = static_cast<float>(ravlex::Int32Parse((*fields)[2]));
    rect.m_Width = static_cast<float>(ravlex::Int32Parse((*fields)[3]));
    rect.m_Height = static_cast<float>(ravlex::Int32Parse((*fields)[4]));
    return rect;
}

} // namespace

// Reads the text in one pass: size lines up to the first '~', then sprite entries that each end
// with a '~' of their own. An entry still open when the text ends is not listed.
sp2dAtlasDescription* sp2dAtlasDescription::Read(ravlex::String* text)
{
    auto* reader = ravlex::New<ravlex::StringReader>();
    reader->Construct(ravlex::NullCheck(text));
    auto* result = ravlex::New<sp2dAtlasDescription>();
    result->spriteNames = ravlex::New<ravlex::List<ravlex::String*>>();
    result->regions = ravlex::New<ravlex::List<TavixEngine::Rect>>();
    result->frames = ravlex::New<ravlex::List<TavixEngine::Rect>>();
    result->anchors = ravlex::New<ravlex::List<TavixEngine::Vector2>>();
    result->rotatedFlags = ravlex::New<ravlex::List<bool>>();

    bool inSpriteList = false;
    // The sprite being read. The region and a given frame carry over to the next entry; the name, the rotation
    // and whether a frame was given do not.
    ravlex::String* name = ravlex::StringEmpty();
    bool rotated = false;
    bool frameGiven = false;
    TavixEngine::Rect region;
    TavixEngine::Rect frame;
    while (ravlex::String* line = reader->ReadLine())
    {
        // An empty line has no first character to take as a key; it does not end the loop, which
        // only a null line does.
        if (line->Length() == 0)
            continue;
        const char16_t key = line->Chars()[0];
        // The first '~' only opens the sprite list and adds no sprite. After it, 'w' and 'h' lines
        // no longer set the atlas size.
        if (!inSpriteList)
        {
            if (key == u'w')
                result->atlasWidth = ValueAfterKey(line);
            else if (key == u'h')
                result->atlasHeight = ValueAfterKey(line);
            else if (key == u'~')
                inSpriteList = true;
            continue;
        }
        switch (key)
        {
        case u'n':
            name = TextAfterKey(line);
            break;
        case u'r':
            // Only the value 1 means rotated; any other integer counts as not rotated.
            rotated = ValueAfterKey(line) == 1;
            break;
        case u's':
            region = RectOfFields(line);
            break;
        case u'o':
            frame = RectOfFields(line);
            frameGiven = true;
            break;
        case u'~':
        {
            // Works on a copy so that a frame derived from the region does not overwrite the last
            // one given.
            TavixEngine::Rect listedFrame = frame;
            if (!frameGiven)
            {
                listedFrame = {};
                // A rotated sprite lies on its side in the atlas, so the sides are swapped back: a
                // region of 64 x 32 gives a frame of 32 x 64 with its anchor at (16, 32).
                listedFrame.m_Width = rotated ? region.m_Height : region.m_Width;
                listedFrame.m_Height = rotated ? region.m_Width : region.m_Height;
            }
            // The five lists grow together here and nowhere else, so one index means the same
            // sprite in all of them. An entry's lines are parsed before this point, so a parse
            // error cannot leave the lists uneven.
            result->spriteNames->Add(name);
            result->regions->Add(region);
            result->frames->Add(listedFrame);
            result->rotatedFlags->Add(rotated);
            // Truncated towards zero, as the integer conversion of the centre does.
            result->anchors->Add({static_cast<float>(static_cast<int32_t>(listedFrame.m_Width * 0.5f)),
                                  static_cast<float>(static_cast<int32_t>(listedFrame.m_Height * 0.5f))});
            name = ravlex::StringEmpty();
            rotated = false;
            frameGiven = false;
            break;
        }
        default:
            break;
        }
    }
    return result;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dAtlasDescription, "Assembly-CSharp.dll", "Game", "sp2dAtlasDescription")
{
    RAVLEX_FIELDS(atlasWidth, atlasHeight, spriteNames, regions, frames, anchors, rotatedFlags);
    b.Method("Read", &game::sp2dAtlasDescription::Read);
}
