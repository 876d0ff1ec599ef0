// The default application of a file type from the XDG association files: mimeapps.list
// in the config and data directories, then defaults.list and the mimeinfo.cache of the
// installed desktop entries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextStream>
#include <map>
#include <optional>
#include <vector>

#include "platform/shell/desktop_entry.h"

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

// The keys of one group of a key file with their raw values (the first of a key given
// twice); nullopt when the file cannot be read.
using KeyGroup = std::map<QString, QString>;

std::optional<KeyGroup> ReadKeyGroup(const QString& path, const QString& group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    KeyGroup keys;
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys.try_emplace(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

std::string StringValue(const KeyGroup& keys, const QString& key)
{
    const auto found = keys.find(key);
    return found == keys.end() ? std::string{} : UnescapeDesktopString(found->second.toStdString());
}

// The user's language for localized keys, from LC_ALL, LC_MESSAGES or LANG (the first one
// set), without its encoding: "de_DE@euro" of "de_DE.UTF-8@euro".
QString MessagesLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        const qsizetype dot = value.indexOf('.');
        if (dot >= 0) {
            const qsizetype at = value.indexOf('@', dot);
            value = value.left(dot) + (at >= 0 ? value.mid(at) : QString());
        }
        return value;
    }
    return {};
}

// A localized key in the order the desktop entry format matches it: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang, then the key itself.
std::string LocalizedValue(const KeyGroup& keys, const QString& key)
{
    const QString locale = MessagesLocale();
    const qsizetype at = locale.indexOf('@');
    const QString modifier = at >= 0 ? locale.mid(at) : QString();
    const QString langCountry = at >= 0 ? locale.left(at) : locale;
    const QString lang = langCountry.section('_', 0, 0);
    QStringList candidates;
    if (!locale.isEmpty() && locale != "C" && locale != "POSIX") {
        if (!modifier.isEmpty())
            candidates << langCountry + modifier;
        candidates << langCountry;
        if (!modifier.isEmpty())
            candidates << lang + modifier;
        candidates << lang;
    }
    for (const QString& candidate : candidates) {
        if (keys.count(key + '[' + candidate + ']') != 0)
            return StringValue(keys, key + '[' + candidate + ']');
    }
    return StringValue(keys, key);
}

// An installed desktop entry by its id, from the first data directory that holds it;
// nullopt when it is missing, hidden or has no Exec line.
std::optional<DesktopEntry> InstalledEntry(const QString& desktopId)
{
    for (const QString& dir : DataDirs()) {
        const QString path = dir + "/applications/" + desktopId;
        if (!QFile::exists(path))
            continue;
        const std::optional<KeyGroup> keys = ReadKeyGroup(path, "Desktop Entry");
        if (!keys || StringValue(*keys, "Hidden") == "true")
            return std::nullopt;
        DesktopEntry entry;
        entry.exec = StringValue(*keys, "Exec");
        if (entry.exec.empty())
            return std::nullopt;
        entry.name = LocalizedValue(*keys, "Name");
        entry.icon = LocalizedValue(*keys, "Icon");
        entry.location = QFileInfo(path).absoluteFilePath().toStdString();
        entry.workingDirectory = StringValue(*keys, "Path");
        entry.terminal = StringValue(*keys, "Terminal") == "true";
        return entry;
    }
    return std::nullopt;
}

// The first installed entry of a ";"-separated list of desktop ids.
std::optional<DesktopEntry> FirstInstalled(const QString& list)
{
    for (const QString& id : list.split(';', Qt::SkipEmptyParts)) {
        if (auto entry = InstalledEntry(id.trimmed()))
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> LookUp(const QString& mimeType)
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
        const std::optional<KeyGroup> keys = ReadKeyGroup(file, group);
        if (!keys)
            continue;
        if (const auto ids = keys->find(mimeType); ids != keys->end())
            if (auto entry = FirstInstalled(ids->second))
                return entry;
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> DefaultApplication(const std::string& file)
{
    QMimeDatabase mimes;
    QMimeType type = mimes.mimeTypeForFile(QString::fromStdString(file));
    QStringList candidates{type.name()};
    candidates << type.aliases() << type.allAncestors();
    for (const QString& candidate : candidates) {
        if (auto entry = LookUp(candidate))
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> TerminalEmulatorEntry()
{
    for (const QString& dir : DataDirs()) {
        const QStringList ids = QDir(dir + "/applications").entryList({"*.desktop"}, QDir::Files, QDir::Name);
        for (const QString& id : ids) {
            const std::optional<KeyGroup> keys = ReadKeyGroup(dir + "/applications/" + id, "Desktop Entry");
            if (!keys ||
                !QString::fromStdString(StringValue(*keys, "Categories")).split(';').contains("TerminalEmulator"))
                continue;
            if (auto entry = InstalledEntry(id))
                return entry;
        }
    }
    return std::nullopt;
}
