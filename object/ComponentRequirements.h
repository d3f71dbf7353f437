// ComponentRequirements: which engine component classes need, exclude or may repeat one another on a game object.
#pragma once

#include <cstdint>
#include <vector>

// Each query builds the table on first use, from the class-ID table, so classes whose code is not built yet are
// covered by their IDs as well. Lists are in ascending class-ID order without duplicates.
const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID);
const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID);
// The class itself must be listed; subclasses of a listed class are not.
bool AllowsMultipleComponents(int32_t classID);

// Empties the tables and enters every row; runs once, on the first query.
void BuildComponentRequirementTable();
