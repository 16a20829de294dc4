#pragma once
// The print servers a control instance connects to (ServerConnect): the
// ports it locks are the ports of that computer.

#include <QString>
#include <optional>

class TEmuCall;

// The prefix of the lock keys of the instance's ports: its server's
// (this computer's while it is connected to none); none when the server it
// is connected to no longer answers.
std::optional<QString> EmuPortServerPrefix(TEmuCall &call);
// The instance goes away: its server connection with it.
void EmuForgetServerLink(const void *owner);
