// MarkupParser: the rules in their order, the first that applies winning at each character.
#include "game/services/MarkupParser.h"

#include "game/names/ServiceNames.h"
#include "game/services/MarkupNode.h"
#include "game/sprites/ScriptClassCast.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

namespace {

constexpr char16_t kOutsideText = u'~';

ravlex::String* MarkupKey(const char* key)
{
    return ravlex::StringNew(key);
}

// The parse's working state. Text for a node is gathered beside it while it is open and joined to its text entry
// once, when it closes or the parse ends: appending each piece to the script text would copy the whole text every
// time, quadratic on a long document.
class MarkupWalk
{
public:
    MarkupWalk(const MarkupParser& markers, ravlex::String* content)
        : m(markers), chars(content->View()), textKey(MarkupKey(names::kTextKey)),
          nameKey(MarkupKey(names::kNameKey)), cdataOpener(ravlex::Utf8ToUtf16(names::kCdataOpener))
    {
        root = NewNode(nullptr);
        stack = ravlex::New<MarkupNodeList>();
        current = root;
        pendingText.emplace_back();
    }

    MarkupNode* Run()
    {
        const size_t length = chars.size();
        for (size_t i = 0; i < length; ++i)
            Step(i);
        // Text after the last tag belongs to no node; what the open nodes gathered is theirs.
        for (size_t k = pendingText.size(); k-- > 0;)
            FlushText(k == 0 ? root : OpenNode(k), pendingText[k]);
        return root;
    }

private:
    char16_t At(size_t i, std::ptrdiff_t offset) const
    {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) + offset;
        return at < 0 || at >= static_cast<std::ptrdiff_t>(chars.size()) ? kOutsideText : chars[static_cast<size_t>(at)];
    }
    bool IsQuote(char16_t c) const { return c == m.QUOTE || c == m.QUOTE2; }

    void Step(size_t& i)
    {
        const char16_t c = At(i, 0);
        const char16_t cn = At(i, 1);
        const char16_t cnn = At(i, 2);
        const char16_t cp = At(i, -1);
        if (inMeta)
        {
            if (c == m.QMARK)
            {
                inMeta = cn != m.GT;
                if (cn == m.GT)
                    ++i;
            }
            return;
        }
        if (!quoted && c == m.LT && cn == m.QMARK)
        {
            quoted = false;
            inMeta = true;
            return;
        }
        if (inComment)
        {
            if (cp == m.DASH && c == m.DASH && cn == m.GT)
            {
                ++i;
                inComment = false;
            }
            return;
        }
        if (!quoted && c == m.LT && cn == m.EXCLAMATION)
        {
            if (chars.size() > i + cdataOpener.size() && chars.substr(i, cdataOpener.size()) == cdataOpener)
            {
                inCdata = true;
                i += cdataOpener.size() - 1;
            }
            else
            {
                inComment = true;
            }
            quoted = false;
            return;
        }
        if (inCdata)
        {
            if (c == m.SQR && cn == m.SQR && cnn == m.GT)
            {
                inCdata = false;
                i += 2;
            }
            else
            {
                text.push_back(c);
            }
            return;
        }
        if (inElement && collectName)
        {
            CollectName(c);
            return;
        }
        if (inElement)
        {
            Attribute(i, c, cn);
            return;
        }
        if (c == m.LT)
        {
            inElement = true;
            collectName = true;
        }
        else
        {
            text.push_back(c);
        }
    }

    void CollectName(char16_t c)
    {
        if (c != m.SPACE && c != m.GT)
        {
            name.push_back(c);
            return;
        }
        inElement = c == m.SPACE;
        if (name.empty())
        {
            name.push_back(c);
            collectName = false;
            return;
        }
        TakeText();
        if (name.front() == m.SLASH)
        {
            CloseCurrent();
        }
        else
        {
            ravlex::String* elementName = ravlex::StringNewUtf16(name);
            MarkupNode* node = NewNode(elementName);
            ravlex::Object* children = nullptr;
            if (!current->TryGetValue(elementName, children))
            {
                children = ravlex::New<MarkupNodeList>();
                current->set_Item(elementName, children);
            }
            // An element named like the text or name key (or an attribute) finds a text there, no list: it is
            // parsed as any other but hangs under no name, as nothing can hold it.
            if (MarkupNodeList* list = AsClass<MarkupNodeList>(children))
                list->Push(node);
            stack->Push(current);
            current = node;
            pendingText.emplace_back();
        }
        name.clear();
        collectName = false;
    }

    void Attribute(size_t& i, char16_t c, char16_t cn)
    {
        if (!quoted && c == m.SLASH && cn == m.GT)
        {
            if (!attributeName.empty())
                SetAttribute(attributeValue.empty() ? ravlex::BoxValue(true) : ravlex::StringNewUtf16(attributeValue));
            CloseCurrent();
            ClearAttribute();
            inElement = false;
            ++i;
            return;
        }
        if (!quoted && c == m.GT)
        {
            if (!attributeName.empty())
                SetAttribute(ravlex::StringNewUtf16(attributeValue));
            ClearAttribute();
            inElement = false;
            return;
        }
        if (collectAttributeName)
        {
            if (c == m.SPACE || c == m.EQUALS)
            {
                collectAttributeName = false;
                collectAttributeValue = true;
            }
            else
            {
                attributeName.push_back(c);
            }
            return;
        }
        if (collectAttributeValue)
        {
            if (IsQuote(c) && !quoted)
            {
                quoted = true;
            }
            else if (quoted && !IsQuote(c))
            {
                attributeValue.push_back(c);
            }
            else if (quoted || c == m.SPACE)
            {
                SetAttribute(ravlex::StringNewUtf16(attributeValue));
                ClearAttribute();
            }
            return;
        }
        if (c == m.SPACE)
            return;
        attributeName.assign(1, c);
        attributeValue.clear();
        collectAttributeName = true;
    }

    void SetAttribute(ravlex::Object* value)
    {
        std::u16string key = ravlex::Utf8ToUtf16(names::kAttributePrefix);
        key += attributeName;
        current->set_Item(ravlex::StringNewUtf16(key), value);
    }
    void ClearAttribute()
    {
        collectAttributeName = false;
        collectAttributeValue = false;
        quoted = false;
        attributeName.clear();
        attributeValue.clear();
    }

    // The current node takes the text gathered since the last tag.
    void TakeText()
    {
        pendingText.back() += text;
        text.clear();
    }
    // A closing tag (of any name) or a self-closing end: back to the parent. With no element open there is none, and
    // the root stays current: the tag is ignored rather than failing the parse.
    void CloseCurrent()
    {
        if (stack->Count() == 0)
            return;
        FlushText(current, pendingText.back());
        pendingText.pop_back();
        current = stack->Pop();
    }
    void FlushText(MarkupNode* node, const std::u16string& gathered)
    {
        if (gathered.empty())
            return;
        ravlex::String* old = ravlex::ObjectToString(node->get_Item(textKey));
        node->set_Item(textKey, ravlex::StringConcat(old, ravlex::StringNewUtf16(gathered)));
    }
    // The open node at depth k (1 the first element below the root); the stack holds the parents of the current one.
    MarkupNode* OpenNode(size_t k)
    {
        if (k == pendingText.size() - 1)
            return current;
        return static_cast<MarkupNode*>(stack->get_Item(static_cast<int32_t>(k)));
    }

    MarkupNode* NewNode(ravlex::String* elementName)
    {
        auto* node = ravlex::New<MarkupNode>();
        node->set_Item(textKey, ravlex::StringEmpty());
        if (elementName != nullptr)
            node->set_Item(nameKey, elementName);
        return node;
    }

    const MarkupParser& m;
    std::u16string_view chars;
    ravlex::String* textKey;
    ravlex::String* nameKey;
    std::u16string cdataOpener;
    MarkupNode* root = nullptr;
    MarkupNode* current = nullptr;
    MarkupNodeList* stack = nullptr;       // the parents of the current node, the root first
    std::vector<std::u16string> pendingText; // per open node, the root first: text not yet in its text entry
    std::u16string name;
    std::u16string text;
    std::u16string attributeName;
    std::u16string attributeValue;
    bool inElement = false;
    bool collectName = false;
    bool collectAttributeName = false;
    bool collectAttributeValue = false;
    bool quoted = false;
    bool inCdata = false;
    bool inComment = false;
    bool inMeta = false;
};

} // namespace

MarkupNode* MarkupParser::Parse(ravlex::String* content)
{
    if (content == nullptr)
        ravlex::Raise<ravlex::ArgumentNullException>("Value cannot be null.");
    MarkupWalk walk(*this, content);
    return walk.Run();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MarkupParser, "Assembly-CSharp.dll", "TavixGame", "MarkupParser")
{
    RAVLEX_FIELDS(LT, GT, SPACE, QUOTE, QUOTE2, SLASH, QMARK, EQUALS, EXCLAMATION, DASH, SQR);
    RAVLEX_METHODS(Parse);
}
