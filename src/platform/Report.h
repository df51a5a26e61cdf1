// The run report (--report FILE): one JSON object written when the program ends. Subsystems
// add their keys with a contributor (read at the end) or record events as they happen.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace sk::report {

using Contributor = std::function<void(nlohmann::json& out)>;
// Registered once per key group, usually at static initialisation; later ones run later.
bool addContributor(const std::string& name, Contributor fn);
// Events recorded during the run (e.g. the states entered), kept under `key` as a list.
void append(const std::string& key, nlohmann::json value);
void set(const std::string& key, nlohmann::json value);
// Everything: recorded values first, then the contributors.
nlohmann::json build();
void clear();
// Off unless a report was asked for, so recording costs nothing otherwise.
void enable(bool on);
bool enabled();

}  // namespace sk::report
