#pragma once
// What the emulated fiscal storage keeps of the marking codes it checks (not
// saved: a restart drops the codes under check), and the rules by which the
// simulated marking system answers; tests set the rules.

#include <QByteArray>
#include <QList>
#include <QSet>

struct TEmuMarkingRules {
    bool serverOnline = true;      // offline the storage checks locally only
    int answerCode = 0;            // the storage's answer code to the online check
    int reason = 0;                // reason of answer code 32
    QSet<QByteArray> badCodes;     // codes whose check code is wrong
    QSet<QByteArray> wrongStatus;  // codes the marking system rejects the planned status of
    friend bool operator==(const TEmuMarkingRules &, const TEmuMarkingRules &) = default;
};

// A check result the storage keeps after "accept".
struct TEmuMarkingResult {
    QByteArray code;
    int checkingStatus = 0;
    int itemStatus = 0;
    friend bool operator==(const TEmuMarkingResult &, const TEmuMarkingResult &) = default;
};

struct TEmuMarkingState {
    TEmuMarkingRules rules;
    // The work status: 1 no code under check, 2 code handed over, 3 check
    // requested, 4 answer received.
    int checkStatus = 1;
    QByteArray code;               // the code under check
    int checkingStatus = 0;        // its check result
    int itemStatus = 0;            // its planned status
    QByteArray requestTags;        // the tags of its check request (TLV)
    QList<TEmuMarkingResult> saved;
    // Reading of the notifications: the one being read (0: reading not
    // begun) and the offset of its next block.
    int readNumber = 0;
    int readOffset = 0;
    friend bool operator==(const TEmuMarkingState &, const TEmuMarkingState &) = default;
};
