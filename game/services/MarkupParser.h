// MarkupParser: a forgiving tag-markup parser (elements, attributes, text, comments, processing instructions and
// character-data sections): a character state machine with one character of look-behind and two of look-ahead that
// never fails on malformed input, building only what it recognises.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct MarkupNode;

struct MarkupParser : ravlex::Object {
    // The marker characters, set by the constructor in this order.
    char16_t LT = u'<';
    char16_t GT = u'>';
    char16_t SPACE = u' ';
    char16_t QUOTE = u'"';
    char16_t QUOTE2 = u'\'';
    char16_t SLASH = u'/';
    char16_t QMARK = u'?';
    char16_t EQUALS = u'=';
    char16_t EXCLAMATION = u'!';
    char16_t DASH = u'-';
    char16_t SQR = u']';

    // The root of the tree; a null text raises ArgumentNullException.
    MarkupNode* Parse(ravlex::String* content);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MarkupParser)
