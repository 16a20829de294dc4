#pragma once
// A fresh in-memory world with one control instance on its default device,
// and the driver clock and waits under the test's control.

#include "DriverClock.h"
#include "EmuWorld.h"
#include "Zentor.h"

#include <QList>
#include <memory>

struct TEmuFixture {
    std::shared_ptr<TEmuWorld> world = TEmuWorld::CreateInMemory();
    std::shared_ptr<TEmuDevice> device = world->Device();
    TZentor ecr{CreateEmuBackend(world)};
    QList<int> sleeps;   // every driver wait, in milliseconds

    TEmuFixture()
    {
        SetDriverSleepHook([this](int ms) { sleeps.append(ms); });
    }
    ~TEmuFixture()
    {
        SetDriverSleepHook(nullptr);
        SetDriverClock(nullptr);
    }
    std::unique_ptr<TZentor> NewInstance() const { return std::make_unique<TZentor>(CreateEmuBackend(world)); }
};
