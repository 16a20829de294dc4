/*
 * A test prompter that installs itself in its constructor and restores the previous prompter in
 * its destructor. Tests queue answers with the Answer methods. Each prompt appends a TPromptRecord
 * to FRecords and takes the next answer from the front of FAnswers only when its type fits.
 * Mismatches and leftover answers are collected and reported with qWarning at destruction. Because
 * of the install and restore, instances must be destroyed in reverse order of creation.
 */
#include "ScriptedPrompter.h"

#include <QtGlobal>

TScriptedPrompter::TScriptedPrompter() : FPrevious(SetPrompter(this)) {}

TScriptedPrompter::~TScriptedPrompter()
{
    SetPrompter(FPrevious);
    // Leftover answers mean the code asked fewer questions than were scripted.
    if (!FAnswers.isEmpty())
        qWarning("TScriptedPrompter: %lld scripted answers were never asked for", qlonglong(FAnswers.size()));
    for (const QString &line : FUnexpected)
        qWarning("TScriptedPrompter: unexpected prompt: %s", qUtf8Printable(line));
}

TScriptedPrompter &TScriptedPrompter::Answer(TPromptButton button)
{
    FAnswers.append(button);
    return *this;
}

TScriptedPrompter &TScriptedPrompter::AnswerFile(const QString &fileName)
{
    // A file answer and a computer-name answer are both plain QStrings, so either one can satisfy
    // the other's dialog; only the order of the queue tells them apart.
    FAnswers.append(fileName);
    return *this;
}

QStringList TScriptedPrompter::Messages(TPromptKind kind) const
{
    QStringList texts;
    for (const TPromptRecord &r : FRecords)
        if (r.dialog == TPromptDialog::Message && r.kind == kind)
            texts << r.text;
    return texts;
}

TPromptButton TScriptedPrompter::Message(QWidget *, TPromptKind kind, const QString &caption,
                                         const QString &text, std::initializer_list<TPromptButton> buttons,
                                         std::optional<TPromptButton> defaultButton)
{
    FRecords.append({TPromptDialog::Message, kind, caption, text, defaultButton, {}, {}});
    const QList<TPromptButton> offered = PromptButtons(kind, buttons);
    // A box offering only Ok needs no scripted answer and consumes none, so ShowInfo and ShowError
    // pass through and show up only in FRecords and Messages.
    if (offered == QList<TPromptButton>{TPromptButton::Ok})
        return TPromptButton::Ok;
    // The same answer the real box gives when it is closed without a choice.
    const TPromptButton refused = kind == TPromptKind::Question ? TPromptButton::No : TPromptButton::Cancel;
    // An answer of the wrong type stays at the front, so the next prompt of the right kind still
    // gets it.
    if (FAnswers.isEmpty() || !std::holds_alternative<TPromptButton>(FAnswers.first())) {
        FUnexpected << QStringLiteral("message without a scripted button: %1").arg(text);
        return refused;
    }
    // A button that was not offered is still consumed, then refused and reported.
    const TPromptButton answer = std::get<TPromptButton>(FAnswers.takeFirst());
    if (!offered.contains(answer)) {
        FUnexpected << QStringLiteral("scripted button not offered by: %1").arg(text);
        return refused;
    }
    return answer;
}

QString TScriptedPrompter::FileAnswer(TPromptDialog dialog, const QString &caption, const QString &dir)
{
    // File dialogs have no kind, so Question fills the field, and the text field holds the start
    // folder.
    FRecords.append({dialog, TPromptKind::Question, caption, dir, std::nullopt, {}, {}});
    if (FAnswers.isEmpty() || !std::holds_alternative<QString>(FAnswers.first())) {
        FUnexpected << QStringLiteral("file dialog without a scripted name: %1").arg(caption);
        return {};
    }
    return std::get<QString>(FAnswers.takeFirst());
}

QString TScriptedPrompter::OpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    return FileAnswer(TPromptDialog::OpenFile, caption, dir);
}

QString TScriptedPrompter::SaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    return FileAnswer(TPromptDialog::SaveFile, caption, dir);
}

TScriptedPrompter &TScriptedPrompter::AnswerSaveFile(const QString &fileName, int filterIndex)
{
    FAnswers.append(TSaveFileChoice{fileName, filterIndex});
    return *this;
}

TSaveFileChoice TScriptedPrompter::SaveFileChoice(QWidget *, const QString &caption, const QString &dir,
                                                  const QString &filter, int)
{
    // Unlike the plain file dialogs, this record keeps the filter string in its last field.
    TPromptRecord record{TPromptDialog::SaveFile, TPromptKind::Question, caption, dir, std::nullopt, {}, filter};
    FRecords.append(record);
    if (FAnswers.isEmpty() || !std::holds_alternative<TSaveFileChoice>(FAnswers.first())) {
        FUnexpected << QStringLiteral("save dialog without a scripted name and filter: %1").arg(caption);
        return {};
    }
    return std::get<TSaveFileChoice>(FAnswers.takeFirst());
}

QString TScriptedPrompter::ExistingDirectory(QWidget *, const QString &caption, const QString &dir)
{
    return FileAnswer(TPromptDialog::Directory, caption, dir);
}

TScriptedPrompter &TScriptedPrompter::AnswerComputer(const QString &name)
{
    FAnswers.append(name);
    return *this;
}

QString TScriptedPrompter::ComputerName(QWidget *, const QString &caption, const QStringList &names,
                                        const QString &current)
{
    FRecords.append({TPromptDialog::ComputerName, TPromptKind::Question, caption, current, std::nullopt, names, {}});
    if (FAnswers.isEmpty() || !std::holds_alternative<QString>(FAnswers.first())) {
        FUnexpected << QStringLiteral("computer chooser without a scripted name: %1").arg(caption);
        return {};
    }
    return std::get<QString>(FAnswers.takeFirst());
}

TScriptedPrompter &TScriptedPrompter::AnswerFont(const std::optional<QFont> &font)
{
    // A std::nullopt answer scripts a cancelled font dialog.
    FAnswers.append(font);
    return *this;
}

std::optional<QFont> TScriptedPrompter::ChooseFont(QWidget *, const QString &caption, const QFont &initial)
{
    // Only the initial font's family is recorded, as the text.
    FRecords.append({TPromptDialog::Font, TPromptKind::Question, caption, initial.family(), std::nullopt, {}, {}});
    if (FAnswers.isEmpty() || !std::holds_alternative<std::optional<QFont>>(FAnswers.first())) {
        FUnexpected << QStringLiteral("font dialog without a scripted font: %1").arg(caption);
        return std::nullopt;
    }
    return std::get<std::optional<QFont>>(FAnswers.takeFirst());
}
