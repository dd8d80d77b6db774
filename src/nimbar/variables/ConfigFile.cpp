/*
 * Turns a configuration file into a JSON document and walks its entries; the parser's result is
 * not passed on, so a damaged file still counts as read.
 */
#include "nimbar/variables/ConfigFile.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"

#include <algorithm>

bool ReadConfigFile(const char* path, Json::Value& document) {
    std::string text;
    if (!FileSystem::Get().ReadFileToString(path, text) || text.empty()) return false;
    ParseConfigText(std::move(text), document);
    return true;
}

void ParseConfigText(std::string text, Json::Value& document) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    JsonRead::ParseKeepingPartial(text, document);
}

void ForEachConfigEntry(const Json::Value& document,
                        const std::function<void(const std::string& name, const Json::Value& entry)>& visit) {
    if (!document.isArray() && !document.isObject()) return;
    for (const Json::Value& entry : document) {
        // Declared inside the loop, so an entry without a readable "Name" is visited with an empty
        // name and not with the previous entry's.
        std::string name;
        JsonRead::Read(entry, "Name", name);
        visit(name, entry);
    }
}
