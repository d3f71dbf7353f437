// Tests of property-list values and their XML file form.
#include "kits/ios/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using ioskit::Value;

namespace
{
// Written by hand, one value of each kind the files may hold.
const char kAllKindsPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist SYSTEM "any.dtd">
<plist version="1.0">
<dict>
	<key>count</key>
	<integer>-42</integer>
	<key>huge</key>
	<integer>18446744073709551615</integer>
	<key>scale</key>
	<real>2.5</real>
	<key>on</key>
	<true/>
	<key>off</key>
	<false/>
	<key>name</key>
	<string>caf&#233; &amp; &lt;bar&gt;</string>
	<key>blank</key>
	<string>   </string>
	<key>bytes</key>
	<data>
	AAH/
	</data>
	<key>list</key>
	<array>
		<integer>1</integer>
		<string>two</string>
		<dict/>
	</array>
</dict>
</plist>
)";

TEST(PropertyList, ReadsEveryKindWithItsTypeCode)
{
    Value root;
    std::string error;
    // The checks below dereference what Find returns, so the test stops here if parsing fails.
    ASSERT_TRUE(ioskit::ParsePropertyList(kAllKindsPlist, root, &error)) << error;
    ASSERT_TRUE(root.IsDictionary());
    EXPECT_EQ(root.DictionaryValue().size(), 9u);

    EXPECT_STREQ(root.Find("count")->ObjCType(), "q");
    EXPECT_EQ(root.Find("count")->LongLongValue(), -42);
    // 18446744073709551615 is the largest unsigned 64-bit value and does not fit a signed one, so
    // the reader switches to the unsigned type. Integers that fit stay signed, as "count" shows.
    EXPECT_STREQ(root.Find("huge")->ObjCType(), "Q");
    EXPECT_EQ(root.Find("huge")->UnsignedLongLongValue(), UINT64_MAX);
    EXPECT_STREQ(root.Find("scale")->ObjCType(), "d");
    EXPECT_EQ(root.Find("scale")->DoubleValue(), 2.5);
    // Booleans carry the type code of a char, as they do on the platform.
    EXPECT_STREQ(root.Find("on")->ObjCType(), "c");
    EXPECT_TRUE(root.Find("on")->BoolValue());
    EXPECT_FALSE(root.Find("off")->BoolValue());
    // The character reference 233 must come out as the two UTF-8 bytes C3 A9, and the named
    // entities as plain characters.
    EXPECT_EQ(root.Find("name")->StringValue(), "caf\xC3\xA9 & <bar>");
    // A string of nothing but spaces keeps them; an XML parser that drops blank text would lose
    // this value.
    EXPECT_EQ(root.Find("blank")->StringValue(), "   ");
    // The line break and tab around the base64 text in the file are not part of the data.
    EXPECT_EQ(root.Find("bytes")->DataValue(), (Value::Bytes{0x00, 0x01, 0xFF}));
    const Value::ArrayType& list = root.Find("list")->ArrayValue();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value::Integer(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_EQ(list[2], Value::Dictionary());
}

TEST(PropertyList, WritesTheDocumentedForm)
{
    Value root = Value::Dictionary();
    // The entries go in as b, a, c but are written as a, b, c, so the output does not depend on
    // insertion order.
    root.MutableDictionary()["b"] = Value::Float(0.5f);
    root.MutableDictionary()["a"] = Value::Integer(7, ioskit::NumberType::Int);
    root.MutableDictionary()["c"] = Value::Array({Value::Boolean(false), Value::Data({'h', 'i'})});
    EXPECT_EQ(ioskit::SerializePropertyList(root),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>a</key>\n"
              "\t<integer>7</integer>\n"
              "\t<key>b</key>\n"
              "\t<real>0.5</real>\n"
              "\t<key>c</key>\n"
              "\t<array>\n"
              "\t\t<false/>\n"
              "\t\t<data>aGk=</data>\n"
              "\t</array>\n"
              "</dict>\n"
              "</plist>\n");
}

// The XML form has one element for integers and one for reals, so the value survives but the exact
// number type does not.
TEST(PropertyList, RoundTripKeepsValuesAndWidensNumberTypes)
{
    Value root = Value::Dictionary();
    auto& entries = root.MutableDictionary();
    entries["int"] = Value::Integer(-5, ioskit::NumberType::Int);
    entries["float"] = Value::Float(0.1f);
    entries["double"] = Value::Double(1e-300);
    // The magnitude of INT64_MIN is one more than INT64_MAX, so a reader that parsed the digits as
    // a signed number and then negated it would fail here.
    entries["max"] = Value::Integer(INT64_MIN);
    entries["inf"] = Value::Double(-INFINITY);
    // XML readers turn a carriage return plus line feed into a single line feed, and XML 1.0 does
    // not allow characters such as 0x01 at all. The writer has to store this string in a way that
    // the reader can undo.
    entries["control"] = Value(std::string("a\r\nb\x01\tc\x1F"));
    entries["key with <&>"] = Value(" ");
    entries["empty data"] = Value::Data({});
    entries["nested"] = Value::Array({Value::Array({Value::Dictionary({{"x", Value("y")}})})});

    Value back;
    std::string error;
    ASSERT_TRUE(ioskit::ParsePropertyList(ioskit::SerializePropertyList(root), back, &error)) << error;
    // Written as an int, read back as the default 64-bit type. Equality takes the type into
    // account, so this pins the widening too.
    EXPECT_EQ(*back.Find("int"), Value::Integer(-5));
    EXPECT_STREQ(back.Find("float")->ObjCType(), "d");
    EXPECT_EQ(back.Find("float")->FloatValue(), 0.1f);
    // The text must carry enough digits to give back exactly the float's value as a double, which
    // is not the same number as the double 0.1.
    EXPECT_EQ(back.Find("float")->DoubleValue(), static_cast<double>(0.1f));
    EXPECT_EQ(*back.Find("double"), Value::Double(1e-300));
    EXPECT_EQ(*back.Find("max"), Value::Integer(INT64_MIN));
    EXPECT_EQ(*back.Find("inf"), Value::Double(-INFINITY));
    EXPECT_EQ(*back.Find("control"), entries["control"]);
    EXPECT_EQ(*back.Find("key with <&>"), Value(" "));
    EXPECT_EQ(*back.Find("empty data"), Value::Data({}));
    EXPECT_EQ(*back.Find("nested"), entries["nested"]);

    // NaN is unequal to itself, so it cannot be checked by comparison like the others. It also
    // shows that a bare number may be the root value.
    Value nan;
    ASSERT_TRUE(ioskit::ParsePropertyList(ioskit::SerializePropertyList(Value::Double(std::nan(""))), nan));
    EXPECT_TRUE(std::isnan(nan.DoubleValue()));
}

// The error is compared as a whole, so rewording a message in the parser means changing it here as
// well.
struct RejectCase
{
    const char* name;
    std::string text;
    const char* error;
};

// The body is pasted in unescaped, so that broken markup can be passed on purpose.
std::string Wrap(const std::string& body)
{
    return "<plist version=\"1.0\">" + body + "</plist>";
}

TEST(PropertyList, DatesReadAndWriteInWholeSecondsUTC)
{
    // Dates count seconds from the start of 2001 in UTC, so earlier ones are negative: one second
    // before midnight gives -1. Whole seconds of this size are exact in a double, which allows
    // comparison for equality.
    const struct
    {
        const char* text;
        double secondsSinceReference;
    } cases[] = {
        {"2001-01-01T00:00:00Z", 0.0},
        {"2000-12-31T23:59:59Z", -1.0},
        {"1970-01-01T00:00:00Z", -978307200.0},
        {"2024-02-29T12:00:00Z", 730900800.0},     // a leap day
        {"2100-03-01T00:00:00Z", 3129235200.0},    // 2100 is no leap year
        {"0000-01-01T00:00:00Z", -63145526400.0},
        {"9999-12-31T23:59:59Z", 252423993599.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Value value;
        std::string error;
        ASSERT_TRUE(ioskit::ParsePropertyList(Wrap(std::string("<date>") + c.text + "</date>"), value, &error)) << error;
        ASSERT_TRUE(value.IsDate());
        EXPECT_EQ(value.DateValue(), c.secondsSinceReference);
        // Writing the value again must give the same text, so each row tests both directions.
        EXPECT_NE(ioskit::SerializePropertyList(value).find(std::string("<date>") + c.text + "</date>"), std::string::npos);
    }
    // Fractions are dropped toward the past; dates beyond the four-digit years stay at the ends.
    EXPECT_NE(ioskit::SerializePropertyList(Value::Date(-0.5)).find("<date>2000-12-31T23:59:59Z</date>"), std::string::npos);
    EXPECT_NE(ioskit::SerializePropertyList(Value::Date(1e300)).find("<date>9999-12-31T23:59:59Z</date>"), std::string::npos);
    // NaN is neither early nor late; it is written as the earliest date.
    EXPECT_NE(ioskit::SerializePropertyList(Value::Date(std::nan(""))).find("<date>0000-01-01T00:00:00Z</date>"),
              std::string::npos);
    // The same number as a date and as a double is not equal, because the kind of value counts.
    EXPECT_NE(Value::Date(1.0), Value::Double(1.0));
}

TEST(PropertyList, RejectsMalformedInput)
{
    // Every array is closed again, so depth is the only thing wrong with this input.
    std::string deep;
    for (int i = 0; i < ioskit::kMaxPropertyListDepth + 2; ++i)
        deep += "<array>";
    for (int i = 0; i < ioskit::kMaxPropertyListDepth + 2; ++i)
        deep += "</array>";
    // The numeric cases sit right at the limits: 18446744073709551616 is one above the largest
    // unsigned 64-bit value, and -9223372036854775809 is one below the smallest signed one. 2023
    // is not a leap year, so its 29 February is refused, not carried over into March.
    const RejectCase cases[] = {
        {"not xml", "<plist><dict>", "XML error: Start-end tags mismatch"},
        {"empty", "", "XML error: No document element found"},
        {"wrong root", "<dict></dict>", "root element is not <plist>"},
        {"no value", Wrap(""), "<plist> must hold exactly one value"},
        {"two values", Wrap("<true/><false/>"), "<plist> must hold exactly one value"},
        {"key without value", Wrap("<dict><key>a</key></dict>"), "key \"a\" has no value"},
        {"entry without key", Wrap("<dict><string>a</string></dict>"), "dictionary entry without <key>"},
        {"date without zone", Wrap("<date>2026-12-17T06:10:59</date>"), "bad date \"2026-12-17T06:10:59\""},
        {"date with fraction", Wrap("<date>2026-12-17T06:10:59.5Z</date>"), "bad date \"2026-12-17T06:10:59.5Z\""},
        {"no such day", Wrap("<date>2023-02-29T00:00:00Z</date>"), "bad date \"2023-02-29T00:00:00Z\""},
        {"no such hour", Wrap("<date>2023-01-01T24:00:00Z</date>"), "bad date \"2023-01-01T24:00:00Z\""},
        {"bad integer", Wrap("<integer>12a</integer>"), "bad integer \"12a\""},
        {"empty integer", Wrap("<integer></integer>"), "bad integer \"\""},
        {"integer overflow", Wrap("<integer>18446744073709551616</integer>"), "bad integer \"18446744073709551616\""},
        {"negative overflow", Wrap("<integer>-9223372036854775809</integer>"), "bad integer \"-9223372036854775809\""},
        {"bad real", Wrap("<real>1.5.2</real>"), "bad real \"1.5.2\""},
        {"bad base64", Wrap("<data>ab$d</data>"), "bad base64 in <data>"},
        {"unsupported", Wrap("<time>2014-01-01T00:00:00Z</time>"), "unsupported element <time>"},
        {"element in string", Wrap("<string>a<b/></string>"), "unexpected element inside <string>"},
        {"too deep", Wrap(deep), "nested too deeply"},
    };
    for (const RejectCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Begins with a value in it, so the null check below proves that a failed parse resets its
        // output.
        Value value = Value("left over");
        std::string error;
        EXPECT_FALSE(ioskit::ParsePropertyList(c.text, value, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(value.IsNull());
    }
}

TEST(PropertyList, RejectsOversizedInputBeforeParsing)
{
    // One byte over the limit and nothing but spaces. A parser let loose on this would complain
    // about a missing document element, so the message shows that the size was checked first.
    const std::string big(ioskit::kMaxPropertyListBytes + 1, ' ');
    Value value;
    std::string error;
    EXPECT_FALSE(ioskit::ParsePropertyList(big, value, &error));
    EXPECT_EQ(error, "file too large");
}

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        SCOPED_TRACE(plain);
        // The end pointer comes from strlen, so the empty vector gives an empty byte array and is
        // tested like the rest.
        const Value::Bytes bytes(plain, plain + std::strlen(plain));
        EXPECT_EQ(ioskit::EncodeBase64(bytes), encoded);
        Value::Bytes decoded;
        EXPECT_TRUE(ioskit::DecodeBase64(encoded, decoded));
        EXPECT_EQ(decoded, bytes);
    }
    Value::Bytes decoded;
    // Spaces, tabs and line breaks are skipped wherever they stand, including between groups of
    // four.
    EXPECT_TRUE(ioskit::DecodeBase64(" Zm9v\n\tYmFy ", decoded));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "foobar");
    // In order: padding in the middle, leftover bits that are not zero, one padding sign too many,
    // a lone character whose six bits cannot fill a byte, and a character outside the alphabet.
    // "Zh==" would give the same byte as "Zg==", so accepting it would allow two spellings of the
    // same data.
    for (const char* bad : {"Zm9v=Zm9v", "Zh==", "Zg===", "Z", "Zm9*"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ioskit::DecodeBase64(bad, decoded));
    }
}

TEST(Value, NumbersKeepTheirTypeCodeAndConvertLikeThePlatform)
{
    // Where no number type is given, integers default to the 64-bit codes. A string is no number
    // and has an empty code.
    const std::pair<Value, const char*> codes[] = {
        {Value::Integer(1, ioskit::NumberType::Char), "c"},        {Value::Integer(1, ioskit::NumberType::Short), "s"},
        {Value::Integer(1, ioskit::NumberType::Int), "i"},         {Value::Integer(1, ioskit::NumberType::Long), "l"},
        {Value::Integer(1), "q"},                                   {Value::Unsigned(1, ioskit::NumberType::UnsignedInt), "I"},
        {Value::Unsigned(1), "Q"},                                  {Value::Float(1), "f"},
        {Value::Double(1), "d"},                                    {Value::Boolean(true), "c"},
        {Value("1"), ""},
    };
    for (const auto& [value, code] : codes)
        EXPECT_STREQ(value.ObjCType(), code);

    // 0x100000005 is 2^32 + 5. Narrowing keeps the low 32 bits, which leaves 5.
    EXPECT_EQ(Value::Integer(0x100000005ll).IntValue(), 5);
    EXPECT_EQ(Value::Integer(-1).IntValue(), -1);
    // Cuts toward zero; rounding down would give -3.
    EXPECT_EQ(Value::Double(-2.75).IntValue(), -2);
    // Casting an out-of-range double to an integer is undefined in C++, so the conversion has to
    // handle such values itself: too large stops at the maximum, and NaN becomes 0.
    EXPECT_EQ(Value::Double(1e300).LongLongValue(), INT64_MAX);
    EXPECT_EQ(Value::Double(std::nan("")).LongLongValue(), 0);
    // A double has 53 bits of precision, so 2^64 - 1 rounds up to 2^64.
    EXPECT_EQ(Value::Unsigned(UINT64_MAX).DoubleValue(), 18446744073709551616.0);
    // Strings and numbers do not convert into each other: asking for the wrong kind gives 0 or an
    // empty string, not parsed or printed digits.
    EXPECT_EQ(Value("7").LongLongValue(), 0);
    EXPECT_EQ(Value::Integer(7).StringValue(), "");
    EXPECT_NE(Value::Integer(1), Value::Boolean(true));
    EXPECT_NE(Value::Float(1), Value::Double(1));
}
}
