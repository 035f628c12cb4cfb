/*
 * Turns raw inter-process input into text, paths and a choice of action. A DDE request goes
 * through DdeCommandText, then PathFromDdeCommand; the extension of the path is looked up with
 * PanelClassForFile, and ChooseFileAction decides from the result. The only shared state is the
 * lookup function, which SetPanelClassLookup replaces.
 */
#include "FileOpening.h"
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <cstring>

namespace fileopen {

namespace {
PanelClassLookup& Lookup()
{
    // A local static is built on first use, so the lookup can be set or asked during start-up
    // without depending on initialization order.
    static PanelClassLookup lookup;
    return lookup;
}
}  // namespace

std::string CopyDataText(const COPYDATASTRUCT* data)
{
    if (!data || !data->lpData || data->cbData == 0)
        return std::string();
    const char* text = static_cast<const char*>(data->lpData);
    // The search is limited to cbData because the sender need not have ended the text with a zero.
    const void* zero = memchr(text, '\0', data->cbData);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : data->cbData;
    return std::string(text, length);
}

bool DdeCommandText(const void* memory, size_t size, std::string& command)
{
    command.clear();
    if (!memory)
        return true;
    const char* text = static_cast<const char*>(memory);
    // A zero second byte after a nonzero first one marks UTF-16: "open" starts 6F 00 70 00 there,
    // but 6F 70 as single bytes.
    if (size >= 4 && text[0] != 0 && text[1] == 0) {
        const wchar_t* wide = static_cast<const wchar_t*>(memory);
        const size_t count = size / sizeof(wchar_t);
        size_t length = 0;
        while (length < count && wide[length])
            ++length;
        // The limit counts UTF-16 units here and bytes below: 1023 pass, 1024 are refused, and
        // command stays empty.
        if (length > kMaxCommand)
            return false;
        command = w2std(std::wstring(wide, length));
        return true;
    }
    const void* zero = memchr(text, '\0', size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
    if (length > kMaxCommand)
        return false;
    command.assign(text, length);
    return true;
}

std::string PathFromDdeCommand(const std::string& command)
{
    std::string rest = removeFirstToken(command);
    // Braces go before quotation marks, so {"C:\a b.pmi"} loses both.
    if (rest.size() >= 2 && rest.front() == '{' && rest.back() == '}')
        rest = rest.substr(1, rest.size() - 2);
    return removeQuotationMark(rest);
}

bool IsInFolder(const std::string& program, const std::string& folder)
{
    if (program.empty() || folder.empty())
        return false;
    // The added backslash makes the prefix test stop at a folder boundary, and the size test below
    // excludes the folder itself.
    const std::string base = cpp::toLower(pathAddBackslash(normalizePath(folder)));
    const std::string file = cpp::toLower(normalizePath(program));
    return file.size() > base.size() && file.compare(0, base.size(), base) == 0;
}

EFileAction ChooseFileAction(const std::string& path, const std::string& panelClass)
{
    // A panel class wins over the installers, even for "pmi".
    if (!panelClass.empty())
        return kOpenInPanel;
    const std::string extension = getExt(path);
    if (EqualNoCase(extension, "pmi"))
        return kInstallMsi;
    if (EqualNoCase(extension, "pmpackage"))
        return kInstallPackage;
    return kIgnoreFile;
}

PanelClassLookup SetPanelClassLookup(const PanelClassLookup& lookup)
{
    // The previous lookup is returned so that a caller can put it back; an empty function removes
    // the lookup.
    PanelClassLookup old = Lookup();
    Lookup() = lookup;
    return old;
}

std::string PanelClassForFile(const std::string& extension)
{
    return Lookup() ? Lookup()(extension) : std::string();
}

std::string PackageTitle(const std::string& path)
{
    return getFileTitle(path);
}

}  // namespace fileopen
