/*
 * Gives a message name its number, through RegisterWindowMessage where the window layer is
 * present, otherwise from a table of its own.
 */
#include "platform/dialog_registered.h"

#if __has_include("platform/message_loop.h")
#include "platform/message_loop.h"

UINT RegisterDialogMessage(std::string_view name) { return RegisterWindowMessage(name); }
#else
#include <QString>
#include <map>
#include <string>

UINT RegisterDialogMessage(std::string_view name)
{
    static std::map<std::string, UINT> numbers;
    if (name.empty())
        return 0;
    const std::string key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().toStdString();
    // A known name keeps its old number; the third new one gets 0xC002.
    auto [it, added] = numbers.emplace(key, static_cast<UINT>(0xC000 + numbers.size()));
    return it->second;
}
#endif
