#pragma once

#include <json/value.h>

#include <optional>
#include <string>

namespace kestrel::json {

// True when the text starts with "{" and its braces, counted from there, come back to zero.
bool IsJsonObject(const char* text);
// Parses with the reader's default settings; nullopt when the text is rejected.
std::optional<Json::Value> Parse(const std::string& text);
// The same, with the reader's complaint in error on rejection.
std::optional<Json::Value> Parse(const std::string& text, std::string& error);
// The same, but nothing may follow the value; on rejection the reader's complaint, with the line and
// column where it stopped, is in error.
std::optional<Json::Value> ParseWhole(const std::string& text, std::string& error);

// The type words of the interface's JSON; nullopt when the value has another type.
// An integral number that fits a signed 32-bit integer (80.0 counts, 80.5 does not).
std::optional<int> Integer(const Json::Value& value);
// Any number, its fraction dropped; nullopt beyond the 32-bit range.
std::optional<int> Number(const Json::Value& value);
// An integral number from 0 to 4294967295.
std::optional<uint32_t> Unsigned(const Json::Value& value);
std::optional<bool> Boolean(const Json::Value& value);
std::optional<std::string> String(const Json::Value& value);
// The member of an object, or a null value.
const Json::Value& Member(const Json::Value& object, const char* key);

} // namespace kestrel::json
