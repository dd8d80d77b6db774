#pragma once
// The start-up configuration files of variables and seeds: JSON arrays of
// entries, each naming what it configures by "Name".
//
//   Json::Value document;
//   if (!ReadConfigFile("VariableConfig.json", document)) return false;   // missing or empty
//   ForEachConfigEntry(document, [](const std::string& name, const Json::Value& entry) { ... });
//
// Carriage returns are dropped before parsing, and a document broken part way
// (cut off, say) gives what was read before the break: whatever was read is
// applied. Nothing here throws or logs.
#include <json/value.h>

#include <functional>
#include <string>

// False when the file is missing or empty; else the document, possibly null.
bool ReadConfigFile(const char* path, Json::Value& document);
// The document of a file's text, as ReadConfigFile reads it.
void ParseConfigText(std::string text, Json::Value& document);
// Each element of an array or object document, in order, with its "Name"
// (empty when absent or not a string); other documents have none.
void ForEachConfigEntry(const Json::Value& document,
                        const std::function<void(const std::string& name, const Json::Value& entry)>& visit);
