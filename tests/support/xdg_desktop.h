// A desktop of its own for one test: the XDG data and config directories and the search
// path inside a scratch directory, with the system's MIME type database but none of its
// applications. Programs, desktop entries and default applications are added by the test;
// the environment is restored when it goes. Program starts print readably in failures.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "tests/support/scratch_dir.h"

inline void PrintTo(const ShellCommand& command, std::ostream* out)
{
    *out << "{" << command.program << " [";
    for (const std::string& argument : command.arguments)
        *out << " '" << argument << "'";
    *out << " ] in '" << command.workingDirectory << "'}";
}

class XdgDesktop {
public:
    XdgDesktop()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PATH"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* dir : {"data", "shared/applications", "config", "etc", "bin"})
            std::filesystem::create_directories(root_ / dir);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ / "shared").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "etc").c_str(), 1);
        ::setenv("PATH", (root_ / "bin").c_str(), 1);
        std::error_code ignored;
        std::filesystem::create_directory_symlink("/usr/share/mime", root_ / "shared/mime", ignored);
    }
    ~XdgDesktop()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    XdgDesktop(const XdgDesktop&) = delete;
    XdgDesktop& operator=(const XdgDesktop&) = delete;

    const std::string& root() const { return root_.path(); }

    // An executable script on the search path; its path.
    std::string Program(const std::string& name) const
    {
        std::string path = root_.Write("bin/" + name, "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    // An installed application's desktop entry: the lines of its [Desktop Entry] group
    // after Type and Name; its path.
    std::string Entry(const std::string& id, const std::string& lines, const std::string& name = "Viewer") const
    {
        return root_.Write("shared/applications/" + id,
                           "[Desktop Entry]\nType=Application\nName=" + name + "\n" + lines);
    }
    // Makes the desktop ids (";"-separated) the default applications of a MIME type in the
    // user's mimeapps.list.
    void Default(const std::string& mimeType, const std::string& ids)
    {
        defaults_[mimeType] = ids;
        std::string text = "[Default Applications]\n";
        for (const auto& [type, list] : defaults_)
            text += type + "=" + list + "\n";
        root_.Write("config/mimeapps.list", text);
    }

private:
    ScratchDir root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::map<std::string, std::string> defaults_;
};
