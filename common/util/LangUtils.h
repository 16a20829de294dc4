#pragma once
// Interface language and translated texts.

#include <QString>

// "RU" (default) or "EN"; read once from "locale.ini" ("Locale"/"Lang") in the
// per-user data folder and kept for the rest of the run.
QString GetLanguage();
// Writes the code to the language file; the running program keeps its language.
void SetLanguage(const QString &code);
// The language file: GetUserDataPath() with a separator, then "locale.ini".
QString GetLanguageParamsFileName();
// Installs the translators of the current language: Qt's own texts (dialogs,
// context menus) in that language, and, when the language is "EN", the
// catalogue "<domain>_en.qm" from the folder "locale" beside the executable.
// Returns whether our catalogue was loaded.
bool InstallTranslation(const QString &domain = QStringLiteral("TravonTst"));
// Qt's own texts in the language ("RU" or "EN"; Qt's built-in texts are
// English). Returns whether a translation was loaded.
bool InstallQtTranslation(const QString &language);
// The built-in (Russian) text translated into the current language. The
// Russian text is the text's key in the catalogue: locale/*.ts is generated
// by lupdate, which knows GetRes as its id-based translation call (and
// QT_TRID_NOOP for texts kept in tables); see README.md, "Translations".
QString GetRes(const char *resource);
// Tests only: forgets the language read so far.
void ResetLanguageForTests();
