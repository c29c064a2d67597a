/*
 * Builds a map's entity model from the events of the map scanner, and provides the hashes that
 * stand in for brush text. ModelBuilder writes straight into the caller's model: an opened entity
 * goes to the back, and keys and finished brushes join that last entity, so one must be open
 * before they arrive.
 */
#include "changes/MapModel.h"

#include <algorithm>
#include <cstdio>

#include "checks/MapListener.h"
#include "checks/MapScan.h"
#include "checks/MapScanner.h"

namespace vesk::changes {

namespace {

class ModelBuilder : public checks::MapListener {
public:
    explicit ModelBuilder(MapModel& model) : model_(model) {}

    void entityOpened() override { model_.entities.emplace_back(); }
    void keyValue(std::string_view key, std::string_view value) override {
        model_.entities.back().keys.emplace_back(key, value);
    }
    // Each brush starts from the seed again, so its hash does not depend on the brushes before it.
    void brushOpened() override { hash_ = kHashSeed; }
    void brushToken(std::string_view text) override {
        // A separator after each token, so that "1 23" and "12 3" differ.
        hash_ = hashBytes("\n", hashBytes(text, hash_));
    }
    void brushClosed() override { model_.entities.back().brushes.push_back(hash_); }
    void entityClosed() override {}

private:
    MapModel& model_;
    std::uint64_t hash_ = kHashSeed;
};

}  // namespace

std::string MapEntity::value(std::string_view key) const {
    // Searching from the back makes the last duplicate win: "style" "1" followed by "style" "2"
    // gives "2".
    const auto found = std::find_if(keys.rbegin(), keys.rend(),
                                    [key](const auto& pair) { return pair.first == key; });
    return found != keys.rend() ? found->second : std::string{};
}

bool MapEntity::has(std::string_view key) const {
    return std::ranges::any_of(keys, [key](const auto& pair) { return pair.first == key; });
}

MapModel scanMapModel(std::string_view text) {
    MapModel model;
    ModelBuilder builder(model);
    checks::MapScanner scanner;
    scanner.setListener(&builder);
    scanner.feed(text);
    scanner.finish();
    // Entities built before an error stay in the model, so error must be checked before they are
    // used.
    model.error = scanner.error();
    return model;
}

MapModel readMapModel(const std::string& path) {
    MapModel model;
    ModelBuilder builder(model);
    model.error = checks::readMapFile(path, {}, &builder).error;
    return model;
}

std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (const char c : bytes) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed and change
        // the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string hashText(std::string_view bytes) {
    // 16 digits, padded with zeros, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hashBytes(bytes)));
    return text;
}

}  // namespace vesk::changes
