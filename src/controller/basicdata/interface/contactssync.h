#pragma once

#include <array>

// The seven contacts synchronisations in the order the first
// synchronisation after a sign-in runs them, each with the user_kv key of
// its stored version. Each one catches its own failures.
struct ContactsSyncStep {
    const char *versionKey;
    void (*synchronise)();
};

[[nodiscard]] const std::array<ContactsSyncStep, 7> &contactsSyncSteps();
