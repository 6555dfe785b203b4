/*
 * Finds font files on disk, registers them with Qt and makes the kit's two family names stand for
 * whatever was loaded. Every getter of a loaded result goes through ensureLoaded(), which fills
 * the one static Loaded record that they read. Files that are not found are skipped, so the
 * results may be empty and callers have to allow for that.
 */
#include "quv_ui/src/fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace quv {

namespace {

struct Loaded {
    bool done = false;
    QStringList plexFaces;
    QString symbolsFace;
    QString symbolsFile;
};

Loaded& loaded()
{
    static Loaded l;
    return l;
}

QStringList fontDirs()
{
    QStringList dirs;
    // applicationDirPath() needs an application object; without one only the system folders are
    // searched.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    dirs << QStringLiteral("/usr/share/fonts/truetype/noto")
         << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont");
    return dirs;
}

QString findFile(const QString& name)
{
    // The folders are tried in the order of fontDirs(), so a file beside the application wins over
    // the system's copy.
    for (const QString& dir : fontDirs()) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// Adds the files and gives back the family of the first one that loaded.
QString addFaces(const QStringList& names, QString* firstFile = nullptr)
{
    QString family;
    for (const QString& name : names) {
        const QString path = findFile(name);
        if (path.isEmpty())
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList {};
        // Every file found is registered, but only the first family is kept: the bold file adds a
        // weight to the family its regular file has already named. If only the bold file loads,
        // its family is returned instead.
        if (!families.isEmpty() && family.isEmpty()) {
            family = families.first();
            if (firstFile)
                *firstFile = path;
        }
    }
    return family;
}

} // namespace

void QuvFonts::ensureLoaded()
{
    Loaded& l = loaded();
    if (l.done)
        return;
    // Set before the work starts, so a search that finds nothing is not repeated on each later
    // call.
    l.done = true;

    // Latin faces first: a family that lacks a script's writing system is passed over for that
    // script, so Arabic text falls through to the Arabic faces.
    const QString latin
        = addFaces({ QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf") });
    const QString arabic = addFaces(
        { QStringLiteral("NotoSansArabic-Regular.ttf"), QStringLiteral("NotoSansArabic-Bold.ttf") });
    if (!latin.isEmpty())
        l.plexFaces << latin;
    if (!arabic.isEmpty())
        l.plexFaces << arabic;
    if (!l.plexFaces.isEmpty())
        QFont::insertSubstitutions(plex(), l.plexFaces);

    l.symbolsFace = addFaces({ QStringLiteral("MaterialIcons-Regular.ttf") }, &l.symbolsFile);
    if (!l.symbolsFace.isEmpty())
        QFont::insertSubstitution(symbols(), l.symbolsFace);
}

QStringList QuvFonts::plexFaces()
{
    ensureLoaded();
    return loaded().plexFaces;
}

QStringList QuvFonts::plexFamilies()
{
    const QStringList faces = plexFaces();
    return faces.isEmpty() ? QStringList { plex() } : faces;
}

QString QuvFonts::symbolsFace()
{
    ensureLoaded();
    return loaded().symbolsFace;
}

QString QuvFonts::symbolsFile()
{
    ensureLoaded();
    return loaded().symbolsFile;
}

} // namespace quv
