#pragma once
// A prompter for tests: records every prompt and answers from a queue of
// scripted answers. A message box that offers only Ok is answered Ok without
// an answer from the queue; a question or a file dialog takes the next queued
// answer. A prompt that finds no fitting answer is recorded as unexpected and
// answered Cancel (No for a question, an empty name for a file dialog).
// While it lives, the scripted prompter is the one in use.

#include "Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

enum class TPromptDialog { Message, OpenFile, SaveFile, Directory, ComputerName, Font };

struct TPromptRecord {
    TPromptDialog dialog = TPromptDialog::Message;
    TPromptKind kind = TPromptKind::Information;  // of a message box
    QString caption;
    QString text;                                 // message text, or the file dialog's folder
    std::optional<TPromptButton> defaultButton;   // of a message box, as asked for
    QStringList items;                            // the names a computer chooser offered
    QString filter;                               // the filters a file dialog offered
};

class TScriptedPrompter : public IPrompter {
public:
    TScriptedPrompter();
    ~TScriptedPrompter() override;
    TScriptedPrompter(const TScriptedPrompter &) = delete;
    TScriptedPrompter &operator=(const TScriptedPrompter &) = delete;

    // Queues the button of the next question or the name of the next file
    // dialog (empty: the user cancels).
    TScriptedPrompter &Answer(TPromptButton button);
    TScriptedPrompter &AnswerFile(const QString &fileName);
    // Queues the name and the filter position the next save dialog that
    // reports its filter returns (an empty name: the user cancels).
    TScriptedPrompter &AnswerSaveFile(const QString &fileName, int filterIndex);
    // Queues the name the next computer chooser returns (empty: the user cancels).
    TScriptedPrompter &AnswerComputer(const QString &name);
    // Queues the font the next font dialog returns (nothing: the user cancels).
    TScriptedPrompter &AnswerFont(const std::optional<QFont> &font);

    const QList<TPromptRecord> &Records() const { return FRecords; }
    // The texts of the messages of one kind, in order.
    QStringList Messages(TPromptKind kind) const;
    // One line per prompt that found no fitting answer.
    const QStringList &Unexpected() const { return FUnexpected; }
    // Answers still queued.
    qsizetype Pending() const { return FAnswers.size(); }

    TPromptButton Message(QWidget *parent, TPromptKind kind, const QString &caption, const QString &text,
                          std::initializer_list<TPromptButton> buttons = {},
                          std::optional<TPromptButton> defaultButton = std::nullopt) override;
    QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    TSaveFileChoice SaveFileChoice(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, int initialFilter = 0) override;
    QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QString ComputerName(QWidget *parent, const QString &caption, const QStringList &names,
                         const QString &current) override;
    std::optional<QFont> ChooseFont(QWidget *parent, const QString &caption, const QFont &initial) override;

private:
    QString FileAnswer(TPromptDialog dialog, const QString &caption, const QString &dir);

    using TAnswer = std::variant<TPromptButton, QString, std::optional<QFont>, TSaveFileChoice>;
    QList<TAnswer> FAnswers;
    QList<TPromptRecord> FRecords;
    QStringList FUnexpected;
    IPrompter *FPrevious = nullptr;
};
