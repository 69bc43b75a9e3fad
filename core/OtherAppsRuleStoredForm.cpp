// SPDX-License-Identifier: GPL-3.0-or-later
#include "OtherAppsRuleStoredForm.h"

#include "JsonFields.h"

namespace lullwick {

// Writes the rule as compact JSON and reads it back; failures are thrown inside the decode
// callback and turned into a DecodingError by decodeDocument.
std::string StoredForm<OtherAppsRule>::encode(const OtherAppsRule& rule) {
    JsonFields::Json object = JsonFields::Json::object();
    object["mode"] = std::string(OtherAppsRule::rawValue(rule.mode));
    object["minutes"] = rule.minutes();
    return JsonFields::dump(object);
}

Result<OtherAppsRule, DecodingError> StoredForm<OtherAppsRule>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<OtherAppsRule>(bytes, [](const JsonFields::Json& document) {
        const auto& object = JsonFields::object(document, "otherApps");
        std::string raw = JsonFields::string(JsonFields::required(object, "mode"), "mode");
        auto mode = OtherAppsRule::modeFromRawValue(raw);
        if (!mode) {
            throw JsonFields::Failure{"mode: Cannot initialize Mode from invalid String value " +
                                      raw};
        }
        std::int64_t minutes =
            JsonFields::int64(JsonFields::required(object, "minutes"), "minutes");
        // The Unclamped constructor keeps the number as stored, so reading a rule and writing it
        // again leaves the minutes unchanged; idleLimit clamps them when they are used.
        return OtherAppsRule(OtherAppsRule::Unclamped{}, *mode, minutes);
    });
}

} // namespace lullwick
