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
// Installs the translator of the current language: the catalogue
// "<domain>_en.qm" from the folder "locale" beside the executable when the
// language is "EN". Returns whether a catalogue was loaded.
bool InstallTranslation(const QString &domain = QStringLiteral("TravonTst"));
// The built-in (Russian) text translated into the current language.
QString GetRes(const char *resource);
// Tests only: forgets the language read so far.
void ResetLanguageForTests();
