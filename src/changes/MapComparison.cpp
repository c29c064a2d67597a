#include "changes/MapComparison.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/TextCase.h"

namespace vesk::changes {

namespace {

// The classes of entities without brushes that hlcsg, hlbsp, hlvis or hlrad
// read, besides the lights ("light" and every class starting with it).
constexpr std::string_view kToolClasses[] = {
    // hlrad
    "info_sunlight", "info_texlights", "info_translucent", "info_smoothvalue", "info_minlights",
    "info_chopscale", "info_angularfade", "env_static",
    // hlvis
    "info_overview_point", "info_portal", "info_leaf",
    // hlcsg
    "info_compile_parameters", "info_hullshape",
    // hlbsp
    "info_player_start"};

// Keys read from entities of any class.
constexpr std::string_view kToolKeys[] = {"origin", "classname", "style", "light_origin",
                                          "model_center"};

// Keys whose value names another entity that the tools then read.
constexpr std::string_view kReferenceKeys[] = {"light_origin", "zhlt_usemodel", "zhlt_usestyle",
                                               "zhlt_copylight", "_fname"};

// "entity 12 (info_target)".
std::string entityName(std::size_t index, const MapEntity& entity) {
    std::string text = "entity " + std::to_string(index);
    const std::string classname = entity.classname();
    if (!classname.empty())
        text.append(" (").append(classname).append(")");
    return text;
}

// The keys as the tools read them: the last value of each.
std::map<std::string, std::string> keyMap(const MapEntity& entity) {
    std::map<std::string, std::string> keys;
    for (const auto& [key, value] : entity.keys)
        keys[key] = value;
    return keys;
}

// The keys whose value differs, or that only one side has.
std::vector<std::string> changedKeys(const MapEntity& before, const MapEntity& after) {
    const auto a = keyMap(before);
    const auto b = keyMap(after);
    std::vector<std::string> changed;
    for (const auto& [key, value] : a) {
        const auto found = b.find(key);
        if (found == b.end() || found->second != value)
            changed.push_back(key);
    }
    for (const auto& [key, value] : b) {
        if (a.find(key) == a.end())
            changed.push_back(key);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

// Whether the tools read every key of this entity, whatever its class says:
// it carries a compile hint or a light style.
bool readWhole(const MapEntity& entity) {
    if (toolsReadClass(entity.classname()))
        return true;
    return std::ranges::any_of(entity.keys, [](const auto& pair) {
        const auto& [key, value] = pair;
        return platform::lowerCase(key).starts_with("zhlt_") ||
               (key == "style" && !value.empty() && value != "0");
    });
}

// Whether the tools follow the name that key holds to another entity. Key
// names match in any letter case: when in doubt, a full compile.
bool isReferenceKey(std::string_view key) {
    return std::any_of(std::begin(kReferenceKeys), std::end(kReferenceKeys),
                       [key](std::string_view k) { return platform::equalIgnoringCase(k, key); });
}

// The names the tools follow from one entity to another, in both maps.
std::set<std::string> followedNames(const MapModel& before, const MapModel& after) {
    std::set<std::string> names;
    for (const MapModel* map : {&before, &after}) {
        for (const MapEntity& entity : map->entities) {
            const bool targets = toolsReadClass(entity.classname());
            for (const auto& [key, value] : entity.keys) {
                if (!value.empty() && (isReferenceKey(key) ||
                                       (targets && platform::equalIgnoringCase(key, "target"))))
                    names.insert(value);
            }
        }
    }
    return names;
}

// Why a change of an entity without brushes needs a full compile; none when
// -onlyents takes it. before or after is null for an entity added or removed.
std::optional<std::string> pointEntityProblem(const MapEntity* before, const MapEntity* after,
                                              const std::vector<std::string>& keys,
                                              const std::set<std::string>& followed) {
    for (const MapEntity* entity : {before, after}) {
        if (entity != nullptr && readWhole(*entity))
            return std::string("the compile tools read this entity");
    }
    for (const std::string& key : keys) {
        // An entity added or removed is judged by its class above, not by
        // having a classname.
        if (key == "classname" && (before == nullptr || after == nullptr))
            continue;
        if (toolsReadKey(key)) {
            if (key == "origin")
                return std::string(
                    "its origin is read by hlbsp, which fills the outside of the "
                    "map from every entity's origin");
            return "its key \"" + key + "\" is read by the compile tools";
        }
        if (key == "targetname") {
            for (const MapEntity* entity : {before, after}) {
                if (entity != nullptr && followed.contains(entity->value("targetname")))
                    return "its targetname \"" + entity->value("targetname") +
                           "\" is followed by the compile tools";
            }
        }
    }
    return std::nullopt;
}

std::string keyList(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys)
        text.append(text.empty() ? "" : ", ").append("\"").append(key).append("\"");
    return text;
}

// Indices of the entities with brushes (the worldspawn always counts as one)
// and of those without.
void split(const MapModel& map, std::vector<std::size_t>& brushEntities,
           std::vector<std::size_t>& pointEntities) {
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        if (i == 0 || !map.entities[i].brushes.empty())
            brushEntities.push_back(i);
        else
            pointEntities.push_back(i);
    }
}

// The first difference between two entities with brushes; none when alike.
std::optional<std::string> brushEntityDifference(std::size_t index, const MapEntity& before,
                                                 const MapEntity& after) {
    const std::size_t common = std::min(before.brushes.size(), after.brushes.size());
    for (std::size_t b = 0; b < common; ++b) {
        if (before.brushes[b] != after.brushes[b])
            return "brush " + std::to_string(b) + " of entity " + std::to_string(index) +
                   " changed";
    }
    if (before.brushes.size() != after.brushes.size())
        return entityName(index, after) + " has " + std::to_string(after.brushes.size()) +
               " brushes, " + std::to_string(before.brushes.size()) + " before";
    const auto keys = changedKeys(before, after);
    if (!keys.empty())
        return "the key " + keyList({keys.front()}) + " of " + entityName(index, after) +
               " changed, and it has brushes";
    return std::nullopt;
}

// A whole entity's text, for matching entities without brushes by content.
std::string entityText(const MapEntity& entity) {
    std::string text;
    for (const auto& [key, value] : keyMap(entity))
        text.append(key).append(1, '\0').append(value).append(1, '\0');
    return text;
}

std::vector<std::string> allKeys(const MapEntity& entity) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : keyMap(entity))
        keys.push_back(key);
    return keys;
}

}  // namespace

bool toolsReadClass(std::string_view classname) {
    const std::string lower = platform::lowerCase(classname);
    if (lower.starts_with("light"))
        return true;
    return std::find(std::begin(kToolClasses), std::end(kToolClasses), lower) !=
           std::end(kToolClasses);
}

bool toolsReadKey(std::string_view key) {
    const std::string lower = platform::lowerCase(key);
    if (lower.starts_with("zhlt_") || lower.starts_with("_"))
        return true;
    return std::find(std::begin(kToolKeys), std::end(kToolKeys), lower) != std::end(kToolKeys);
}

MapComparison compareMaps(const MapModel& before, const MapModel& after) {
    MapComparison result;
    const auto full = [&result](std::string reason) {
        result.entitiesOnly = false;
        result.reason = std::move(reason);
        result.changes.clear();
        return result;
    };
    if (!before.error.empty())
        return full("the map of the last compile cannot be read: " + before.error);
    if (!after.error.empty())
        return full("the map cannot be read: " + after.error);
    if (after.entities.empty() || before.entities.empty())
        return full("the map has no entities");

    std::vector<std::size_t> brushBefore, pointBefore, brushAfter, pointAfter;
    split(before, brushBefore, pointBefore);
    split(after, brushAfter, pointAfter);

    // The entities with brushes, in order: their models are numbered so.
    const std::size_t common = std::min(brushBefore.size(), brushAfter.size());
    for (std::size_t i = 0; i < common; ++i) {
        const MapEntity& a = before.entities[brushBefore[i]];
        const MapEntity& b = after.entities[brushAfter[i]];
        if (auto difference = brushEntityDifference(brushAfter[i], a, b))
            return full(std::move(*difference));
    }
    if (brushAfter.size() > common)
        return full(entityName(brushAfter[common], after.entities[brushAfter[common]]) +
                    " with brushes was added");
    if (brushBefore.size() > common)
        return full(entityName(brushBefore[common], before.entities[brushBefore[common]]) +
                    " with brushes was removed");

    const std::set<std::string> followed = followedNames(before, after);
    if (pointBefore.size() == pointAfter.size()) {
        // The same number: compared one by one, in order.
        for (std::size_t i = 0; i < pointAfter.size(); ++i) {
            const MapEntity& a = before.entities[pointBefore[i]];
            const MapEntity& b = after.entities[pointAfter[i]];
            const auto keys = changedKeys(a, b);
            if (keys.empty())
                continue;
            const std::string name = entityName(pointAfter[i], b);
            if (auto problem = pointEntityProblem(&a, &b, keys, followed))
                return full(name + " changed: " + *problem);
            result.changes.push_back(name + ": " + keyList(keys) + " changed");
        }
    } else {
        // Entities were added or removed: those alike on both sides are
        // matched by content, the rest are new or gone.
        std::multiset<std::string> remaining;
        for (const std::size_t i : pointBefore)
            remaining.insert(entityText(before.entities[i]));
        std::multiset<std::string> kept;
        for (const std::size_t i : pointAfter) {
            const MapEntity& b = after.entities[i];
            const auto found = remaining.find(entityText(b));
            if (found != remaining.end()) {
                remaining.erase(found);
                kept.insert(entityText(b));
                continue;
            }
            const std::string name = entityName(i, b);
            if (auto problem = pointEntityProblem(nullptr, &b, allKeys(b), followed))
                return full(name + " was added: " + *problem);
            result.changes.push_back(name + " was added");
        }
        for (const std::size_t i : pointBefore) {
            const MapEntity& a = before.entities[i];
            const auto found = kept.find(entityText(a));
            if (found != kept.end()) {
                kept.erase(found);
                continue;
            }
            const std::string name = entityName(i, a);
            if (auto problem = pointEntityProblem(&a, nullptr, allKeys(a), followed))
                return full(name + " of the last compile was removed: " + *problem);
            result.changes.push_back(name + " of the last compile was removed");
        }
    }
    result.entitiesOnly = true;
    return result;
}

}  // namespace vesk::changes
