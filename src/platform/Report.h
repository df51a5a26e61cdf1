// The run report (--report FILE): one JSON object written when the program ends. Subsystems
// add their keys with a contributor (read at the end) or record events as they happen. What
// is recorded belongs to the engine that ran it; contributors are code, registered once.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace sk {
class Engine;
}

namespace sk::report {

using Contributor = std::function<void(const Engine& engine, nlohmann::json& out)>;
// Registered once per key group, usually at static initialisation; later ones run later.
bool addContributor(const std::string& name, Contributor fn);
// For keys that need no engine (process-wide services).
bool addContributor(const std::string& name, std::function<void(nlohmann::json& out)> fn);

// Events recorded during the run (e.g. the states entered), kept under `key` as a list.
void append(Engine& engine, const std::string& key, nlohmann::json value);
void set(Engine& engine, const std::string& key, nlohmann::json value);
// The same on the current engine (nothing without one).
void append(const std::string& key, nlohmann::json value);
void set(const std::string& key, nlohmann::json value);

// Everything: recorded values first, then the contributors.
nlohmann::json build(const Engine& engine);
void clear(Engine& engine);
// Off unless a report was asked for, so recording costs nothing otherwise.
void enable(Engine& engine, bool on);
bool enabled(const Engine& engine);
bool enabled();

}  // namespace sk::report
