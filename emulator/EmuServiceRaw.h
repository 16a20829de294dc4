#pragma once
// Extended service of the device: the service password, which alone writes
// the service table (10 on the classic model), the raw service commands
// (loader, storage's last document time, Ethernet speed, the modernisation
// board's version) and the loader the device waits in until it restarts.

#include "EmuDispatch.h"

#include <span>

namespace emu {

// The service password the device leaves the factory with.
constexpr int kFactoryServicePassword = 73519;

bool ServicePasswordMatches(const TEmuState &state, int password);
// Changes the service password (a test hook: the device has no command for it).
void SetServicePassword(TEmuState &state, int password);
// Whether a physical table is the model's service table.
bool IsServiceTable(const TEmuModelDef &model, int table);
// A write to the service table without the service password answers 79;
// any other write passes (0).
int ServiceTableAccess(TEmuCall &call, int table);

} // namespace emu

// While the device waits in its loader every call but the status queries,
// the connection and the restart is refused (115).
bool EmuRefusedInLoader(TEmuCall &call, Method method);
// The raw-only service commands of this area.
std::span<const TEmuRawCommandDef> EmuServiceRawCommands();
