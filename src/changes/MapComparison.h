#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "changes/MapModel.h"

// Whether two maps differ only in what CSG's -onlyents rewrites: the entity
// data of the .bsp, never its geometry or its light.
//
// hlcsg -onlyents reads the whole map again, numbers the brush entities'
// models in map order, gives switchable lights their styles and writes the
// entities into the existing .bsp; brushes, the visibility and the light
// maps stay as the full compile left them. So the maps may differ only in
// entities without brushes, and only in keys that none of hlcsg, hlbsp,
// hlvis and hlrad read for geometry, visibility or light:
//
// - hlbsp fills the outside of the map from every entity's "origin" (and
//   nudges info_player_start), so an origin that moves, appears or goes
//   changes which leaves are kept;
// - hlcsg numbers light styles from the lights' targetnames and from
//   "style" and "zhlt_usestyle"; hlrad lights the map from the light
//   entities, info_sunlight, info_texlights and the other info_ entities of
//   its own, and takes studio shadows from env_static and zhlt_studioshadow;
// - hlvis reads info_overview_point, info_portal and info_leaf;
// - a light_spot aims at its target, light_origin and zhlt_usemodel,
//   zhlt_copylight and _fname name other entities, so a targetname they
//   follow matters too;
// - every zhlt_ key and every key starting with '_' is a compile hint.
namespace vesk::changes {

struct MapComparison {
    bool entitiesOnly = false;
    // When a full compile is needed: the first difference that forces it,
    // "brush 1234 of entity 0 changed".
    std::string reason;
    // The entity changes an entities-only update takes, one text each.
    std::vector<std::string> changes;
};

MapComparison compareMaps(const MapModel& before, const MapModel& after);

// Whether the tools read entities of this class for geometry, visibility or
// light (letter case aside).
bool toolsReadClass(std::string_view classname);
// Whether the tools read this key of an entity without brushes.
bool toolsReadKey(std::string_view key);

}  // namespace vesk::changes
