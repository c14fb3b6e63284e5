#pragma once

#include <nlohmann/json.hpp>

// Records keep their members in the order they were written.
using Json = nlohmann::ordered_json;
