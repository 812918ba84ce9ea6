/*
 * Parses text with JsonCpp and takes typed values out of the result, answering nullopt instead of
 * throwing when a type does not fit. The parse functions share ParseWith, whose raw report OneLine
 * flattens for the caller. Member falls back to a null value, so its result can go straight into
 * the type readers, which give nullopt for null.
 */
#include "base/JsonText.h"

#include <json/reader.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace kestrel::json {

bool IsJsonObject(const char* text) {
    if (!text || text[0] != '{')
        return false;
    long depth = 0;
    // Braces inside strings count too, and nothing after the closing one is looked at, so true
    // does not promise that the text will parse.
    for (const char* at = text; *at; ++at) {
        if (*at == '{')
            ++depth;
        else if (*at == '}' && --depth == 0)
            return true;
    }
    return false;
}

namespace {

std::optional<Json::Value> ParseWith(const Json::CharReaderBuilder& builder, const std::string& text,
                                     std::string& errors) {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    // The reader throws for some input, such as nesting beyond its stack limit; the exception's
    // text then serves as the report.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return std::nullopt;
    } catch (const std::exception& error) {
        errors = error.what();
        return std::nullopt;
    }
    return root;
}

// The reader's report ("* Line 1, Column 9\n  Missing '}'...\n") on one line.
std::string OneLine(const std::string& report) {
    std::string line;
    int parts = 0;
    std::istringstream lines(report);
    for (std::string part; std::getline(lines, part);) {
        const size_t start = part.find_first_not_of("* ");
        if (start == std::string::npos)
            continue;
        if (parts++ > 0)
            line += parts == 2 ? ": " : "; ";
        line += part.substr(start);
    }
    return line;
}

} // namespace

std::optional<Json::Value> Parse(const std::string& text) {
    std::string error;
    return Parse(text, error);
}

std::optional<Json::Value> Parse(const std::string& text, std::string& error) {
    std::string errors;
    auto root = ParseWith(Json::CharReaderBuilder(), text, errors);
    if (!root)
        error = OneLine(errors);
    return root;
}

std::optional<Json::Value> ParseWhole(const std::string& text, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::string errors;
    auto root = ParseWith(builder, text, errors);
    if (!root)
        error = OneLine(errors);
    return root;
}

std::optional<int> Integer(const Json::Value& value) {
    if (value.isNumeric() && value.isInt())
        return value.asInt();
    return std::nullopt;
}

std::optional<int> Number(const Json::Value& value) {
    if (!value.isNumeric())
        return std::nullopt;
    // The fraction goes before the range test, so 2147483647.9 still gives 2147483647. The negated
    // test also turns away NaN, which fails both comparisons.
    const double number = std::trunc(value.asDouble());
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<uint32_t> Unsigned(const Json::Value& value) {
    if (value.isNumeric() && value.isUInt())
        return value.asUInt();
    return std::nullopt;
}

std::optional<bool> Boolean(const Json::Value& value) {
    if (value.isBool())
        return value.asBool();
    return std::nullopt;
}

std::optional<std::string> String(const Json::Value& value) {
    if (value.isString())
        return value.asString();
    return std::nullopt;
}

const Json::Value& Member(const Json::Value& object, const char* key) {
    // The shared null outlives the call, so a reference to it can be returned. Non-objects are
    // caught first because find accepts only objects and null.
    static const Json::Value kNull;
    if (!object.isObject())
        return kNull;
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : kNull;
}

} // namespace kestrel::json
