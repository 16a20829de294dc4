#pragma once
// Test fixture of the wizard: a small scripted control (properties, table
// cells, model parameters, result codes per method) behind the recording
// backend, and a compact reading of what the wizard sent.

#include "RecordingBackend.h"
#include "Zentor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>

class TFakeDevice : public IZentorBackend {
public:
    TFakeDevice();

    QVariant Get(Prop id) override;
    void Set(Prop id, const QVariant &value) override;
    int Call(Method id) override;

    // The classic layout: model parameters 72, 73, 75 name tables 18, 19, 24;
    // flag 28 off.
    void UseClassicLayout();
    // The other layout: model parameter 28 on.
    void UseFlag28Layout();

    // Model parameter values; an absent number fails to read.
    QHash<int, QVariant> ModelParams;
    int Model = 0;
    // Device (table, field) pairs that hold text.
    QSet<QPair<int, int>> StringFields;
    // Cells: key "table.row.field"; a read of an absent cell answers 93.
    QHash<QString, QVariant> Cells;

    // The next results of a method, in order; afterwards it answers Always
    // (when set) or 0.
    void Script(Method method, const QList<int> &codes) { FScripts[method] = codes; }
    void Always(Method method, int code) { FAlways[method] = code; }

    static QString Description(int code);

private:
    int Run(Method id);

    QHash<Prop, QVariant> FValues;
    QHash<Method, QList<int>> FScripts;
    QHash<Method, int> FAlways;
};

// A fake device behind a recording backend, installed as the control factory
// for as long as the fixture lives.
class TWizardFixture {
public:
    TWizardFixture();
    ~TWizardFixture();
    TWizardFixture(const TWizardFixture &) = delete;
    TWizardFixture &operator=(const TWizardFixture &) = delete;

    std::shared_ptr<TFakeDevice> Device;
    std::shared_ptr<TCallLog> Log;

    // What was sent, one line per operation:
    //   "W 18.1.7=\"text\"" / "W 18.1.21=5"   a table write (device table number)
    //   "R 17.1.17"                         a table read
    //   "tag 1203=\"text\" type 7 -> 0"     a fiscal tag sent
    //   "set Timeout=10000"                 any other property set
    //   "FNBuildRegistrationReport -> 0"    a fiscal storage command or any other method
    // Gets, addressing properties and successful table, model and field-type
    // queries are left out.
    QStringList Summary() const;

private:
    ZentorBackendFactory FPrevious;
};
