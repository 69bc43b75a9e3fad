// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/testing/InMemoryWorkspace.h"

// The in-memory desktop with a sight the test sets, and a count of the fixes asked for.
class SightWorkspace : public lullwick::InMemoryWorkspace {
public:
    lullwick::WorkspaceSight sight() const override { return sight_; }
    void fixSight() override { ++fixes; }

    void setSight(lullwick::WorkspaceSight sight) {
        sight_ = sight;
        emit sightChanged();
    }

    int fixes = 0;

private:
    lullwick::WorkspaceSight sight_ = lullwick::WorkspaceSight::complete;
};
