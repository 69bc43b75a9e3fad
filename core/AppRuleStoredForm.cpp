// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppRuleStoredForm.h"

#include <functional>

namespace lullwick {

namespace {

// Turns rules and rule lists into JSON text and back. Encoding builds a JSON value with toJson and
// hands it to JsonFields::dump; decoding gives JsonFields::decodeDocument a callback that reads
// the members through fromJson. A bad member stops the reading with a thrown JsonFields::Failure.
// The list form goes through the same two functions for its elements, so a rule looks the same
// alone and in a list.
AppRule::Action action(const JsonFields::Json& value, std::string_view what) {
    std::string raw = JsonFields::string(value, what);
    if (auto action = AppRule::actionFromRawValue(raw)) {
        return *action;
    }
    throw JsonFields::Failure{std::string(what) + ": Cannot initialize Action from invalid " +
                              "String value " + raw};
}

} // namespace

JsonFields::Json StoredForm<AppRule>::toJson(const AppRule& rule) {
    JsonFields::Json object = JsonFields::Json::object();
    object["bundleIdentifier"] = rule.bundleIdentifier;
    object["name"] = rule.name;
    object["action"] = std::string(AppRule::rawValue(rule.action));
    object["minutes"] = rule.minutes;
    return object;
}

AppRule StoredForm<AppRule>::fromJson(const JsonFields::Json& value, std::string_view what) {
    const auto& object = JsonFields::object(value, what);
    // All four members are required, and the first one missing or of the wrong kind, in this
    // order, is the one reported.
    std::string bundleIdentifier =
        JsonFields::string(JsonFields::required(object, "bundleIdentifier"), "bundleIdentifier");
    std::string name = JsonFields::string(JsonFields::required(object, "name"), "name");
    AppRule::Action ruleAction = action(JsonFields::required(object, "action"), "action");
    std::int64_t minutes = JsonFields::int64(JsonFields::required(object, "minutes"), "minutes");
    // The constructor clamps: stored minutes of 1000 are 720 in the new rule until the assignment
    // below.
    AppRule rule(std::move(bundleIdentifier), std::move(name), ruleAction, minutes);
    // Stored minutes come back as they were, outside the range too.
    rule.minutes = minutes;
    return rule;
}

std::string StoredForm<AppRule>::encode(const AppRule& rule) {
    return JsonFields::dump(toJson(rule));
}

Result<AppRule, DecodingError> StoredForm<AppRule>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<AppRule>(
        bytes, [](const JsonFields::Json& document) { return fromJson(document, "rule"); });
}

std::string StoredForm<std::vector<AppRule>>::encode(const std::vector<AppRule>& rules) {
    JsonFields::Json array = JsonFields::Json::array();
    for (const AppRule& rule : rules) {
        array.push_back(StoredForm<AppRule>::toJson(rule));
    }
    return JsonFields::dump(array);
}

Result<std::vector<AppRule>, DecodingError>
StoredForm<std::vector<AppRule>>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<std::vector<AppRule>>(
        bytes, [](const JsonFields::Json& document) {
            const auto& array = JsonFields::array(document, "rules");
            std::vector<AppRule> rules;
            rules.reserve(array.size());
            for (std::size_t index = 0; index < array.size(); ++index) {
                // The index names the element, so a third element that is no object gives "Index
                // 2: Expected to decode a dictionary." A fault inside an element is reported by
                // its member's name, without the index.
                rules.push_back(
                    StoredForm<AppRule>::fromJson(array[index], "Index " + std::to_string(index)));
            }
            return rules;
        });
}

} // namespace lullwick
