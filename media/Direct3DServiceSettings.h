#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Media::Direct3DServiceSettings {

// Seam to the settings service, which is built beside this service: the system
// settings file and the user store are read here until that service is merged.

// A value of the system settings (UTF-8) and where it was read.
struct Value {
    std::string text;
    std::wstring description;  // file, line, section and key
};

// The value of a key, or nothing when the section or key is missing.
std::optional<Value> systemValue(const std::string& section, const std::string& key);

// Typed reads with the ini reader's errors.
std::int32_t toInt(const std::optional<Value>& value, std::int32_t fallback);  // empty or missing: the fallback
std::int32_t toIntRequired(const std::optional<Value>& value);                 // empty or missing: an error
double toDouble(const Value& value);

// Tests replace the system settings with their own text; an empty name restores the file.
void setSystemTextForTest(const std::string& text, const std::string& fileName);

}  // namespace Media::Direct3DServiceSettings
