// The default application of a file type from the XDG association files: mimeapps.list
// in the config and data directories, then defaults.list and the mimeinfo.cache of the
// installed desktop entries.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTextStream>
#include <optional>
#include <vector>

#include "platform/shell/shell.h"

namespace {

QStringList SearchDirs(const char* homeVariable, const QString& homeDefault, const char* listVariable,
                       const QString& listDefault)
{
    QStringList dirs;
    QString home = qEnvironmentVariable(homeVariable);
    dirs << (home.isEmpty() ? QDir::homePath() + homeDefault : home);
    QString list = qEnvironmentVariable(listVariable);
    for (const QString& dir : (list.isEmpty() ? listDefault : list).split(':', Qt::SkipEmptyParts))
        dirs << dir;
    return dirs;
}

QStringList ConfigDirs() { return SearchDirs("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"); }
QStringList DataDirs()
{
    return SearchDirs("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

// The value of key in group of a key file, or nullopt.
std::optional<QString> KeyFileValue(const QString& path, const QString& group, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// The Exec line of an installed desktop entry, after the key file's escapes; nullopt
// when the entry is missing, hidden or has no Exec line.
std::optional<QString> DesktopEntryExec(const QString& desktopId)
{
    for (const QString& dir : DataDirs()) {
        QString path = dir + "/applications/" + desktopId;
        if (!QFile::exists(path))
            continue;
        if (KeyFileValue(path, "Desktop Entry", "Hidden").value_or("") == "true")
            return std::nullopt;
        auto exec = KeyFileValue(path, "Desktop Entry", "Exec");
        if (!exec || exec->isEmpty())
            return std::nullopt;
        QString unescaped;
        for (qsizetype i = 0; i < exec->size(); ++i) {
            QChar c = exec->at(i);
            if (c == '\\' && i + 1 < exec->size()) {
                QChar next = exec->at(++i);
                if (next == 's')
                    unescaped += ' ';
                else if (next == '\\')
                    unescaped += "\\\\"; // stays an escape for the quoting rules of Exec
                else
                    unescaped += QString('\\') + next;
            } else {
                unescaped += c;
            }
        }
        return unescaped;
    }
    return std::nullopt;
}

// The first installed entry of a ";"-separated list of desktop ids.
std::optional<QString> FirstInstalled(const QString& list)
{
    for (const QString& id : list.split(';', Qt::SkipEmptyParts)) {
        if (auto exec = DesktopEntryExec(id.trimmed()))
            return exec;
    }
    return std::nullopt;
}

std::optional<QString> LookUp(const QString& mimeType)
{
    QStringList mimeappsLists;
    for (const QString& dir : ConfigDirs())
        mimeappsLists << dir + "/mimeapps.list";
    for (const QString& dir : DataDirs())
        mimeappsLists << dir + "/applications/mimeapps.list";

    // The files and groups in the order they are asked.
    std::vector<std::pair<QString, const char*>> sources;
    for (const QString& list : mimeappsLists)
        sources.emplace_back(list, "Default Applications");
    for (const QString& dir : DataDirs())
        sources.emplace_back(dir + "/applications/defaults.list", "Default Applications");
    for (const QString& list : mimeappsLists)
        sources.emplace_back(list, "Added Associations");
    for (const QString& dir : DataDirs())
        sources.emplace_back(dir + "/applications/mimeinfo.cache", "MIME Cache");

    for (const auto& [file, group] : sources) {
        if (auto ids = KeyFileValue(file, group, mimeType))
            if (auto exec = FirstInstalled(*ids))
                return exec;
    }
    return std::nullopt;
}

} // namespace

std::string DefaultApplicationExec(const std::string& file)
{
    QMimeDatabase mimes;
    QMimeType type = mimes.mimeTypeForFile(QString::fromStdString(file));
    QStringList candidates{type.name()};
    candidates << type.aliases() << type.allAncestors();
    for (const QString& candidate : candidates) {
        if (auto exec = LookUp(candidate))
            return exec->toStdString();
    }
    return {};
}
