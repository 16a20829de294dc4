/*
 * Keeps the interface language for the process and installs the Qt translators for it. GetLanguage
 * reads the language file once under a mutex and caches the result, so SetLanguage affects only
 * later runs, or tests after ResetLanguageForTests. InstallTranslation relies on GetLanguage to
 * choose between Qt's Russian texts and the English catalogue, and GetRes then translates through
 * whatever translators are installed.
 */
#include "LangUtils.h"

#include "DriverTypes.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMutex>
#include <QTranslator>

namespace {

const QString LangRU = QStringLiteral("RU");
const QString LangEN = QStringLiteral("EN");

QMutex LanguageLock;
QString Language;  // read once per run; empty until then

} // namespace

QString GetLanguageParamsFileName()
{
    return GetUserDataPath() + QDir::separator() + QStringLiteral("locale.ini");
}

QString GetLanguage()
{
    QMutexLocker lock(&LanguageLock);
    if (Language.isEmpty()) {
        QString code = LangRU;
        const QString fileName = GetLanguageParamsFileName();
        if (QFileInfo::exists(fileName))
            code = ReadIniString(fileName, QStringLiteral("Locale"), QStringLiteral("Lang"), LangRU);
        // Only the exact "EN" selects English; anything else, such as "en" or "DE", becomes "RU",
        // so after this line the cache is never empty and holds no other value.
        Language = code == LangEN ? LangEN : LangRU;
    }
    return Language;
}

void SetLanguage(const QString &code)
{
    WriteIniString(GetLanguageParamsFileName(), QStringLiteral("Locale"), QStringLiteral("Lang"), code);
}

bool InstallQtTranslation(const QString &language)
{
    auto *app = QCoreApplication::instance();
    if (!app || language != LangRU)
        return false;
    // Parented to the application so it is freed with it; a translator that fails to load or
    // install is deleted at once.
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qt_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool InstallTranslation(const QString &domain)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    InstallQtTranslation(GetLanguage());
    if (GetLanguage() != LangEN)
        return false;
    auto *translator = new QTranslator(app);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/locale");
    // With the default domain this loads "TravonTst_en" (QTranslator adds ".qm") from "<executable
    // folder>/locale".
    if (!translator->load(domain + QStringLiteral("_en"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

QString GetRes(const char *resource)
{
    return QCoreApplication::translate("TravonTst", resource);
}

void ResetLanguageForTests()
{
    QMutexLocker lock(&LanguageLock);
    Language.clear();
}
